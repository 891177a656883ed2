// Twenty sessions of open, enable, native transfer and close, the device
// library loaded at each open and freed at each close: after the first two
// the process holds no more kernel handles, memory, GDI objects or windows;
// also when the host frees the data source after every session, as a Source
// Manager does.
#include <windows.h>

#include <cstdio>

#include <gtest/gtest.h>

#include "process_resources.h"
#include "session_driver.h"
#include "sim/scansim.h"

namespace {

const int kSessions = 20;
const int kWarmUpSessions = 2;
// The heap commits memory in steps of this size.
const size_t kHeapStep = 64 * 1024;

void Print(const char* when, const ProcessResources& r)
{
    std::printf("%s: %d handles, %lu KB private, %d GDI objects, %d windows\n", when, r.kernelHandles,
                static_cast<unsigned long>(r.privateBytes / 1024), r.gdiObjects, r.windows);
}

class SessionLeakTest : public testing::TestWithParam<bool> {};

TEST_P(SessionLeakTest, TwentySessionsLeaveNothingBehind)
{
    const bool reloadSource = GetParam();
    CSessionDriver scanner(100, 2);
    ASSERT_EQ("", scanner.Problem());

    ProcessResources base = {};
    for (int n = 1; n <= kSessions; ++n) {
        DibImage image;
        ASSERT_TRUE(scanner.Session(&image, reloadSource)) << "session " << n;
        ASSERT_GT(image.height, 0) << "session " << n;
        EXPECT_EQ(nullptr, GetModuleHandleA("VX_310sim.dll")) << "the device library stays loaded";
        // The simulator's transcript of every call is the bench's own, and grows.
        SimClearLogs();
        if (n == kWarmUpSessions) {
            base = MeasureProcess();
            Print("after the warm-up", base);
        }
    }
    const ProcessResources last = MeasureProcess();
    Print("at the end", last);
    EXPECT_EQ(base.kernelHandles, last.kernelHandles);
    EXPECT_EQ(base.gdiObjects, last.gdiObjects);
    EXPECT_EQ(base.windows, last.windows);
    EXPECT_LE(last.privateBytes, base.privateBytes + kHeapStep);
}

INSTANTIATE_TEST_SUITE_P(Hosts, SessionLeakTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "SourceFreedEverySession" : "SourceKeptLoaded");
                         });

// The counters see what they count, or a test of them passing proves nothing.
TEST(ProcessResourcesTest, TheCountersSeeWhatAProcessTakesAndGivesBack)
{
    // The first round also brings in what the system makes for a thread's
    // first objects; the second is counted. A window held throughout keeps
    // the windows the system adds to a thread's first one.
    HWND held = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const ProcessResources before = MeasureProcess();
        HANDLE events[3];
        for (HANDLE& e : events)
            e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        HBRUSH brushes[2] = {CreateSolidBrush(RGB(1, 2, 3)), CreateSolidBrush(RGB(4, 5, 6))};
        HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        void* block = VirtualAlloc(nullptr, 4 * kHeapStep, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        const ProcessResources taken = MeasureProcess();
        VirtualFree(block, 0, MEM_RELEASE);
        DestroyWindow(window);
        for (HBRUSH b : brushes)
            DeleteObject(b);
        for (HANDLE e : events)
            CloseHandle(e);
        const ProcessResources released = MeasureProcess();
        if (round == 1)
            continue;
        EXPECT_EQ(before.kernelHandles + 3, taken.kernelHandles);
        EXPECT_EQ(before.gdiObjects + 2, taken.gdiObjects);
        EXPECT_EQ(before.windows + 1, taken.windows);
        EXPECT_GE(taken.privateBytes, before.privateBytes + 4 * kHeapStep);
        EXPECT_EQ(before.kernelHandles, released.kernelHandles);
        EXPECT_EQ(before.gdiObjects, released.gdiObjects);
        EXPECT_EQ(before.windows, released.windows);
        EXPECT_EQ(before.privateBytes, released.privateBytes);
    }
    DestroyWindow(held);
}

}  // namespace
