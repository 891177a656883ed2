// A file's version resource.
#pragma once

#include <windows.h>

// The fixed file information of path's version resource; FALSE when the
// file is missing or has no version resource.
BOOL AfxGetFileVersion(LPCSTR path, VS_FIXEDFILEINFO* info);
