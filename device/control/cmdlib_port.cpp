/*
 * Construction opens the enumerated devices one after another and destruction closes the handle
 * still held, with kNoCmdLibDevice in the shared g_hDevice marking that there is none to close.
 */
#include "cmdlib_port.h"

#include <windows.h>

#include <cstdio>

#include "../chip/device_globals.h"
#include "../transport/cmdlib_commands.h"
#include "../transport/cmdlib_device.h"

namespace {

const int kParallelBase = 0x378;

}  // namespace

CCmdLibPort::CCmdLibPort()
{
    g_hDevice = kNoCmdLibDevice;
    if (Open() != 1)
        MessageBoxA(nullptr, "the scanner is not find", "wanting", MB_OK);
}

CCmdLibPort::~CCmdLibPort() { Close(); }

int CCmdLibPort::Open()
{
    char windows[MAX_PATH];
    char firmware[MAX_PATH + sizeof kFirmwareFile];
    UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    // An empty prefix keeps the string terminated when the call fails or the path is too long; the
    // firmware name then starts at the root of the current drive.
    if (length == 0 || length >= MAX_PATH)
        windows[0] = '\0';
    std::snprintf(firmware, sizeof firmware, "%s%s", windows, kFirmwareFile);

    int members[kCmdLibMembers];
    const int count = EnumerateDevices(CMDLIB_USB, members);
    for (int i = 0; i < count; ++i) {
        if (g_hDevice != kNoCmdLibDevice) {
            CloseDevice(g_hDevice, CMDLIB_USB);
            g_hDevice = kNoCmdLibDevice;
        }
        m_bDeviceFound = 0;
        g_hDevice = OpenDevice(CMDLIB_USB, kParallelBase, members[i], 0);
        if (g_hDevice == kNoCmdLibDevice)
            return 0;
        m_bDeviceFound = ProcessDownloadFirmware(nullptr, 1, g_hDevice, CMDLIB_USB, firmware, 0);
    }
    return 1;
}

int CCmdLibPort::Close()
{
    // A second Close, such as the destructor's after an explicit one, returns -1 and leaves the
    // library alone.
    if (g_hDevice == kNoCmdLibDevice)
        return -1;
    int result = CloseDevice(g_hDevice, CMDLIB_USB);
    g_hDevice = kNoCmdLibDevice;
    m_bDeviceFound = 0;
    return result;
}
