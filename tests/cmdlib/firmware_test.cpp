// The firmware download: the image rounded to 64-byte packets through the
// selector's I/O control, the start command after it, and the refusals.
#include "cmdlib_fixture.h"

#include <algorithm>

#include "device/transport/cmdlib_commands.h"
#include "device/transport/cmdlib_device.h"

namespace {

// Each box text names the step that failed: reading the file, the transfer, or the start command.
// The refusals compare the whole string, so a download that stops at the wrong step fails the test
// even though it also returns 0.
const char kReadBox[] = "HBX.LIB: ProcessDownloadFirmware().ReadFileFromAnyWhere() Fail!";
const char kTransferBox[] = "HBX.LIB: ProcessDownloadFirmware().RQDownloadFirmware() Fail!";
const char kStartBox[] = "HBX.LIB: ProcessDownloadFirmware().ProcessCommandSendUserCommand() Fail!";

// Builds the in-memory form of a download: selector and length as two little-endian 16-bit words,
// then the image from byte 4. A length of 5000 is 0x1388 and is stored as 0x88, 0x13.
Bytes MemoryImage(unsigned short selector, const Bytes& image, unsigned short length)
{
    Bytes source(4 + image.size());
    source[0] = static_cast<unsigned char>(selector);
    source[1] = static_cast<unsigned char>(selector >> 8);
    source[2] = static_cast<unsigned char>(length);
    source[3] = static_cast<unsigned char>(length >> 8);
    std::copy(image.begin(), image.end(), source.begin() + 4);
    return source;
}

}  // namespace

TEST_F(CmdLibTest, FirmwareFileIsSentRoundedThenStarted)
{
    struct Case {
        int length;
        size_t sent;
    };
    // The second number is the length rounded up to a multiple of 64: 5000 needs 79 packets, so
    // 5056 bytes go out, and one byte still costs a full packet. 16320 is exactly 255 packets and
    // goes unchanged.
    for (const Case& c : {Case{5000, 5056}, Case{64, 64}, Case{1, 64}, Case{16320, 16320}}) {
        SCOPED_TRACE(c.length);
        SimReset(nullptr);
        SetMembers({SIM_CMD_MEMBER_DEVICE});
        Bytes image = FirmwareImage(c.length);
        SimCmdSetFirmware(image.data(), c.length);
        std::string file = WriteTempFile(image);
        int handle = OpenDevice(CMDLIB_USB, 0x378, 0, 0);
        // Cleared after the open, so the three calls counted below belong to the download alone.
        SimClearLogs();
        EXPECT_EQ(ProcessDownloadFirmware(nullptr, 1, handle, CMDLIB_USB, file.c_str(), 0), 1);
        std::vector<IoctlCall> calls = Ioctls();
        // Fatal on a mismatch because the checks below index into the list. The third call is only
        // counted.
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[0].code, 0x228024u);
        // The filler must be zeros, not leftover buffer contents: for 5000 bytes the last 56 of
        // the 5056 are 0.
        Bytes padded = image;
        padded.resize(c.sent, 0);
        EXPECT_EQ(calls[0].input, padded);
        EXPECT_EQ(calls[1].code, kIoctlRequest);
        EXPECT_EQ(calls[1].input[0], kCmdRunFirmware);
        EXPECT_EQ(State().firmwareLoaded[0], 1);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(ProtocolErrors(), std::vector<std::string>());
    }
}

// The device opens without firmware, but the scan start, the user command and the wait for
// readiness must each return 0 until a download has succeeded.
TEST_F(CmdLibTest, CommandsBeforeTheFirmwareFail)
{
    SetMembers({SIM_CMD_MEMBER_DEVICE});
    int handle = OpenDevice(CMDLIB_USB, 0x378, 0, 0);
    EXPECT_EQ(ProcessCommandSetStartScan(nullptr, 0, handle, CMDLIB_USB), 0);
    EXPECT_EQ(ProcessCommandSendUserCommand(nullptr, 0, handle, CMDLIB_USB, kCmdRunFirmware, nullptr, 0, nullptr, 0),
              0);
    EXPECT_EQ(WaitDeviceReady(nullptr, 0, handle, CMDLIB_USB, 1000), 0);
}

TEST_F(CmdLibTest, FirmwareRefusals)
{
    struct Case {
        const char* name;
        int length;  // of the file; -1 none
        int fault;
        const char* box;
        // Expected number of image transfers. It is 1 only where the start command fails, since by
        // then the image has already gone out; the other cases must stop before it.
        size_t transfers;
    };
    // 16,321 is the first length that fails: it rounds up to 16,384, which is 0x4000 and needs bit
    // 14, while the transfer value keeps only bits 0 to 13 for the length. 16,320 still fits, as
    // the test above shows.
    const Case cases[] = {
        {"16,321 bytes do not fit the transfer", 16321, 0, kTransferBox, 0},
        {"16,384 bytes do not fit the transfer", 16384, 0, kTransferBox, 0},
        {"larger than the read", 20000, 0, kTransferBox, 0},
        {"missing file", -1, 0, kReadBox, 0},
        {"empty file", 0, 0, kReadBox, 0},
        {"start command fails", 5000, SIM_CMD_FAULT_REQUEST_FAILS, kStartBox, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimReset(nullptr);
        SetMembers({SIM_CMD_MEMBER_DEVICE});
        int handle = OpenDevice(CMDLIB_USB, 0x378, 0, 0);
        std::string file = c.length >= 0 ? WriteTempFile(FirmwareImage(c.length)) : std::string("C:\\no\\such.usb");
        SimClearLogs();
        // Injected after the open, so that the fault meets the download's own request.
        if (c.fault)
            SimCmdInjectFault(c.fault, 1);
        // Boxes are compared from this count on, so exactly one new box must appear for each
        // refusal.
        size_t before = Boxes().size();
        EXPECT_EQ(ProcessDownloadFirmware(nullptr, 1, handle, CMDLIB_USB, file.c_str(), 0), 0);
        std::vector<std::string> all = Boxes();
        EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), std::vector<std::string>{c.box});
        EXPECT_EQ(Ioctls(0x228024).size(), c.transfers);
        // Holds for the failed start too: a transferred image that was not started does not count
        // as loaded.
        EXPECT_EQ(State().firmwareLoaded[0], 0);
    }
}

TEST_F(CmdLibTest, FirmwareFromMemoryUsesItsSelector)
{
    Bytes image = FirmwareImage(5000);
    struct Case {
        unsigned short selector;
        unsigned code;
    };
    // The selector fills bits 14 and 15 of the transfer value: 3 and 0xFF end as 3.
    for (const Case& c : {Case{0, 0x228024}, Case{1, 0x22802C}, Case{2, 0x228034}, Case{3, 0x228024},
                          Case{0xFF, 0x228024}}) {
        SCOPED_TRACE(c.selector);
        SimReset(nullptr);
        SetMembers({SIM_CMD_MEMBER_DEVICE});
        // Each selector gets a freshly reset device, so the first logged call is the transfer for
        // that selector.
        int handle = OpenDevice(CMDLIB_USB, 0x378, 0, 0);
        SimClearLogs();
        Bytes source = MemoryImage(c.selector, image, 5000);
        ProcessDownloadFirmware(nullptr, 0, handle, CMDLIB_USB, source.data(), kFirmwareFromMemory);
        const unsigned expected = c.code;
        // Guards the indexing below, which would be undefined on an empty log.
        ASSERT_FALSE(Ioctls().empty());
        EXPECT_EQ(Ioctls()[0].code, expected);
        // The image behind the four header bytes is rounded like a file: 5000 becomes 5056, so the
        // header itself is not sent.
        EXPECT_EQ(Ioctls()[0].input.size(), 5056u);
    }
    SimReset(nullptr);
    SetMembers({SIM_CMD_MEMBER_DEVICE});
    int handle = OpenDevice(CMDLIB_USB, 0x378, 0, 0);
    SimClearLogs();
    // The limit for images from memory is the same as for files: 16,321 bytes show the transfer
    // box, and no I/O control is issued.
    Bytes big = MemoryImage(0, FirmwareImage(16321), 16321);
    EXPECT_EQ(ProcessDownloadFirmware(nullptr, 1, handle, CMDLIB_USB, big.data(), kFirmwareFromMemory), 0);
    EXPECT_TRUE(Ioctls().empty());
    EXPECT_EQ(Boxes(), std::vector<std::string>{kTransferBox});
}

TEST_F(CmdLibTest, FirmwareTransferValueCarriesSelectorAndLength)
{
    SetMembers({SIM_CMD_MEMBER_DEVICE});
    int handle = OpenDevice(CMDLIB_USB, 0x378, 0, 0);
    Bytes data(256, 0x11);
    struct Case {
        unsigned short value;
        unsigned code;
        size_t length;
    };
    // The top two bits pick the control code and the low 14 give the length. 0x4080 is selector 1
    // with 0x80, or 128 bytes; 0xC100 is selector 3 with 0x100, or 256 bytes, and shares the code
    // of selector 0.
    for (const Case& c : {Case{0x0040, 0x228024, 64}, Case{0x4080, 0x22802C, 128}, Case{0x80C0, 0x228034, 192},
                          Case{0xC100, 0x228024, 256}}) {
        SimClearLogs();
        // Starts at 7 so that the 0 expected below proves the call wrote it.
        unsigned long returned = 7;
        RQDownloadFirmware(handle, CMDLIB_USB, data.data(), c.value, &returned);
        EXPECT_EQ(returned, 0u);
        ASSERT_EQ(Ioctls().size(), 1u);
        EXPECT_EQ(Ioctls()[0].code, c.code);
        EXPECT_EQ(Ioctls()[0].input.size(), c.length);
    }
}
