// The triplet handlers that the dispatch of DS_Entry selects. Each runs after
// its state rule has passed and gets the triplet's data.
#pragma once

#include "../../shared/twain_types.h"

// Shares one signature among the triplet handlers, with pData untyped, so pairing a handler with
// another triplet's structure compiles without a warning.
typedef TW_UINT16 (*TripletHandler)(TW_MEMREF pData);

TW_UINT16 DispatchControl(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF pData);
TW_UINT16 DispatchImage(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF pData);

TW_UINT16 StatusGet(TW_MEMREF pData);
TW_UINT16 EventProcessEvent(TW_MEMREF pData);

TW_UINT16 IdentityGet(TW_MEMREF pData);
// Reaches state 4 only with a scanner found, a matching product name and a non-null pData;
// otherwise it releases the mutex and library it took, so a later open can succeed.
TW_UINT16 IdentityOpenDS(TW_MEMREF pData);
// Ends an open memory page before freeing the device library, because the page end feeds the sheet
// out only while that library is loaded.
TW_UINT16 IdentityCloseDS(TW_MEMREF pData);

TW_UINT16 CapabilityGet(TW_MEMREF pData);
TW_UINT16 CapabilityGetCurrent(TW_MEMREF pData);
TW_UINT16 CapabilityGetDefault(TW_MEMREF pData);
TW_UINT16 CapabilitySet(TW_MEMREF pData);
TW_UINT16 CapabilityReset(TW_MEMREF pData);
TW_UINT16 CapabilityQuerySupport(TW_MEMREF pData);

TW_UINT16 UserInterfaceEnableDS(TW_MEMREF pData);
TW_UINT16 UserInterfaceDisableDS(TW_MEMREF pData);
TW_UINT16 PendingXfersGet(TW_MEMREF pData);
TW_UINT16 PendingXfersEndXfer(TW_MEMREF pData);
TW_UINT16 PendingXfersReset(TW_MEMREF pData);
TW_UINT16 SetupMemXferGet(TW_MEMREF pData);
TW_UINT16 SetupFileXferGet(TW_MEMREF pData);
TW_UINT16 SetupFileXferGetDefault(TW_MEMREF pData);
TW_UINT16 SetupFileXferReset(TW_MEMREF pData);
TW_UINT16 SetupFileXferSet(TW_MEMREF pData);
TW_UINT16 XferGroupGet(TW_MEMREF pData);
TW_UINT16 ImageInfoGet(TW_MEMREF pData);
TW_UINT16 ImageLayoutGet(TW_MEMREF pData);
TW_UINT16 ImageLayoutGetDefault(TW_MEMREF pData);
TW_UINT16 ImageLayoutReset(TW_MEMREF pData);
TW_UINT16 ImageLayoutSet(TW_MEMREF pData);
// Called once per strip until TWRC_XFERDONE. A 100-row page with a 25-row buffer goes out as four
// strips of 24 and one of 4.
TW_UINT16 ImageMemXferGet(TW_MEMREF pData);
TW_UINT16 ImageNativeXferGet(TW_MEMREF pData);
TW_UINT16 ImageFileXferGet(TW_MEMREF pData);

// The colour-response, compression and palette triplets this source refuses.
TW_UINT16 RefuseProtocol(TW_MEMREF pData);
