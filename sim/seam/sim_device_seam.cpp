// The simulator's seam: every call goes to scansim.dll, whose state outlives
// the module this seam is linked into.
#include <new>

#include "../../device/transport/device_seam.h"
#include "../scansim.h"
#include "../scansim_cmd.h"

namespace {

// Sends every device, setup, version and port call of the driver code to the simulator in place of
// Windows. The class keeps no state of its own: each override passes its arguments on to one
// exported function, so results and error codes come from the simulator. DeviceSeam hands out the
// one object that the rest of the module calls through.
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
    // The error code is the simulator's own, so after a failed seam call it has to be fetched here
    // and not from the Win32 function of the same name.
    DWORD GetLastError() override { return SimSeamGetLastError(); }
    void Sleep(DWORD ms) override { SimSeamSleep(ms); }
    DWORD GetTickCount() override { return SimSeamGetTickCount(); }

    HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, DWORD flags) override
    {
        return SimSeamSetupDiGetClassDevs(classGuid, flags);
    }
    BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, const GUID* classGuid, DWORD member,
                                     SP_DEVICE_INTERFACE_DATA* data) override
    {
        return SimSeamSetupDiEnumDeviceInterfaces(set, classGuid, member, data);
    }
    BOOL SetupDiGetDeviceInterfaceDetailA(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                          SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail, DWORD size,
                                          DWORD* required) override
    {
        return SimSeamSetupDiGetDeviceInterfaceDetail(set, data, detail, size, required);
    }
    BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) override { return SimSeamSetupDiDestroyDeviceInfoList(set); }
    BOOL GetVersionExA(OSVERSIONINFOA* info) override { return SimSeamGetVersionEx(info); }
    unsigned char PortInByte(unsigned short port) override
    {
        // One function serves both port widths, and the last argument picks the width: 0 for a
        // byte, 1 for a word. The cast keeps the low eight bits, so 0x1FF would come back as 0xFF.
        return static_cast<unsigned char>(SimSeamPortIn(port, 0));
    }
    void PortOutByte(unsigned short port, unsigned char value) override { SimSeamPortOut(port, value, 0); }
    unsigned short PortInWord(unsigned short port) override { return SimSeamPortIn(port, 1); }
    void PortOutWord(unsigned short port, unsigned short value) override { SimSeamPortOut(port, value, 1); }
};

}  // namespace

// Made on first use and never destroyed, so the power-down at unload still
// reaches the device. No guarded static: its lock would make the thread
// runtime keep an event and a thread handle that outlive the library.
CDeviceSeam& DeviceSeam()
{
    // Raw bytes with the class's size and alignment. They need no constructor and register no
    // destructor, and the placement new below builds the object in them without using the heap.
    alignas(CSimDeviceSeam) static unsigned char storage[sizeof(CSimDeviceSeam)];
    static CDeviceSeam* seam = nullptr;
    if (!seam)
        seam = new (storage) CSimDeviceSeam;
    return *seam;
}
