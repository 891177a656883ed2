#pragma once

#include "../../shared/twain_types.h"

// The data source's one entry point, called by the Source Manager.
extern "C" TW_UINT16 __stdcall DS_Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                        TW_MEMREF pData);
