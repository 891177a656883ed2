// The simulated scanner as the device library meets it: device files with
// USB ids, handles, the bulk protocol into the chip, the virtual clock,
// injected faults and the transcript of every call.
#pragma once

#include <map>
#include <vector>

#include "sim_chip.h"
#include "sim_context.h"
#include "sim_paper.h"

class CSimulator {
public:
    static CSimulator& Instance();

    void Reset(const SimModel& model);

    CSimContext& Context() { return m_Context; }
    CSimChip& Chip() { return m_Chip; }
    CSimPaperPath& Paper() { return m_Paper; }

    void SetDevice(int index, unsigned short vendorId, unsigned short productId);
    void RemoveDevice(int index);
    void Unplug();
    int OpenHandleCount() const { return static_cast<int>(m_Handles.size()); }

    void InjectFault(int fault, int k);
    void ClearFaults();

    // The seam.
    HANDLE CreateFile(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
    BOOL DeviceIoControl(HANDLE device, DWORD code, void* out, DWORD outSize, DWORD* returned);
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
    };
    enum { kDeviceCount = 256, kFaultKinds = SIM_FAULT_UNPLUG_AFTER_READ + 1 };

    CSimulator();
    bool FaultFires(int fault);
    // The handle's device, or -1 after setting the error for a bad or unplugged handle.
    int DeviceOf(HANDLE handle);
    bool SpeaksChip(int device) const;
    Entry& Record(int kind, HANDLE handle, int device, unsigned size);
    void Finish(Entry& entry, BOOL result, unsigned transferred);
    void ParseWrite(const unsigned char* data, DWORD size);
    DWORD Deliver(unsigned char* out, DWORD size);

    CSimContext m_Context;
    CSimPaperPath m_Paper;
    CSimChip m_Chip;
    Device m_Devices[kDeviceCount];
    std::map<unsigned, Handle> m_Handles;
    unsigned m_NextHandle;
    PendingRead m_Pending;
    DWORD m_LastError;
    int m_FaultAt[kFaultKinds];
    int m_FaultSeen[kFaultKinds];
    std::vector<Entry> m_Calls;
};
