// The command blocks, the request and reply they travel in, the success
// rule and the failure boxes.
#include "cmdlib_fixture.h"

#include <cstring>

#include "device/transport/cmdlib_commands.h"
#include "device/transport/cmdlib_device.h"

namespace {

Bytes Request(const IoctlCall& call) { return call.input; }

}  // namespace

// Runs the same faults through the raw executor and then through a command function, which must
// agree on what counts as success.
TEST_F(CmdLibTest, CommandSucceedsOnlyWithTransportAReplyAndStatusZero)
{
    struct Case {
        const char* name;
        int fault;
        unsigned short length;  // of the executor's block
        int result;
        size_t requests;
    };
    // The last two rows are refused for their length before anything is sent, hence 0 requests. In
    // the fault rows the request still goes out once, so a failure is not followed by a retry.
    const Case cases[] = {
        {"success", 0, 4, 1, 1},
        {"request fails", SIM_CMD_FAULT_REQUEST_FAILS, 4, 0, 1},
        {"reply fails", SIM_CMD_FAULT_REPLY_FAILS, 4, 0, 1},
        {"empty reply", SIM_CMD_FAULT_REPLY_EMPTY, 4, 0, 1},
        {"status 1", SIM_CMD_FAULT_STATUS_1, 4, 0, 1},
        {"over 64 bytes", 0, 65, 0, 0},
        {"empty block", 0, 0, 0, 0},
    };
    int handle = OpenScanner();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimClearLogs();
        if (c.fault)
            SimCmdInjectFault(c.fault, 1);
        // The array is longer than the 65 bytes of the over-long case, so the length passed never
        // exceeds the memory behind it.
        unsigned char block[80] = {kCmdEndScan};
        unsigned char reply[64];
        // A reply byte nobody wrote must not look like status 0, and the 99 below serves the same
        // end: a failed call has to set the count to 0 itself.
        std::memset(reply, 0xEE, sizeof reply);
        unsigned short returned = 99;
        int executed = ExecuteDeviceCommand(handle, CMDLIB_USB, block, c.length, reply, 64, &returned);
        // Three conditions have to hold together: the transport worked, at least one byte came
        // back, and that first byte, the status, is 0. The empty reply fails on the second and
        // status 1 on the third.
        bool success = executed && returned != 0 && reply[0] == 0;
        EXPECT_EQ(success ? 1 : 0, c.result);
        EXPECT_EQ(Ioctls(kIoctlRequest).size(), c.requests);
        if (!executed) {
            EXPECT_EQ(returned, 0);
        }
        // The same rule through a command function, which shows its box in mode 1.
        SimClearLogs();
        // A command function builds its own block, so the two rows about block length have no
        // counterpart here. The fault is set again for this second run.
        if (c.length == 4) {
            if (c.fault)
                SimCmdInjectFault(c.fault, 1);
            // Clearing the simulator's log doesn't empty the script's list of boxes, which grows
            // over the whole test. The earlier count marks where this case's boxes begin.
            size_t boxes = Boxes().size();
            EXPECT_EQ(ProcessCommandSetEndScan(nullptr, 1, handle, CMDLIB_USB), c.result);
            std::vector<std::string> all = Boxes();
            std::vector<std::string> shown(all.begin() + boxes, all.end());
            EXPECT_EQ(shown, c.result ? std::vector<std::string>()
                                      : std::vector<std::string>{"HBX.LIB: ProcessCommandSetEndScan() Fail!"});
        }
    }
    EXPECT_EQ(ProtocolErrors(), std::vector<std::string>());
}

TEST_F(CmdLibTest, FailuresShowTheirBoxOnlyInMessageModes1And2)
{
    int handle = OpenScanner();
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        // The fault is set anew in each round, so that the command fails in every mode and the box
        // alone varies.
        SimCmdInjectFault(SIM_CMD_FAULT_STATUS_1, 1);
        size_t before = Boxes().size();
        EXPECT_EQ(ProcessCommandSetStartScan(nullptr, mode, handle, CMDLIB_USB), 0);
        EXPECT_EQ(Boxes().size() - before, mode == 1 || mode == 2 ? 1u : 0u);
    }
}

TEST_F(CmdLibTest, RequestsCarryTheBlockWithoutItsSecondByte)
{
    int handle = OpenScanner();
    const unsigned char gains[6] = {0, 1, 0, 1, 0, 1};
    const unsigned short times[6] = {4, 75, 4, 145, 4, 75};
    ProcessCommandSetAFEGain(nullptr, 0, handle, CMDLIB_USB, gains);
    ProcessCommandSetExposureTime(nullptr, 0, handle, CMDLIB_USB, times);
    // Bytes 2 and 3 of the block still hold the exposure's first value.
    ProcessCommandSetEndScan(nullptr, 0, handle, CMDLIB_USB);
    // The 0x77 is there to be lost: whatever the caller puts in the second byte, the request
    // carries 1 in its place.
    unsigned char block[4] = {0x99, 0x77, 0x12, 0x34};
    unsigned short returned = 0;
    ExecuteDeviceCommand(handle, CMDLIB_USB, block, 4, nullptr, 0, &returned);
    std::vector<IoctlCall> requests = Ioctls(kIoctlRequest);
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(Request(requests[0]), CommandRequest({0x22, 1, 0, 1, 0, 1, 0, 1}));
    // The exposure times travel as 16-bit values, low byte first, so 145 becomes 145, 0.
    EXPECT_EQ(Request(requests[1]), CommandRequest({0x76, 1, 4, 0, 75, 0, 4, 0, 145, 0, 4, 0, 75, 0}));
    // The end-scan command doesn't fill bytes 2 and 3, and the command functions share one block
    // that isn't cleared between calls. The 4, 0 is therefore left from the exposure command sent
    // just before.
    EXPECT_EQ(Request(requests[2]), CommandRequest({0x42, 1, 4, 0}));
    EXPECT_EQ(Request(requests[3]), CommandRequest({0x99, 1, 0x12, 0x34}));
    for (const IoctlCall& reply : Ioctls(kIoctlReply))
        EXPECT_TRUE(reply.input.empty());
}

// The caller's buffer receives the data without the status byte, and a reply is at most 64 bytes.
// A length of 2 thus copies 1 byte, and 64 and 200 both copy 63.
TEST_F(CmdLibTest, UserCommandCopiesReplyBytesAfterTheStatus)
{
    int handle = OpenScanner();
    struct Case {
        unsigned short replyLength;
        size_t copied;
    };
    // The device answers the ready poll with status 0 and zero data.
    for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{64, 63}, Case{200, 63}}) {
        SCOPED_TRACE(c.replyLength);
        unsigned char reply[256];
        // The device's data is zero, so a filler other than zero makes the copied bytes countable.
        std::memset(reply, 0xAB, sizeof reply);
        EXPECT_EQ(ProcessCommandSendUserCommand(nullptr, 0, handle, CMDLIB_USB, kCmdReadyPoll, nullptr, 0, reply,
                                                c.replyLength),
                  1);
        size_t zeros = 0;
        while (zeros < sizeof reply && reply[zeros] == 0)
            ++zeros;
        EXPECT_EQ(zeros, c.copied);
        // The byte right after the copied ones must still be the filler, which shows that the
        // function doesn't write past its share of the buffer.
        EXPECT_EQ(reply[c.copied], 0xAB);
    }
    // The payload is longer than a request's 64 bytes can hold. The test checks that a request
    // still goes out and begins with the command, the 1 and the first payload bytes.
    const unsigned char payload[70] = {7, 8, 9};
    ProcessCommandSendUserCommand(nullptr, 0, handle, CMDLIB_USB, 0x35, payload, 70, nullptr, 0);
    Bytes request = Ioctls(kIoctlRequest).back().input;
    EXPECT_EQ(Bytes(request.begin(), request.begin() + 5), (Bytes{0x35, 1, 7, 8, 9}));
}

TEST_F(CmdLibTest, WindowBlockLayout)
{
    struct Case {
        const char* name;
        unsigned short bits;
        bool throughSetScanWindow;
        unsigned short colour;
        unsigned modeWord;
        unsigned bytesPerLine;
    };
    // 1,344 output pixels; mode word with parameters 18 = 4, 19 = 20 = 1 (0xE000).
    const Case cases[] = {
        {"8 bits", 8, true, 3, 0xE000 | 3 | 0x80, 1344},
        {"10 bits, wide", 10, true, 3, 0xE000 | 3 | 0x08 | 0x80, 2688},
        {"12 bits, wide", 12, true, 3, 0xE000 | 3 | 0x10 | 0x80, 2688},
        {"7 bits", 7, true, 3, 0xE000 | 3 | 0x08 | 0x40 | 0x80, 2016},
        {"6 bits", 6, true, 3, 0xE000 | 3 | 0x40 | 0x80, 2016},
        {"colour", 8, true, 4, 0xE000 | 4 | 0x80, 1344},
    };
    int handle = OpenScanner();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimClearLogs();
        ScanWindowParams w = {};
        // Parameters are given values that can be told apart in the block, whose order differs
        // from theirs: p[6] lands in bytes 2 and 3, p[8] in 4 and 5, p[5] in 6 and 7, and p[7] in
        // 8 and 9.
        w.p[5] = 10;
        w.p[6] = 0x0102;
        w.p[7] = 1344;
        w.p[8] = 522;
        w.p[9] = 600;
        w.p[10] = 1344;
        w.p[11] = 512;
        w.p[12] = c.colour;
        w.p[13] = c.bits;
        w.p[18] = 4;
        w.p[19] = w.p[20] = 1;
        w.p[21] = 1;
        w.p[25] = 0x1F;
        w.p[26] = 1;
        w.p[28] = 0x41;
        w.p[29] = 600;
        w.p[30] = 8;
        SetScanWindow(nullptr, 0, handle, CMDLIB_USB, w);
        // Colour code 4 means three channels, which multiplies the packet count and the line count
        // but not the bytes per line.
        const unsigned channels = c.colour == 4 ? 3 : 1;
        Bytes expected = CommandRequest({0x20, 1, 0x02, 0x01, 522 & 0xFF, 522 >> 8, 10, 0, 1344 & 0xFF, 1344 >> 8,
                                    static_cast<int>(c.modeWord & 0xFF), static_cast<int>(c.modeWord >> 8), 600 & 0xFF,
                                    600 >> 8});
        // Packets are 64 bytes and the division rounds down: 1344 gives 21, three channels of it
        // give 63, and 2016 gives 31 rather than 31.5.
        const unsigned packets = c.bytesPerLine * channels / 64;
        // Just 14 bytes were passed to CommandRequest(), so writing up to index 24 relies on it
        // returning a longer, padded request.
        expected[14] = packets & 0xFF;
        expected[15] = packets >> 8;
        expected[16] = c.bytesPerLine & 0xFF;
        expected[17] = c.bytesPerLine >> 8;
        // The line count comes from p[11], not p[8]: 512 lines in three channels are 1536, stored
        // as 0x00, 0x06.
        expected[18] = (512 * channels) & 0xFF;
        expected[19] = (512 * channels) >> 8;
        expected[20] = 0x01 | 0xF0;
        expected[21] = 0x01 | (0x01 << 2);
        expected[22] = 600 & 0xFF;
        expected[23] = 600 >> 8;
        expected[24] = 8;
        ASSERT_EQ(Ioctls(kIoctlRequest).size(), 1u);
        EXPECT_EQ(Ioctls(kIoctlRequest)[0].input, expected);
        // The simulator's own reading of the window is a second check, independent of the byte
        // positions listed above.
        SimCmdWindow window = State().window;
        EXPECT_EQ(window.bitsPerSample, c.bits);
        EXPECT_EQ(window.lampOff, 1);
        EXPECT_EQ(window.outputPixels, 1344u);
    }
}

TEST_F(CmdLibTest, ReadyPollRepeatsWhileBusyAndGivesUpAfterItsBound)
{
    int handle = OpenScanner();
    SendWindow(handle, 1344, 16);
    // The values on both sides of the bound matter most: with one busy answer fewer than the limit
    // the last permitted poll succeeds, and with the limit itself there is no further poll.
    for (int busy : {0, 1, 25, kReadyPollLimit - 1, kReadyPollLimit}) {
        SCOPED_TRACE(busy);
        SimCmdSetBusyPolls(busy);
        ProcessCommandSetStartScan(nullptr, 0, handle, CMDLIB_USB);
        // The start-scan request would otherwise be counted as a poll.
        SimClearLogs();
        EXPECT_EQ(WaitDeviceReady(nullptr, 1, handle, CMDLIB_USB, 1000), busy < kReadyPollLimit ? 1 : 0);
        size_t polls = Ioctls(kIoctlRequest).size();
        // A success needs one poll more than the busy answers, so 25 busy answers take 26 polls.
        EXPECT_EQ(polls, static_cast<size_t>(busy < kReadyPollLimit ? busy + 1 : kReadyPollLimit));
        EXPECT_EQ(Ioctls(kIoctlRequest).back().input[0], 0x35);
    }
    // The poll shows no box, whatever the caller's message mode.
    EXPECT_TRUE(Boxes().empty());
}

// For this device type the I/O control code stands for the command, so the command byte isn't sent
// and the input starts at the block's second byte.
TEST_F(CmdLibTest, Type9CommandsTakeTheirOwnIoControls)
{
    SetMembers({SIM_CMD_MEMBER_DEVICE});
    int handle = OpenDevice(CMDLIB_USB_IOCTL, 0, 0, 0);
    ASSERT_NE(handle, -1);
    struct Case {
        unsigned char command;
        unsigned code;
        size_t input;
    };
    const Case cases[] = {{0x20, 0x228004, 16}, {0x34, 0x228020, 2}, {0x43, 0x228010, 0},
                          {0x44, 0x228014, 2},  {0x50, 0x22800C, 2}, {0x42, 0x22801C, 0}};
    unsigned char block[26] = {};
    // Each byte holds its own index, so the comparison shows where in the block the input was
    // taken from as well as its length.
    for (int i = 1; i < 26; ++i)
        block[i] = static_cast<unsigned char>(i);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        SimClearLogs();
        block[0] = c.command;
        unsigned short returned = 0;
        unsigned char reply[64];
        ExecuteDeviceCommand(handle, CMDLIB_USB_IOCTL, block, 26, reply, 64, &returned);
        // One control per command: the separate request and reply of the other USB type don't
        // occur here. The 26-byte block is cut to the length in the table, which for 0x43 and 0x42
        // is nothing.
        ASSERT_EQ(Ioctls().size(), 1u);
        EXPECT_EQ(Ioctls()[0].code, c.code);
        EXPECT_EQ(Ioctls()[0].input, Bytes(block + 1, block + 1 + c.input));
    }
    // 0x23 and 0x24 have no I/O control of their own.
    SimClearLogs();
    for (unsigned char command : {0x23, 0x24}) {
        block[0] = command;
        unsigned short returned = 0;
        // A command without a code has to fail before it reaches the driver, as the empty list
        // below confirms.
        EXPECT_EQ(ExecuteDeviceCommand(handle, CMDLIB_USB_IOCTL, block, 4, nullptr, 0, &returned), 0);
    }
    EXPECT_TRUE(Ioctls().empty());
}

// A type the library doesn't know as a transport is used directly as the code. The block goes out
// whole, first byte included, in a single call with no separate reply.
TEST_F(CmdLibTest, PassThroughTypesAreTheirOwnIoControlCode)
{
    int handle = OpenScanner();
    unsigned char block[6] = {1, 2, 3, 4, 5, 6};
    unsigned char reply[8];
    unsigned short returned = 0;
    ExecuteDeviceCommand(handle, 0x220008, block, 6, reply, 8, &returned);
    ASSERT_EQ(Ioctls().size(), 1u);
    EXPECT_EQ(Ioctls()[0].code, 0x220008u);
    EXPECT_EQ(Ioctls()[0].input, Bytes(block, block + 6));
}
