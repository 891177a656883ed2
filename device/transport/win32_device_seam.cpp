// The real seam: every call goes straight to Win32 (or, for the port, to
// the processor's port instructions).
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

    HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, DWORD flags) override
    {
        return ::SetupDiGetClassDevsA(classGuid, nullptr, nullptr, flags);
    }
    BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, const GUID* classGuid, DWORD member,
                                     SP_DEVICE_INTERFACE_DATA* data) override
    {
        return ::SetupDiEnumDeviceInterfaces(set, nullptr, classGuid, member, data);
    }
    BOOL SetupDiGetDeviceInterfaceDetailA(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                          SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail, DWORD size,
                                          DWORD* required) override
    {
        return ::SetupDiGetDeviceInterfaceDetailA(set, data, detail, size, required, nullptr);
    }
    BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) override { return ::SetupDiDestroyDeviceInfoList(set); }

    BOOL GetVersionExA(OSVERSIONINFOA* info) override { return ::GetVersionExA(info); }

    // Only reached on systems of port access mode 0x410, which allow them;
    // elsewhere the instructions would fault, and nothing calls them.
    unsigned char PortInByte(unsigned short port) override
    {
        unsigned char value;
        __asm__ __volatile__("inb %w1, %0" : "=a"(value) : "Nd"(port));
        return value;
    }
    void PortOutByte(unsigned short port, unsigned char value) override
    {
        __asm__ __volatile__("outb %0, %w1" : : "a"(value), "Nd"(port));
    }
    unsigned short PortInWord(unsigned short port) override
    {
        unsigned short value;
        __asm__ __volatile__("inw %w1, %0" : "=a"(value) : "Nd"(port));
        return value;
    }
    void PortOutWord(unsigned short port, unsigned short value) override
    {
        __asm__ __volatile__("outw %0, %w1" : : "a"(value), "Nd"(port));
    }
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
