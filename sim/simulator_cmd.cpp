// The simulator's forwarding to its command-driven device, with every call
// in the transcript like the chip device's.
#include <cstdint>
#include <cstring>

#include "simulator.h"

namespace {

// Narrows a handle to the 32-bit number that identifies it in the transcript and to the command
// device.
unsigned ValueOf(HANDLE handle) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(handle)); }

}  // namespace

// The path must not be null here, since its length is taken unchecked. The entry keeps device -1,
// because the command device has no slot in m_Devices.
HANDLE CSimulator::CmdOpen(const char* path, DWORD access, DWORD share, DWORD disposition)
{
    Entry& entry = Record(SIM_CALL_OPEN, INVALID_HANDLE_VALUE, -1, 0);
    entry.data.assign(path, path + std::strlen(path));
    HANDLE handle = m_Cmd.Open(path, access, share, disposition, m_LastError);
    entry.call.handle = ValueOf(handle);
    Finish(entry, handle != INVALID_HANDLE_VALUE, 0);
    return handle;
}

BOOL CSimulator::CmdControl(HANDLE handle, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                            DWORD* returned)
{
    Entry& entry = Record(SIM_CALL_IOCTL, handle, -1, code);
    if (in && inSize)
        entry.input.assign(static_cast<const unsigned char*>(in), static_cast<const unsigned char*>(in) + inSize);
    // A local count lets the caller pass a null returned pointer while the transcript still gets
    // the number.
    DWORD got = 0;
    BOOL result = m_Cmd.Control(ValueOf(handle), code, in, inSize, out, outSize, &got, m_LastError);
    if (returned)
        *returned = got;
    // Output is copied only after a success that produced bytes; otherwise the buffer may hold
    // nothing meaningful.
    if (result && out && got)
        entry.data.assign(static_cast<unsigned char*>(out), static_cast<unsigned char*>(out) + got);
    Finish(entry, result, got);
    return result;
}

// Ends in the same FinishRead as a chip read, so the 64-byte limit applies here too, and an unplug
// takes effect only once the data is recorded.
BOOL CSimulator::CmdRead(HANDLE handle, void* buffer, DWORD size, DWORD* read)
{
    Entry& entry = Record(SIM_CALL_READ, handle, -1, size);
    DWORD got = 0;
    bool unplug = false;
    BOOL result = m_Cmd.Read(ValueOf(handle), buffer, size, &got, m_LastError, unplug);
    return FinishRead(entry, buffer, got, read, result, unplug);
}

// Reached from CloseHandle once the command device has claimed the handle; m_Handles holds no
// entry for it and needs no erasing.
BOOL CSimulator::CmdClose(HANDLE handle)
{
    Entry& entry = Record(SIM_CALL_CLOSE, handle, -1, 0);
    BOOL result = m_Cmd.Close(ValueOf(handle), m_LastError);
    Finish(entry, result, 0);
    return result;
}

// This call and the four below hand their arguments straight to the command device and add no
// transcript entry.
HDEVINFO CSimulator::SetupDiGetClassDevs(const GUID* classGuid, DWORD flags)
{
    return m_Cmd.GetClassDevs(classGuid, flags, m_LastError);
}

BOOL CSimulator::SetupDiEnumDeviceInterfaces(HDEVINFO set, const GUID* classGuid, DWORD member,
                                             SP_DEVICE_INTERFACE_DATA* data)
{
    return m_Cmd.EnumInterfaces(set, classGuid, member, data, m_LastError);
}

BOOL CSimulator::SetupDiGetDeviceInterfaceDetail(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                                 SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail, DWORD size,
                                                 DWORD* required)
{
    return m_Cmd.GetDetail(set, data, detail, size, required, m_LastError);
}

BOOL CSimulator::SetupDiDestroyDeviceInfoList(HDEVINFO set) { return m_Cmd.DestroyList(set, m_LastError); }

BOOL CSimulator::GetVersionEx(OSVERSIONINFOA* info) { return m_Cmd.Version(info, m_LastError); }
