// The parallel-port types against the simulator's parallel scanner, through
// port instructions (Windows 4.10) and the port driver (Windows 5).
#include "cmdlib_fixture.h"

#include "device/transport/cmdlib_commands.h"
#include "device/transport/cmdlib_device.h"
#include "device/transport/cmdlib_port_io.h"

namespace {

// The Windows version alone selects how the port is reached, so a path is described by the major
// and minor number given to the simulator.
struct AccessPath {
    const char* name;
    int major, minor;
};
const AccessPath kPaths[] = {{"port instructions", 4, 10}, {"port driver", 5, 1}};

// Returns a copy of the scanner's state at the moment of the call, so it must be taken after the
// commands it is meant to show.
SimParallelState Parallel()
{
    SimParallelState state;
    SimParallelGetState(&state);
    return state;
}

}  // namespace

TEST_F(CmdLibTest, ParallelCommandsCompleteTheHandshake)
{
    for (const AccessPath& path : kPaths) {
        for (int type : {CMDLIB_EPP, CMDLIB_STANDARD}) {
            SCOPED_TRACE(testing::Message() << path.name << ", type " << type);
            SimReset(nullptr);
            SimCmdSetWindowsVersion(path.major, path.minor);
            // On the parallel types the handle is the port base itself, and the calls below pass
            // that base as their handle.
            ASSERT_EQ(OpenDevice(type, SIM_PARALLEL_BASE, 0, 0), SIM_PARALLEL_BASE);
            // Byte 0 is the command and the rest count up from 0x31 to 0x49, so a shifted or
            // dropped byte shows in the comparison.
            unsigned char window[26] = {0x20};
            for (int i = 1; i < 26; ++i)
                window[i] = static_cast<unsigned char>(0x30 + i);
            // Starts at 7 so that the 0 expected below proves the count was written.
            unsigned short returned = 7;
            EXPECT_EQ(ExecuteDeviceCommand(SIM_PARALLEL_BASE, type, window, 26, nullptr, 0, &returned), 1);
            // No reply is read on the parallel types.
            EXPECT_EQ(returned, 0);
            const unsigned char start[4] = {0x43};
            EXPECT_EQ(ExecuteDeviceCommand(SIM_PARALLEL_BASE, type, start, 4, nullptr, 0, &returned), 1);
            SimParallelState state = Parallel();
            // Two commands are executed but three arrive: 0x22 follows the window command without
            // the test asking for it.
            EXPECT_EQ(Bytes(state.commands, state.commands + state.commandCount), (Bytes{0x20, 0x22, 0x43}));
            // Of the 25 bytes after the command, the scanner holds the first 19, which are 0x31 to
            // 0x43.
            EXPECT_EQ(Bytes(state.window, state.window + state.windowLength), Bytes(window + 1, window + 20));
        }
    }
}

TEST_F(CmdLibTest, ParallelCommandRestoresTheAddressRegister)
{
    struct Case {
        unsigned char before, after;
    };
    for (int type : {CMDLIB_EPP, CMDLIB_STANDARD}) {
        // The command has to use the address register and then put it back. 0x12 returns
        // unchanged, while 0xE4 is not restored and leaves 0x00.
        for (const Case& c : {Case{0x12, 0x12}, Case{0xE4, 0x00}}) {
            SCOPED_TRACE(testing::Message() << "type " << type << ", address " << int(c.before));
            SimReset(nullptr);
            SimCmdSetWindowsVersion(4, 10);
            OpenDevice(type, SIM_PARALLEL_BASE, 0, 0);
            // Set after the open and directly before the command, so the value read back reflects
            // only what the command did.
            SimParallelSetAddress(c.before);
            EXPECT_EQ(SendParallelCommand(type, 0x42), 1);
            EXPECT_EQ(Parallel().address, c.after);
        }
    }
}

TEST_F(CmdLibTest, AParallelScannerThatNeverAnswersEndsTheHandshakeAtItsBound)
{
    SimCmdSetWindowsVersion(4, 10);
    OpenDevice(CMDLIB_EPP, SIM_PARALLEL_BASE, 0, 0);
    // Silenced only after the open has succeeded. The call below can then return only because its
    // wait for the handshake is bounded, and it must report 0 with no command taken by the
    // scanner.
    SimParallelSetSilent(1);
    const unsigned char start[4] = {0x43};
    unsigned short returned = 0;
    EXPECT_EQ(ExecuteDeviceCommand(SIM_PARALLEL_BASE, CMDLIB_EPP, start, 4, nullptr, 0, &returned), 0);
    EXPECT_EQ(Parallel().commandCount, 0);
}

TEST_F(CmdLibTest, ParallelFirmwareDownloadBetweenTheWakeAndExitSequences)
{
    // 300 is deliberately not a multiple of 64. The scanner must receive 300 bytes, not the 320
    // that rounding to packets would give.
    Bytes image = FirmwareImage(300);
    SimCmdSetFirmware(image.data(), static_cast<int>(image.size()));
    for (int type : {CMDLIB_EPP, CMDLIB_ECP, CMDLIB_STANDARD}) {
        SCOPED_TRACE(type);
        SimReset(nullptr);
        // Handed over again after each reset, so that every type starts with the same expected
        // image.
        SimCmdSetFirmware(image.data(), static_cast<int>(image.size()));
        SimCmdSetWindowsVersion(4, 10);
        OpenDevice(type, SIM_PARALLEL_BASE, 0, 0);
        unsigned long returned = 0;
        EXPECT_EQ(RQDownloadFirmware(SIM_PARALLEL_BASE, type, image.data(), static_cast<unsigned short>(image.size()),
                                     &returned),
                  1);
        // The parallel types report the bytes sent, whereas the USB transfer leaves this count at
        // 0.
        EXPECT_EQ(returned, image.size());
        SimParallelState state = Parallel();
        // Exactly one download must be seen, with its full length, and the scanner must accept the
        // image as loaded.
        EXPECT_EQ(state.downloads, 1);
        EXPECT_EQ(state.imageLength, 300);
        EXPECT_EQ(state.firmwareLoaded, 1);
    }
}
