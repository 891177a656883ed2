/*
 * Wraps one Win32 file handle, translating open flags into CreateFileA arguments and system errors
 * into CFileException causes. Open stores the handle that the other methods use, and each of them
 * checks for it first, so calls on a closed file fail by their result. Lengths and positions are
 * kept within a LONG.
 */
#include "afx_file.h"

namespace {

// Groups related system errors under one cause; the exact code remains in m_lOsError.
int CauseOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return CFileException::fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return CFileException::badPath;
    case ERROR_ACCESS_DENIED:
        return CFileException::accessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return CFileException::sharingViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return CFileException::diskFull;
    default:
        return CFileException::generic;
    }
}

}  // namespace

BOOL CFile::Open(LPCSTR path, UINT flags, CFileException* error)
{
    // An object that is opened again lets go of its earlier file first, even if the new open then
    // fails.
    Close();
    DWORD access = GENERIC_READ;
    // The low two bits hold the access mode: 0x8002 & 3 is 2, read and write. Reading is the
    // default, as modeRead is zero.
    if ((flags & 3) == modeWrite)
        access = GENERIC_WRITE;
    else if ((flags & 3) == modeReadWrite)
        access = GENERIC_READ | GENERIC_WRITE;

    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    // The sharing mode is a value in bits 4 to 6, not a set of flags: 0x30 is shareDenyRead, not
    // the two lower modes together. With none given, others may read and write.
    switch (flags & 0x70) {
    case shareExclusive:
        share = 0;
        break;
    case shareDenyWrite:
        share = FILE_SHARE_READ;
        break;
    case shareDenyRead:
        share = FILE_SHARE_WRITE;
        break;
    default:
        break;
    }

    DWORD disposition = OPEN_EXISTING;
    // Without modeCreate the file must exist, and modeNoTruncate has no effect. With both, an
    // existing file keeps its content.
    if (flags & modeCreate)
        disposition = (flags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;

    m_hFile = CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_hFile != INVALID_HANDLE_VALUE) {
        if (error)
            *error = CFileException();
        return TRUE;
    }
    if (error) {
        // Taken right after the failed open, before another system call can replace it.
        error->m_lOsError = static_cast<LONG>(GetLastError());
        error->m_cause = CauseOf(static_cast<DWORD>(error->m_lOsError));
    }
    return FALSE;
}

UINT CFile::Read(void* buffer, UINT count)
{
    DWORD done = 0;
    if (!IsOpen() || !ReadFile(m_hFile, buffer, count, &done, nullptr))
        return 0;
    return done;
}

BOOL CFile::Write(const void* buffer, UINT count)
{
    DWORD done = 0;
    return IsOpen() && WriteFile(m_hFile, buffer, count, &done, nullptr) && done == count;
}

LONG CFile::Seek(LONG offset, UINT from)
{
    if (!IsOpen())
        return -1;
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER position;
    // A position above 0x7FFFFFFF does not fit the LONG result.
    if (!SetFilePointerEx(m_hFile, distance, &position, from) || position.QuadPart > 0x7FFFFFFF)
        return -1;
    return static_cast<LONG>(position.QuadPart);
}

LONG CFile::GetLength() const
{
    LARGE_INTEGER size;
    if (!IsOpen() || !GetFileSizeEx(m_hFile, &size) || size.QuadPart > 0x7FFFFFFF)
        return -1;
    return static_cast<LONG>(size.QuadPart);
}

BOOL CFile::SetLength(LONG length)
{
    // SetEndOfFile cuts or extends the file at the current position, so the seek must come first.
    // The position stays at the new end.
    if (length < 0 || Seek(length, begin) != length)
        return FALSE;
    return SetEndOfFile(m_hFile);
}

void CFile::Close()
{
    if (IsOpen()) {
        CloseHandle(m_hFile);
        // Marks the file closed, so that the destructor or a second Close does nothing.
        m_hFile = INVALID_HANDLE_VALUE;
    }
}
