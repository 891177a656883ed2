// The simulator's seam: every call goes to scansim.dll, whose state outlives
// the module this seam is linked into.
#include <new>

#include "../../device/transport/device_seam.h"
#include "../scansim.h"

namespace {

class CSimDeviceSeam : public CDeviceSeam {
public:
    HANDLE CreateFileA(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags) override
    {
        return SimSeamCreateFile(path, access, share, disposition, flags);
    }
    BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                         DWORD* returned) override
    {
        return SimSeamDeviceIoControl(device, code, in, inSize, out, outSize, returned);
    }
    BOOL ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* read) override
    {
        return SimSeamReadFile(file, buffer, size, read);
    }
    BOOL WriteFile(HANDLE file, const void* buffer, DWORD size, DWORD* written) override
    {
        return SimSeamWriteFile(file, buffer, size, written);
    }
    BOOL CloseHandle(HANDLE handle) override { return SimSeamCloseHandle(handle); }
    DWORD GetLastError() override { return SimSeamGetLastError(); }
    void Sleep(DWORD ms) override { SimSeamSleep(ms); }
    DWORD GetTickCount() override { return SimSeamGetTickCount(); }
};

}  // namespace

// Made on first use and never destroyed, so the power-down at unload still
// reaches the device. No guarded static: its lock would make the thread
// runtime keep an event and a thread handle that outlive the library.
CDeviceSeam& DeviceSeam()
{
    alignas(CSimDeviceSeam) static unsigned char storage[sizeof(CSimDeviceSeam)];
    static CDeviceSeam* seam = nullptr;
    if (!seam)
        seam = new (storage) CSimDeviceSeam;
    return *seam;
}
