// IO_HardwareCheck: the identity strings of the store's section "GENERAL",
// bounded to the callers' buffers, and the test mode that keeps the chip
// reading until a click.
#define IO_DECLARE_EXPORTS
#include "shared/io_functions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/chip/chip_register.h"
#include "device/chip/device_globals.h"
#include "page_fixture.h"

namespace {

const unsigned char kGuard = 0xCC;
const size_t kGuardBytes = 16;

// The five strings in buffers of the sizes the data source passes (4 and
// 12), each followed by guard bytes.
struct Identity {
    std::vector<char> model = std::vector<char>(12 + kGuardBytes, static_cast<char>(kGuard));
    std::vector<char> interfaceType = std::vector<char>(4 + kGuardBytes, static_cast<char>(kGuard));
    std::vector<char> attach = std::vector<char>(4 + kGuardBytes, static_cast<char>(kGuard));
    std::vector<char> major = std::vector<char>(4 + kGuardBytes, static_cast<char>(kGuard));
    std::vector<char> minor = std::vector<char>(4 + kGuardBytes, static_cast<char>(kGuard));
    short a = 7, b = 7, c = 7;

    int Check()
    {
        return IO_HardwareCheck(model.data(), interfaceType.data(), attach.data(), major.data(), minor.data(), &a,
                                &b, &c);
    }
};

bool GuardsKept(const std::vector<char>& buffer)
{
    for (size_t i = buffer.size() - kGuardBytes; i < buffer.size(); ++i)
        if (static_cast<unsigned char>(buffer[i]) != kGuard)
            return false;
    return true;
}

class HardwareCheckTest : public PageTest {
protected:
    // Reads of the given length from the image data register.
    size_t ImageReads(unsigned length) const
    {
        size_t reads = 0;
        for (const SimCall& call : Calls(SIM_CALL_READ))
            reads += call.size == length;
        return reads;
    }
};

TEST_F(HardwareCheckTest, IdentityStrings)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> keys;
        const char* expected[5];  // model, interface, attach, major, minor
    };
    const Case cases[] = {
        {"an empty store", {}, {"Pre Release", "USB", "---", "1", "0"}},
        {"stored keys",
         {{"ModelName", "VX 210"}, {"Interface Type", "LPT"}, {"Attach", "ADF"}, {"Version Major", "3"},
          {"Version Minor", "12"}},
         {"VX 210", "LPT", "ADF", "3", "12"}},
        {"keys longer than the buffers",
         {{"ModelName", "Norvale Scanner 210 Pro"}, {"Interface Type", "USB2.0"}, {"Version Major", "1234"}},
         {"Norvale Sca", "USB", "---", "123", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileA(g_IniPath);
        for (const auto& key : c.keys)
            WriteKey("GENERAL", key.first, key.second);
        Identity id;
        SimClearLogs();
        EXPECT_EQ(1, id.Check());
        const std::vector<char>* buffers[5] = {&id.model, &id.interfaceType, &id.attach, &id.major, &id.minor};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(std::string(c.expected[i]), std::string(buffers[i]->data())) << i;
            EXPECT_TRUE(GuardsKept(*buffers[i])) << "written past buffer " << i;
        }
        EXPECT_EQ(0, id.a);
        EXPECT_EQ(0, id.b);
        EXPECT_EQ(0, id.c);
        // One read of the status register.
        const std::vector<Bytes> writes = CallData(SIM_CALL_WRITE);
        ASSERT_EQ(1u, writes.size());
        EXPECT_EQ((Bytes{0x01, CHIP_STATUS, 0x00, 0x01}), writes[0]);
    }
}

TEST_F(HardwareCheckTest, TheTestModeReadsUntilAClick)
{
    WriteKey("Test", "QV", 1);
    for (int i = 0; i < 3; ++i)
        PostThreadMessageA(GetCurrentThreadId(), WM_USER + i, 0, 0);
    PostThreadMessageA(GetCurrentThreadId(), WM_LBUTTONDOWN, 0, 0);
    PostThreadMessageA(GetCurrentThreadId(), WM_USER + 9, 0, 0);
    SimClearLogs();
    Identity id;
    EXPECT_EQ(1, id.Check());
    // A read after every other message, none after the click.
    EXPECT_EQ(3u, ImageReads(60000));
    const std::vector<RegisterWrite> singles = SingleWrites();
    ASSERT_GE(singles.size(), 4u);
    EXPECT_EQ((RegisterWrite{CHIP_LIGHT, 3, true}), singles[0]);
    EXPECT_EQ((RegisterWrite{CHIP_COMMAND, CHIP_CMD_READ, true}), singles[1]);
    EXPECT_EQ((RegisterWrite{CHIP_COMMAND, CHIP_CMD_IDLE, true}), singles[singles.size() - 2]);
    EXPECT_EQ((RegisterWrite{CHIP_LIGHT, 0, true}), singles.back());
    // The messages after the click are the thread's again.
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(static_cast<UINT>(WM_USER + 9), msg.message);
}

TEST_F(HardwareCheckTest, TheTestModeLeavesWM_QUITToTheThread)
{
    WriteKey("Test", "QV", 1);
    PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
    PostQuitMessage(7);
    Identity id;
    EXPECT_EQ(1, id.Check());
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
    EXPECT_EQ(7u, msg.wParam);
}

TEST_F(HardwareCheckTest, TheTestModeEndsWhenTheDeviceStopsAnswering)
{
    WriteKey("Test", "QV", 1);
    SimClearLogs();
    SimInjectFault(SIM_FAULT_UNPLUG_AFTER_READ, 3);
    Identity id;
    EXPECT_EQ(1, id.Check());
    // The status read and two lines' reads reach the device; the next
    // line's read header finds it gone, so that read is never made and the
    // test mode ends.
    const std::vector<SimCall> reads = Calls(SIM_CALL_READ);
    ASSERT_EQ(3u, reads.size());
    EXPECT_EQ(1u, reads[0].size);
    for (size_t i = 1; i < reads.size(); ++i) {
        EXPECT_EQ(60000u, reads[i].size) << "read " << i;
        EXPECT_EQ(1, reads[i].result) << "read " << i;
    }
    const std::vector<SimCall> writes = Calls(SIM_CALL_WRITE);
    ASSERT_FALSE(writes.empty());
    EXPECT_GT(writes.back().time, reads.back().time);
    EXPECT_EQ(0, writes.back().result) << "the last write is the read header the unplugged device missed";
}

}  // namespace
