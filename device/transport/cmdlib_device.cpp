/*
 * Finds, opens and talks to the scanner, with the interface type choosing the route. Enumeration
 * fills the global path table, one slot per member index; opening a data pipe refreshes that table
 * and then opens the slot's path with the pipe name added. The resulting handle, or the port base
 * for parallel types, is what ExecuteDeviceCommand needs to send a command block. Device calls go
 * through the seam, while the file reader calls Windows directly.
 */
#include "cmdlib_device.h"

#include <cstdio>
#include <cstring>

#include "cmdlib_port_io.h"
#include "device_seam.h"

const GUID kCmdLibInterfaceClass = {0xA7E7BEB7, 0x8099, 0x11D2, {0xBE, 0xBB, 0x00, 0x80, 0xC8, 0x93, 0x8C, 0x65}};

char g_DevicePaths[kCmdLibMembers][kCmdLibPathSize];
int g_DeviceCount = 0;

namespace {

const DWORD kNoMoreItems = 259;
const int kPipeAttempts = 200;
const DWORD kPipeRetryMs = 5;
const char kDataPipe[] = "PIPE00";
// The 32-bit size of the interface detail's header.
const DWORD kDetailHeaderSize = 5;

struct Type9Command {
    unsigned char command;
    DWORD code;
    unsigned short inputLength;  // block bytes from 1
};
const Type9Command kType9Commands[] = {
    {0x20, 0x228004, 16}, {0x34, 0x228020, 2}, {0x43, 0x228010, 0}, {0x44, 0x228014, 2}, {0x50, 0x22800C, 2},
};
const DWORD kType9Other = 0x22801C;
const unsigned char kType9Undefined[] = {0x23, 0x24};

bool IsPassThrough(int type) { return type >= kCmdLibPassThroughFirst && type <= kCmdLibPassThroughLast; }
bool IsParallel(int type) { return type == CMDLIB_EPP || type == CMDLIB_ECP || type == CMDLIB_STANDARD; }
bool IsUsb(int type) { return type == CMDLIB_USB || type == CMDLIB_USB_IOCTL; }

// One command takes two I/O controls: the first sends the request, the second fetches the answer,
// and a failure of either gives 0.
int ExecuteUsbRequest(int handle, const unsigned char* block, unsigned short length, unsigned char* reply,
                      unsigned short replyLength, unsigned short* returned)
{
    // The request carries 64 bytes; a longer block would lose its tail.
    if (length == 0 || length > kRequestSize)
        return 0;
    unsigned char request[kRequestSize] = {};
    request[0] = block[0];
    // Byte 1 is fixed at 1; whatever the block holds there is not sent.
    request[1] = 1;
    if (length > 2)
        std::memcpy(request + 2, block + 2, length - 2);
    CDeviceSeam& seam = DeviceSeam();
    DWORD got = 0;
    if (!seam.DeviceIoControl(HandleOf(handle), kIoctlRequest, request, kRequestSize, nullptr, 0, &got))
        return 0;
    unsigned char answer[kRequestSize] = {};
    got = 0;
    if (!seam.DeviceIoControl(HandleOf(handle), kIoctlReply, nullptr, 0, answer, kRequestSize, &got))
        return 0;
    // The copy is cut to the caller's room, but the returned count is not: with room for 16 and 64
    // bytes received, 16 are copied and 64 is reported.
    const unsigned short length64 = static_cast<unsigned short>(got < kRequestSize ? got : kRequestSize);
    if (reply && replyLength) {
        std::memset(reply, 0, replyLength);
        std::memcpy(reply, answer, replyLength < length64 ? replyLength : length64);
    }
    *returned = length64;
    return 1;
}

int ExecuteType9(int handle, const unsigned char* block, unsigned short length, unsigned char* reply,
                 unsigned short replyLength, unsigned short* returned)
{
    for (unsigned char undefined : kType9Undefined)
        if (block[0] == undefined)
            return 0;
    // Defaults for a command the table does not list: the shared code and no input bytes.
    DWORD code = kType9Other;
    unsigned short input = 0;
    for (const Type9Command& command : kType9Commands) {
        if (command.command == block[0]) {
            code = command.code;
            input = command.inputLength;
        }
    }
    // The input starts after the command byte, so command 0x20 with its 16 input bytes needs a
    // block length of at least 17.
    if (input && length < input + 1)
        return 0;
    DWORD got = 0;
    BOOL ok = DeviceSeam().DeviceIoControl(HandleOf(handle), code, input ? const_cast<unsigned char*>(block + 1)
                                                                         : nullptr,
                                           input, reply, replyLength, &got);
    *returned = static_cast<unsigned short>(got);
    return ok ? 1 : 0;
}

}  // namespace

// Asks for the detail twice: the first call yields the needed size, the second fills it. The slot
// keeps a path only if the device opens. The returned handle is open and the caller must close it.
int OpenDeviceInterface(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data, char* path)
{
    CDeviceSeam& seam = DeviceSeam();
    DWORD required = 0;
    seam.SetupDiGetDeviceInterfaceDetailA(set, data, nullptr, 0, &required);
    if (required < sizeof(DWORD) + 1)
        return kNoDevice;
    // A zeroed tail keeps the path terminated whatever the detail holds.
    char* room = new char[required + 1]();
    SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(room);
    detail->cbSize = kDetailHeaderSize;
    int handle = kNoDevice;
    if (seam.SetupDiGetDeviceInterfaceDetailA(set, data, detail, required, nullptr)) {
        const size_t length = std::strlen(detail->DevicePath);
        // A slot holds 255 characters and the terminator; a longer path is refused, not cut.
        if (length < static_cast<size_t>(kCmdLibPathSize)) {
            std::memcpy(path, detail->DevicePath, length + 1);
            HANDLE opened = seam.CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                             OPEN_EXISTING, 0);
            if (opened != INVALID_HANDLE_VALUE)
                handle = static_cast<int>(reinterpret_cast<INT_PTR>(opened));
            else
                path[0] = '\0';
        }
    }
    delete[] room;
    return handle;
}

// Rebuilds the whole table, so earlier paths are gone even when the class list cannot be obtained.
// Slots follow the member index, not the count: if members 0 and 2 open and 1 does not, slots 0
// and 2 are filled, members receives 0 and 2, and the result is 2.
int EnumerateDevices(int, int* members)
{
    std::memset(g_DevicePaths, 0, sizeof g_DevicePaths);
    g_DeviceCount = 0;
    CDeviceSeam& seam = DeviceSeam();
    HDEVINFO set = seam.SetupDiGetClassDevsA(&kCmdLibInterfaceClass, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE)
        return 0;
    for (int m = 0; m < kCmdLibMembers; ++m) {
        SP_DEVICE_INTERFACE_DATA data = {};
        data.cbSize = sizeof data;
        // Only the end-of-list error stops the loop; another error skips just that index.
        if (!seam.SetupDiEnumDeviceInterfaces(set, &kCmdLibInterfaceClass, m, &data)) {
            if (seam.GetLastError() == kNoMoreItems)
                break;
            continue;
        }
        int handle = OpenDeviceInterface(set, &data, g_DevicePaths[m]);
        if (handle == kNoDevice)
            continue;
        if (members)
            members[g_DeviceCount] = m;
        ++g_DeviceCount;
        // The open only tested that the device can be reached; OpenDevicePath opens it again by
        // its path.
        seam.CloseHandle(HandleOf(handle));
    }
    seam.SetupDiDestroyDeviceInfoList(set);
    return g_DeviceCount;
}

// With pathOnly 0 the table is refreshed first, so a device plugged in since the last listing is
// found. Otherwise pipe is ignored and an earlier EnumerateDevices must have filled the slot.
int OpenDevicePath(const char* pipe, int member, int overlapped, int pathOnly)
{
    if (!pathOnly)
        EnumerateDevices(CMDLIB_USB, nullptr);
    if (member < 0 || member >= kCmdLibMembers || !g_DevicePaths[member][0])
        return kNoDevice;
    // Room for a 255-character path, the backslash, six pipe characters and the terminator, 263 in
    // all.
    char name[kCmdLibPathSize + sizeof kDataPipe + 1];
    if (pathOnly)
        std::snprintf(name, sizeof name, "%s", g_DevicePaths[member]);
    else
        std::snprintf(name, sizeof name, "%s\\%.6s", g_DevicePaths[member], pipe);
    HANDLE opened = DeviceSeam().CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                             OPEN_EXISTING, overlapped == 1 ? FILE_FLAG_OVERLAPPED : 0);
    return opened == INVALID_HANDLE_VALUE ? kNoDevice : static_cast<int>(reinterpret_cast<INT_PTR>(opened));
}

int OpenDataPipe(int member, int overlapped) { return OpenDevicePath(kDataPipe, member, overlapped, 0); }

// Wine reports the Windows version its prefix is set to: 6.1 in the prefix
// the build makes, so the port access mode is 0 there and the parallel
// types reach no port (reads give 0, writes report 0).
int OpenDevice(int type, int portBase, int member, int overlapped)
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (!DeviceSeam().GetVersionExA(&version))
        return kNoDevice;
    // Set before the type is looked at, so USB opens update the port access mode too.
    g_PortAccessMode = PortAccessModeFor(version.dwMajorVersion, version.dwMinorVersion);
    if (IsParallel(type)) {
        FillParallelPortTable(portBase);
        return portBase;
    }
    if (!IsUsb(type))
        return kNoDevice;
    // Each try sleeps first and lists the devices again, so one that appears late is still found.
    // The 200 tries of 5 ms wait about a second, plus the listing time, before giving up.
    for (int attempt = 0; attempt < kPipeAttempts; ++attempt) {
        DeviceSeam().Sleep(kPipeRetryMs);
        int handle = OpenDataPipe(member, overlapped);
        if (handle != kNoDevice)
            return handle;
    }
    return kNoDevice;
}

int CloseDevice(int handle, int type)
{
    // Only the USB types hold a handle; for a port base there is nothing to close.
    if (!IsUsb(type))
        return 1;
    return DeviceSeam().CloseHandle(HandleOf(handle)) ? 1 : 0;
}

int ExecuteDeviceCommand(int handle, int type, const unsigned char* block, unsigned short length,
                         unsigned char* reply, unsigned short replyLength, unsigned short* returned)
{
    // A caller may pass null for the count. It is cleared before the checks, so a refused call
    // reports 0 bytes.
    unsigned short ignored = 0;
    if (!returned)
        returned = &ignored;
    *returned = 0;
    if (!block)
        return 0;
    if (type == CMDLIB_USB)
        return ExecuteUsbRequest(handle, block, length, reply, replyLength, returned);
    if (length == 0)
        return 0;
    if (type == CMDLIB_USB_IOCTL)
        return ExecuteType9(handle, block, length, reply, replyLength, returned);
    if (IsPassThrough(type)) {
        DWORD got = 0;
        BOOL ok = DeviceSeam().DeviceIoControl(HandleOf(handle), static_cast<DWORD>(type),
                                               const_cast<unsigned char*>(block), length, reply, replyLength, &got);
        *returned = static_cast<unsigned short>(got);
        return ok ? 1 : 0;
    }
    if (IsParallel(type))
        return ExecuteParallelCommand(type, block, length);
    return 0;
}

int ReadDevice(int type, unsigned short lineLength, int handle, unsigned char* buffer, unsigned long count,
               unsigned long* read)
{
    *read = 0;
    if (IsUsb(type)) {
        DWORD got = 0;
        // ReadFile can succeed with fewer bytes than asked for, so a result of 1 does not promise
        // a full buffer; the count tells how much arrived.
        BOOL ok = DeviceSeam().ReadFile(HandleOf(handle), buffer, count, &got);
        *read = got;
        return ok ? 1 : 0;
    }
    if (IsParallel(type))
        return ReadParallel(type, lineLength, buffer, count, read);
    return 0;
}

// Read-only: the file is installed with the system, which never writes it,
// and the Windows directory may not be writable.
int ReadFileFromAnyWhere(const char* path, unsigned char* buffer, unsigned long* size)
{
    *size = 0;
    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    // The buffer must hold kFileReadLimit bytes. A longer file is read up to that limit without an
    // error; the firmware download still refuses it, because 16384 bytes exceed kFirmwareLimit.
    DWORD got = 0;
    BOOL ok = ::ReadFile(file, buffer, kFileReadLimit, &got, nullptr);
    ::CloseHandle(file);
    *size = got;
    return ok && got > 0 ? 1 : 0;
}
