// The real seam: every call goes straight to Win32.
#include "device_seam.h"

#include <new>

namespace {

class CWin32DeviceSeam : public CDeviceSeam {
public:
    HANDLE CreateFileA(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags) override
    {
        return ::CreateFileA(path, access, share, nullptr, disposition, flags, nullptr);
    }
    BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                         DWORD* returned) override
    {
        return ::DeviceIoControl(device, code, in, inSize, out, outSize, returned, nullptr);
    }
    BOOL ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* read) override
    {
        return ::ReadFile(file, buffer, size, read, nullptr);
    }
    BOOL WriteFile(HANDLE file, const void* buffer, DWORD size, DWORD* written) override
    {
        return ::WriteFile(file, buffer, size, written, nullptr);
    }
    BOOL CloseHandle(HANDLE handle) override { return ::CloseHandle(handle); }
    DWORD GetLastError() override { return ::GetLastError(); }
    void Sleep(DWORD ms) override { ::Sleep(ms); }
    DWORD GetTickCount() override { return ::GetTickCount(); }
};

}  // namespace

// Made on first use and never destroyed, so the power-down at unload still
// reaches the device. No guarded static: its lock would make the thread
// runtime keep an event and a thread handle that outlive the library.
CDeviceSeam& DeviceSeam()
{
    alignas(CWin32DeviceSeam) static unsigned char storage[sizeof(CWin32DeviceSeam)];
    static CDeviceSeam* seam = nullptr;
    if (!seam)
        seam = new (storage) CWin32DeviceSeam;
    return *seam;
}
