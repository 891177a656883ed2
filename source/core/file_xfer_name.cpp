#include "file_xfer_name.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "scan_folder.h"

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A component that the system would read as the parent folder: "..", also
// with more dots or trailing spaces, which it strips.
bool IsParentComponent(const char* begin, const char* end)
{
    while (end > begin && end[-1] == ' ')
        --end;
    if (end - begin < 2)
        return false;
    for (const char* p = begin; p < end; ++p) {
        if (*p != '.')
            return false;
    }
    return true;
}

// The end of the component that starts at p.
const char* ComponentEnd(const char* p)
{
    while (*p && !IsSeparator(*p))
        ++p;
    return p;
}

bool IsScanFolderName(const char* name)
{
    // A rooted name without a drive and a drive-relative one both leave
    // open which folder the host means.
    if (!name[0] || IsSeparator(name[0]) || name[1] == ':')
        return false;
    for (const char* begin = name; *begin;) {
        const char* end = ComponentEnd(begin);
        if (IsParentComponent(begin, end))
            return false;
        begin = *end ? end + 1 : end;
    }
    char folder[MAX_PATH];
    GetScanFolder(folder);
    return strlen(folder) + strlen(name) <= MAX_PATH - 1;
}

}  // namespace

bool IsFullyQualifiedName(const char* name)
{
    if (IsDriveLetter(name[0]) && name[1] == ':' && name[2] == '\\')
        return true;
    if (name[0] != '\\' || name[1] != '\\')
        return false;
    // A server and a share, each named. "\\." and "\\?" open the system's
    // device and raw namespaces, which are no file names of a host.
    const char* server = name + 2;
    const char* serverEnd = ComponentEnd(server);
    if (serverEnd == server || *serverEnd != '\\')
        return false;
    if (serverEnd - server == 1 && (server[0] == '.' || server[0] == '?'))
        return false;
    const char* share = serverEnd + 1;
    const char* shareEnd = ComponentEnd(share);
    return shareEnd != share && *shareEnd == '\\';
}

bool IsFileXferName(const char* name)
{
    if (IsFullyQualifiedName(name))
        return strlen(name) <= MAX_PATH - 1;
    return IsScanFolderName(name);
}

bool BuildScanFolderPath(char* path, const char* name)
{
    char folder[MAX_PATH];
    GetScanFolder(folder);
    const int n = snprintf(path, MAX_PATH, "%s%s", folder, name);
    return n > 0 && n < MAX_PATH;
}

bool BuildFileXferPath(char* path, const char* name)
{
    if (!IsFullyQualifiedName(name))
        return BuildScanFolderPath(path, name);
    const int n = snprintf(path, MAX_PATH, "%s", name);
    return n > 0 && n < MAX_PATH;
}
