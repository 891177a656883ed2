// The device library's only way to the still-image driver and to the clock:
// the Win32 calls it makes, one virtual each. A build links exactly one
// implementation (the real one, or the simulator's), and DeviceSeam()
// returns it.
#pragma once

#include <windows.h>

class CDeviceSeam {
public:
    virtual ~CDeviceSeam() {}

    // CreateFileA without security attributes or template.
    virtual HANDLE CreateFileA(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags) = 0;
    // Synchronous calls: no OVERLAPPED.
    virtual BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                                 DWORD* returned) = 0;
    virtual BOOL ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* read) = 0;
    virtual BOOL WriteFile(HANDLE file, const void* buffer, DWORD size, DWORD* written) = 0;
    virtual BOOL CloseHandle(HANDLE handle) = 0;
    virtual DWORD GetLastError() = 0;
    virtual void Sleep(DWORD ms) = 0;
    virtual DWORD GetTickCount() = 0;
};

CDeviceSeam& DeviceSeam();
