// Binary files through the Win32 file functions. Every failure is reported
// by the result (and, for Open, in the optional exception record); nothing
// is thrown.
#pragma once

#include <windows.h>

#include "afx_time.h"

class CFileException {
public:
    enum { none = 0, generic, fileNotFound, badPath, accessDenied, sharingViolation, diskFull };
    CFileException() : m_cause(none), m_lOsError(0) {}
    int m_cause;
    LONG m_lOsError;
};

// What GetStatus tells of a file: its times, size (-1 past 2 GiB) and
// attributes.
struct CFileStatus {
    CTime m_ctime;
    CTime m_mtime;
    CTime m_atime;
    LONG m_size = 0;
    BYTE m_attribute = 0;
    char m_szFullName[MAX_PATH] = "";
};

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = FILE_BEGIN, current = FILE_CURRENT, end = FILE_END };

    CFile() : m_hFile(INVALID_HANDLE_VALUE) {}
    virtual ~CFile() { Close(); }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    HANDLE m_hFile;
    bool IsOpen() const { return m_hFile != INVALID_HANDLE_VALUE; }

    BOOL Open(LPCSTR path, UINT flags, CFileException* error = nullptr);
    // The bytes read: fewer than count at the end of the file, 0 on error.
    UINT Read(void* buffer, UINT count);
    // TRUE only when all count bytes were written.
    BOOL Write(const void* buffer, UINT count);
    // The new position, or -1 when the file cannot be positioned there.
    LONG Seek(LONG offset, UINT from);
    // The length in bytes, or -1 on error.
    LONG GetLength() const;
    BOOL SetLength(LONG length);
    void Close();

    // FALSE when the file cannot be found or read.
    static BOOL GetStatus(LPCSTR path, CFileStatus& status);
};
