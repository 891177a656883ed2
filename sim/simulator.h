// The simulated scanner as the device library meets it: device files with
// USB ids, handles, the bulk protocol into the chip, the virtual clock,
// injected faults and the transcript of every call.
#pragma once

#include <map>
#include <vector>

#include "sim_chip.h"
#include "sim_cmd_device.h"
#include "sim_context.h"
#include "sim_paper.h"

class CSimulator {
public:
    static CSimulator& Instance();

    void Reset(const SimModel& model);

    CSimContext& Context() { return m_Context; }
    CSimChip& Chip() { return m_Chip; }
    CSimPaperPath& Paper() { return m_Paper; }
    CSimCmdDevice& Cmd() { return m_Cmd; }

    void SetDevice(int index, unsigned short vendorId, unsigned short productId);
    void RemoveDevice(int index);
    void Unplug();
    int OpenHandleCount() const { return static_cast<int>(m_Handles.size()); }

    void InjectFault(int fault, int k);
    void ClearFaults();

    // The seam.
    HANDLE CreateFile(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
    BOOL DeviceIoControl(HANDLE device, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                         DWORD* returned);
    BOOL ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* read);
    BOOL WriteFile(HANDLE file, const void* buffer, DWORD size, DWORD* written);
    BOOL CloseHandle(HANDLE handle);
    DWORD LastError() const { return m_LastError; }
    void Sleep(DWORD ms);
    DWORD TickCount();
    void Advance(double ms);

    int CallCount() const { return static_cast<int>(m_Calls.size()); }
    const SimCall* Call(int index) const;
    const std::vector<unsigned char>* CallData(int index) const;
    const std::vector<unsigned char>* CallInput(int index) const;
    void ClearLogs();

private:
    struct Device {
        bool present;
        unsigned short vendorId;
        unsigned short productId;
    };
    struct Handle {
        int device;
        bool unplugged;
    };
    struct PendingRead {
        bool pending;
        unsigned char command;
        unsigned char reg;
        unsigned length;
    };
    struct Entry {
        SimCall call;
        std::vector<unsigned char> data;
        std::vector<unsigned char> input;  // an I/O control's input buffer
    };
    enum { kDeviceCount = 256, kFaultKinds = SIM_FAULT_UNPLUG_AFTER_READ + 1 };

    CSimulator();
    bool FaultFires(int fault);
    // The handle's device, or -1 after setting the error for a bad or unplugged handle.
    int DeviceOf(HANDLE handle);
    bool SpeaksChip(int device) const;
    Entry& Record(int kind, HANDLE handle, int device, unsigned size);
    void Finish(Entry& entry, BOOL result, unsigned transferred);
    // A read's end: the count for the caller, the data kept in the
    // transcript, and the unplug a fault asked for.
    BOOL FinishRead(Entry& entry, const void* buffer, DWORD got, DWORD* read, BOOL result, bool unplug);
    void ParseWrite(const unsigned char* data, DWORD size);
    DWORD Deliver(unsigned char* out, DWORD size);

    // The command-driven device's files and handles (simulator_cmd.cpp).
    HANDLE CmdOpen(const char* path, DWORD access, DWORD share, DWORD disposition);
    BOOL CmdControl(HANDLE handle, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                    DWORD* returned);
    BOOL CmdRead(HANDLE handle, void* buffer, DWORD size, DWORD* read);
    BOOL CmdClose(HANDLE handle);

public:
    // The device set calls, which only the command-driven device answers.
    HDEVINFO SetupDiGetClassDevs(const GUID* classGuid, DWORD flags);
    BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, const GUID* classGuid, DWORD member,
                                     SP_DEVICE_INTERFACE_DATA* data);
    BOOL SetupDiGetDeviceInterfaceDetail(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                         SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail, DWORD size, DWORD* required);
    BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set);
    BOOL GetVersionEx(OSVERSIONINFOA* info);

private:

    CSimContext m_Context;
    CSimPaperPath m_Paper;
    CSimChip m_Chip;
    CSimCmdDevice m_Cmd;
    Device m_Devices[kDeviceCount];
    std::map<unsigned, Handle> m_Handles;
    unsigned m_NextHandle;
    PendingRead m_Pending;
    DWORD m_LastError;
    int m_FaultAt[kFaultKinds];
    int m_FaultSeen[kFaultKinds];
    std::vector<Entry> m_Calls;
};
