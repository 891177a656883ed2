/*
 * Loads a file's version resource into a temporary buffer and copies out its fixed part.
 */
#include "afx_version.h"

#include <vector>

BOOL AfxGetFileVersion(LPCSTR path, VS_FIXEDFILEINFO* info)
{
    DWORD handle = 0;
    const DWORD size = path ? GetFileVersionInfoSizeA(path, &handle) : 0;
    if (!size || !info)
        return FALSE;
    std::vector<char> buffer(size);
    // Will point into buffer, so the data must be copied before buffer goes.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoA(path, 0, size, buffer.data()) ||
        !VerQueryValueA(buffer.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
        length < sizeof(VS_FIXEDFILEINFO))
        return FALSE;
    *info = *fixed;
    return TRUE;
}
