/*
 * Reads a file's times, size and attributes by path, without opening it, and converts the times to
 * local time.
 */
#include "afx_file.h"

#include <cstring>

CTime::CTime(const FILETIME& fileTime) : m_st()
{
    FILETIME local;
    // If either conversion fails, the time keeps the zeros it was initialised with.
    if (FileTimeToLocalFileTime(&fileTime, &local))
        FileTimeToSystemTime(&local, &m_st);
}

BOOL CFile::GetStatus(LPCSTR path, CFileStatus& status)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!path || !GetFileAttributesExA(path, GetFileExInfoStandard, &data))
        return FALSE;
    status.m_ctime = CTime(data.ftCreationTime);
    status.m_mtime = CTime(data.ftLastWriteTime);
    status.m_atime = CTime(data.ftLastAccessTime);
    status.m_size = data.nFileSizeHigh ? -1 : static_cast<LONG>(data.nFileSizeLow);
    // Keeps the low eight attribute bits: 0x2020 becomes 0x20.
    status.m_attribute = static_cast<BYTE>(data.dwFileAttributes);
    // A longer path is cut to fit, terminator included.
    lstrcpynA(status.m_szFullName, path, sizeof(status.m_szFullName));
    return TRUE;
}
