// The command-driven scanner behind its USB driver: device interfaces,
// interface and pipe handles, the request/reply protocol, the firmware
// state and the data stream of a started window.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "scansim_cmd.h"
#include "sim_context.h"
#include "sim_paper.h"
#include "sim_parallel_fake.h"

// Stands in for the host calls that reach the scanner. An interface set from GetClassDevs leads
// through EnumInterfaces and GetDetail to a path, Open turns a path into a number, and Control and
// Read work on that number until Close. Failures come back through the error reference of each of
// these calls. The setters and InjectFault prepare a situation beforehand, and GetState and
// Parallel let a test look at the outcome. The clock, the logs and the paper belong to the context
// and paper path passed in, so both must outlive this object.
class CSimCmdDevice {
public:
    CSimCmdDevice(CSimContext& context, CSimPaperPath& paper);

    void Reset();
    void SetMembers(const int* kinds, int count);
    std::string Path(int member) const;
    void FailPipeOpens(int k) { m_PipeFailures = k; }
    // Stores the setting alone. The count in m_BusyLeft is separate and is not touched here.
    void SetBusyPolls(int polls) { m_BusyPolls = polls; }
    void SetFirmware(const unsigned char* image, int length);
    void SetWindowsVersion(int major, int minor);
    void InjectFault(int fault, int k);
    void SetStream(const unsigned char* bytes, int length);
    void Unplug();
    void GetState(SimCmdState* state) const;
    // Hands out a reference to a member held by value, so it is valid only while this device
    // exists.
    CSimParallelFake& Parallel() { return m_Parallel; }
    // A negative reflectance selects the dark level with the light off. Zero is a different case:
    // a black surface under a lit lamp.
    int ElementLevel(int element, double reflectance) const
    {
        return reflectance < 0 ? Level(element, 0, false) : Level(element, reflectance, true);
    }

    // The seam. Each sets error on failure.
    bool ClaimsPath(const char* path) const;
    // Looks at the map's keys alone, so an entry marked unplugged still counts as owned.
    bool OwnsHandle(unsigned handle) const { return m_Handles.count(handle) != 0; }
    HANDLE Open(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD& error);
    // reply: the bytes the call returned, for the transcript.
    BOOL Control(unsigned handle, DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize,
                 DWORD* returned, DWORD& error);
    BOOL Read(unsigned handle, void* buffer, DWORD size, DWORD* read, DWORD& error, bool& unplugAfter);
    BOOL Close(unsigned handle, DWORD& error);

    HDEVINFO GetClassDevs(const GUID* classGuid, DWORD flags, DWORD& error);
    BOOL EnumInterfaces(HDEVINFO set, const GUID* classGuid, DWORD member, SP_DEVICE_INTERFACE_DATA* data,
                        DWORD& error);
    BOOL GetDetail(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data, SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail,
                   DWORD size, DWORD* required, DWORD& error);
    BOOL DestroyList(HDEVINFO set, DWORD& error);
    BOOL Version(OSVERSIONINFOA* info, DWORD& error) const;

private:
    struct Member {
        int kind;
        bool firmwareReceived;  // a transfer that matched the expected image
        bool firmwareLoaded;
        int downloads;
    };
    struct Handle {
        int member;  // -1: the port driver
        bool pipe;
        bool unplugged;
    };
    bool FaultFires(int fault);
    BOOL PortDriverControl(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD* returned,
                           DWORD& error);
    void Request(Member& member, const unsigned char* request);
    void DecodeWindow(const unsigned char* request);
    void StartScan();
    void Firmware(Member& member, DWORD code, const unsigned char* data, DWORD size);
    unsigned char Level(int element, double reflectance, bool lit) const;
    void MakeLine(unsigned long line, unsigned char* out);
    DWORD Stream(unsigned char* out, DWORD size);

    CSimContext& m_Context;
    CSimPaperPath& m_Paper;
    std::vector<Member> m_Members;
    std::map<unsigned, Handle> m_Handles;
    unsigned m_NextHandle;
    std::map<unsigned, bool> m_Sets;
    unsigned m_NextSet;
    int m_PipeFailures;
    int m_BusyPolls;
    int m_BusyLeft;
    std::vector<unsigned char> m_Firmware;
    OSVERSIONINFOA m_Version;
    // Indexed by fault kind, as is m_FaultSeen, so a kind must lie in 0..SIM_CMD_FAULT_KINDS-1.
    int m_FaultAt[SIM_CMD_FAULT_KINDS];
    int m_FaultSeen[SIM_CMD_FAULT_KINDS];

    // A fixed buffer cannot show by its size whether an answer is waiting; m_ReplyPending carries
    // that.
    unsigned char m_Reply[64];
    bool m_ReplyPending;

    SimCmdWindow m_Window;
    unsigned char m_Afe[6];
    unsigned short m_Exposure[6];
    bool m_Scanning;
    int m_Starts;
    int m_EndScans;
    int m_RestartsUnread;
    int m_BusyAnswers;
    long m_BytesStreamed;
    unsigned long m_StreamTotal;
    // Has to stay at or below m_StreamTotal: both are unsigned, so total minus position would wrap
    // to a huge count.
    unsigned long m_StreamPos;
    std::vector<unsigned char> m_Line;
    long m_LineNumber;
    std::vector<unsigned char> m_FixedStream;
    // Kept beside the vector because an empty m_FixedStream could mean either no fixed stream or
    // one of no bytes.
    bool m_bFixedStream;
    std::vector<unsigned char> m_StreamBytes;
    double m_StartLead;  // the sheet's lead at the start
    unsigned long m_LinesMoved;
    CSimParallelFake m_Parallel;
};
