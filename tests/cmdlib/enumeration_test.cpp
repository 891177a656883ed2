// Finding and opening the command-driven scanner: the device list, the data
// pipe's retries, the port access mode and closing.
#include "cmdlib_fixture.h"

#include "device/transport/cmdlib_device.h"
#include "device/transport/cmdlib_port_io.h"

namespace {

// Short names so that a row of the table below reads like the row of members it describes.
const int D = SIM_CMD_MEMBER_DEVICE, H = SIM_CMD_MEMBER_NONE, F = SIM_CMD_MEMBER_OPEN_FAILS,
          L = SIM_CMD_MEMBER_LONG_PATH;

// `found` holds member numbers, not positions in the list of devices, so a gap among the members
// shows as a gap in the numbers.
struct ListCase {
    const char* name;
    std::vector<int> members;
    std::vector<int> found;  // member indices in the member table
};

// The third case proves that a missing member doesn't end the search: member 4 is still found
// after the hole at 3.
const ListCase kListCases[] = {
    {"absent", {}, {}},
    {"one", {D}, {0}},
    {"member 3 of five missing", {D, D, D, H, D}, {0, 1, 2, 4}},
    {"a member that fails to open", {F, D}, {1}},
    {"a path longer than a slot", {D, L, D}, {0, 2}},
    {"two devices", {D, D}, {0, 1}},
};

}  // namespace

TEST_F(CmdLibTest, EnumerationListsOpenableMembersAndSkipsTheRest)
{
    for (const ListCase& c : kListCases) {
        SCOPED_TRACE(c.name);
        SetMembers(c.members);
        int table[kCmdLibMembers];
        // The filler is no valid member number, so an entry that the enumeration failed to write
        // can't be taken for a result.
        std::fill(table, table + kCmdLibMembers, -7);
        // ASSERT, because the next check reads as many entries as were expected.
        ASSERT_EQ(EnumerateDevices(CMDLIB_USB, table), static_cast<int>(c.found.size()));
        EXPECT_EQ(std::vector<int>(table, table + c.found.size()), c.found);
        for (int m = 0; m < static_cast<int>(c.members.size()); ++m) {
            bool listed = std::find(c.found.begin(), c.found.end(), m) != c.found.end();
            char path[512] = {};
            SimCmdGetPath(m, path, sizeof path);
            // Paths are stored by member number. A skipped member's slot must be empty, which also
            // catches a path left there by an earlier case.
            EXPECT_EQ(std::string(g_DevicePaths[m]), listed ? std::string(path) : std::string()) << "slot " << m;
        }
        // Every interface opened to read its path was closed again.
        EXPECT_EQ(State().openInterfaces, 0);
        EXPECT_EQ(ProtocolErrors(), std::vector<std::string>());
    }
}

TEST_F(CmdLibTest, EnumerationOpensEachInterfacePathForReadingAndWriting)
{
    SetMembers({D, D});
    // The table is optional: with a null pointer the members are still opened, in order.
    EnumerateDevices(CMDLIB_USB, nullptr);
    char first[512], second[512];
    SimCmdGetPath(0, first, sizeof first);
    SimCmdGetPath(1, second, sizeof second);
    EXPECT_EQ(Opens(), (std::vector<std::string>{first, second}));
}

TEST_F(CmdLibTest, DataPipeOpensRetryEvery5MsUpTo200Times)
{
    struct Case {
        int failures;
        bool opens;
        size_t attempts;
    };
    // The cases sit around the bound: after 199 failures the 200th try succeeds, and after 200
    // there is no other.
    const Case cases[] = {{0, true, 1}, {1, true, 2}, {7, true, 8}, {199, true, 200}, {200, false, 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failures);
        // Resets the simulator so that opens and sleeps are counted per case. The reset comes
        // before the members and the failures are set, or it would wipe them out.
        SimReset(nullptr);
        SetMembers({D});
        SimCmdFailPipeOpens(c.failures);
        int handle = OpenDevice(CMDLIB_USB, 0x378, 0, 0);
        EXPECT_EQ(handle != -1, c.opens);
        char path[512];
        SimCmdGetPath(0, path, sizeof path);
        size_t pipeOpens = 0;
        for (const std::string& open : Opens())
            pipeOpens += open == std::string(path) + "\\PIPE00";
        EXPECT_EQ(pipeOpens, c.attempts);
        // There is one 5 ms sleep per try, the successful one included, so even an open that works
        // at once sleeps once.
        EXPECT_EQ(Sleeps(), std::vector<unsigned>(c.attempts, 5u));
        if (c.opens) {
            EXPECT_EQ(CloseDevice(handle, CMDLIB_USB), 1);
        }
    }
}

TEST_F(CmdLibTest, OpenWithoutADeviceOrOfAnUnknownTypeGivesMinusOne)
{
    EXPECT_EQ(OpenDevice(CMDLIB_USB, 0x378, 0, 0), -1);
    // A missing device costs the full 200 tries before the call gives up. The count is taken here,
    // before the opens below can add to it.
    EXPECT_EQ(Sleeps().size(), 200u);
    SetMembers({D});
    EXPECT_EQ(OpenDevice(2, 0x378, 0, 0), -1);
    EXPECT_EQ(OpenDevice(CMDLIB_USB, 0x378, 5, 0), -1);
}

// For the parallel types the handle is the port base itself. The other registers are worked out
// from it: base 0x278 gives status 0x279 and ecr 0x67A.
TEST_F(CmdLibTest, ParallelTypesReturnThePortBaseAndCloseNothing)
{
    for (int type : {CMDLIB_EPP, CMDLIB_ECP, CMDLIB_STANDARD}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(OpenDevice(type, 0x278, 0, 0), 0x278);
        EXPECT_EQ(g_ParallelPort.status, 0x279);
        EXPECT_EQ(g_ParallelPort.ecr, 0x278 + 0x402);
        EXPECT_EQ(CloseDevice(0x278, type), 1);
    }
    SimCall call;
    for (int i = 0; i < SimGetCallCount(); ++i)
        ASSERT_TRUE(SimGetCall(i, &call) && call.kind != SIM_CALL_CLOSE);
}

TEST_F(CmdLibTest, TheWindowsVersionChoosesThePortAccessMode)
{
    struct Case {
        int major, minor, mode;
    };
    // The mode depends on the exact version for 4.10 and on the major version for 5.x; the
    // remaining versions get 0, which means no port access. It is set again at every open, so the
    // cases need no reset between them.
    const Case cases[] = {{4, 10, 0x410}, {4, 0, 0}, {5, 0, 0x2000}, {5, 1, 0x2000}, {6, 1, 0}, {6, 2, 0}, {10, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.major * 100 + c.minor);
        SimCmdSetWindowsVersion(c.major, c.minor);
        OpenDevice(CMDLIB_EPP, 0x378, 0, 0);
        EXPECT_EQ(g_PortAccessMode, c.mode);
    }
}

TEST_F(CmdLibTest, WithoutPortAccessParallelReadsGiveZeroAndWritesReportZero)
{
    // Version 6.1 is one of those that select mode 0.
    SimCmdSetWindowsVersion(6, 1);
    OpenDevice(CMDLIB_STANDARD, 0x378, 0, 0);
    EXPECT_EQ(PortReadByte(0x379), 0);
    EXPECT_EQ(PortWriteByte(0x378, 0x55), 0);
    unsigned char bytes[4] = {9, 9, 9, 9};
    // The buffer starts with nonzero bytes, but just the return value is checked.
    EXPECT_EQ(PortReadBytes(0x378, bytes, 4), 0);
}

TEST_F(CmdLibTest, ThePortDriverIsOpenedAroundEveryAccess)
{
    // Version 5.1 selects mode 0x2000, in which port accesses go through the driver.
    SimCmdSetWindowsVersion(5, 1);
    OpenDevice(CMDLIB_STANDARD, 0x378, 0, 0);
    SimClearLogs();
    EXPECT_EQ(PortWriteByte(0x37A, 0x24), 1);
    EXPECT_EQ(PortReadByte(0x37A), 0x24);
    unsigned char bytes[3] = {9, 9, 9};
    EXPECT_EQ(PortReadBytes(0x379, bytes, 3), 1);
    EXPECT_EQ(Opens(), std::vector<std::string>(3, "\\\\.\\GpdDec"));
    std::vector<IoctlCall> calls = Ioctls();
    ASSERT_EQ(calls.size(), 3u);
    // The driver sees the port number AND 7, AND 6 for a buffer, as 32 bits;
    // a write carries its byte in the output buffer.
    EXPECT_EQ(calls[0].code, 0x9C40A440u);
    // Port 0x37A AND 7 is 2, sent as four bytes with the low one first.
    EXPECT_EQ(calls[0].input, (Bytes{2, 0, 0, 0}));
    EXPECT_EQ(calls[1].code, 0x9C406400u);
    EXPECT_EQ(calls[1].input, (Bytes{2, 0, 0, 0}));
    EXPECT_EQ(calls[2].code, 0x9C406484u);
    // The buffer read masks with 6 instead, so port 0x379 becomes 0 and not 1.
    EXPECT_EQ(calls[2].input, (Bytes{0, 0, 0, 0}));
    // Three bytes were asked for, yet the output buffer is six bytes long.
    EXPECT_EQ(calls[2].output.size(), 6u);
    int closes = 0;
    for (int i = 0; i < SimGetCallCount(); ++i) {
        SimCall call;
        SimGetCall(i, &call);
        closes += call.kind == SIM_CALL_CLOSE;
    }
    // As many closes as opens, so no driver handle is kept between accesses.
    EXPECT_EQ(closes, 3);
    EXPECT_EQ(ProtocolErrors(), std::vector<std::string>());
}
