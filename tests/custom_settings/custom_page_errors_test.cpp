// The page's ways out and failures: an unreadable paper sensor, a preview
// that jams or finds no paper, the sheet held still while a preview scans,
// a calibration cancelled before a scan, and the scan itself.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "custom_settings_fixture.h"
#include "source/core/data_source_app.h"
#include "source/ui/calibration_res.h"
#include "source/ui/localized_text.h"
#include "tests/support/profile_fixture.h"

namespace {

// Runs the property sheet against a fake scanner library and checks how it ends or recovers. A
// test sets the fake's answers, plants the settings, queues its steps and box answers, and only
// then calls Run, which carries the steps out while the sheet is open. Locals captured by
// reference bring what the steps saw back to the checks after Run. The fake's call log, the
// recorded message boxes and the notices to the host are the evidence, so the log is cleared just
// before an action whose calls are counted.
const int kEnglish = 0;

TEST_F(CustomSettingsTest, AnUnreadablePaperSensorCancelsTheSheet)
{
    OpenOn("fake_a.dll");
    // The other tests use 0 for no paper and 1 for paper; 3 is neither, and stands for a sensor
    // that cannot be read.
    m_Fakes.Set("", "IO_IsPaperOn", 3);
    Plant(Plain());
    CSheetSteps steps;
    WaitForSheet(steps, 0);
    // The page's timer ends the sheet; nothing follows this step.
    steps.Do([] { PostMessageA(FindPropertySheet(), PSM_SETCURSEL, kCustomPageIndex, 0); });
    // No step closes this sheet, so it has to end by itself. The result is the -1 of a cancelled
    // sheet, not the 1000 that a scan gives.
    EXPECT_EQ(std::vector<int>{-1}, Run(steps));
    EXPECT_EQ(std::vector<std::string>{"CLOSEDSREQ"}, m_Notices);
}

TEST_F(CustomSettingsTest, APaperJamInThePreviewKeepsTheOldPreview)
{
    OpenOn("fake_a.dll");
    m_Fakes.Set("", "IO_FeedPage", 0);
    // A recognisable picture is in place before the preview, so that the byte comparison at the
    // end can tell an untouched file from a replaced one.
    const std::vector<uint8_t> old = GreyPicture(90);
    ASSERT_TRUE(WriteBytes(ScanFile("VX_210.bmp"), old));
    Plant(Plain());
    m_Driver.AnswerBoxes({IDOK});
    int jams = -1, ends = -1, pages = -1;
    CSheetSteps steps;
    ShowCustomPage(steps);
    steps.Do([&] {
        m_Fakes.ClearLog();
        PostClick(Page(), kPreviewButton);
    });
    WaitUntil(steps, [this] { return !m_Driver.Boxes().empty(); }, 10000);
    // The wait before this ends as soon as the box is recorded. The pause leaves time for calls
    // made after the box, so that the counts include them.
    steps.Wait(100);
    steps.Do([&] {
        jams = m_Fakes.Count("", "IO_ProcessPaperJam(");
        ends = m_Fakes.Count("", "IO_EndScan()");
        pages = m_Fakes.Count("", "IO_StartScanPage(");
    });
    Close(steps);
    Run(steps);
    EXPECT_EQ(1, pages) << m_Fakes.DescribeLog();
    EXPECT_EQ(1, jams) << m_Fakes.DescribeLog();
    EXPECT_EQ(1, ends) << m_Fakes.DescribeLog();
    // This has to be an ASSERT, because the next line takes the first box by index.
    ASSERT_EQ(1u, m_Driver.Boxes().size());
    const BoxRecord& box = m_Driver.Boxes()[0];
    EXPECT_EQ("Norvl 210", box.caption);
    EXPECT_EQ(TextAbortPaperJam.text[kEnglish], box.text);
    EXPECT_EQ("exclamation", box.icon);
    EXPECT_TRUE(old == FileBytes(ScanFile("VX_210.bmp"))) << "the old preview was replaced";
    EXPECT_FALSE(ProfileFixture::Exists(ScanFile("pvtmp$67.bmp")));
}

TEST_F(CustomSettingsTest, APreviewWithoutPaperAsksForItUntilCancelled)
{
    OpenOn("fake_a.dll");
    m_Fakes.Set("", "IO_IsPaperOn", 0);
    Plant(Plain());
    // The answers are used in order: OK tries again, the sensor still reads 0 and the question
    // returns, then Cancel gives up. That makes exactly two boxes and no scan started.
    m_Driver.AnswerBoxes({IDOK, IDCANCEL});
    int started = -1;
    CSheetSteps steps;
    ShowCustomPage(steps);
    steps.Do([&] {
        m_Fakes.ClearLog();
        PostClick(Page(), kPreviewButton);
    });
    WaitUntil(steps, [this] { return m_Driver.Boxes().size() >= 2; }, 10000);
    steps.Wait(200);
    steps.Do([&] { started = m_Fakes.Count("", "IO_StartScan"); });
    Close(steps);
    Run(steps);
    ASSERT_EQ(2u, m_Driver.Boxes().size());
    for (const BoxRecord& box : m_Driver.Boxes()) {
        EXPECT_EQ(TextInsertItem.text[kEnglish], box.text);
        EXPECT_EQ("", box.caption);
        EXPECT_TRUE(box.hasCancel);
    }
    EXPECT_EQ(0, started) << m_Fakes.DescribeLog();
    EXPECT_FALSE(ProfileFixture::Exists(ScanFile("VX_210.bmp")));
}

// The centre of the sheet's first tab, on the screen.
POINT FirstTab()
{
    HWND tab = reinterpret_cast<HWND>(SendMessageA(FindPropertySheet(), PSM_GETTABCONTROL, 0, 0));
    RECT r = {};
    // The rectangle comes in the tab control's client coordinates, so its centre must be converted
    // before the cursor can be put there.
    SendMessageA(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(tab, &p);
    return p;
}

// A click of the user's hand at a point of the screen.
void ClickOnScreen(POINT p)
{
    // The button events carry no position and act where the cursor is, so it is moved first. Input
    // sent this way is kept from a disabled window by the system, whereas a posted click message
    // would still arrive; a posted click could not show that the sheet is held.
    SetCursorPos(p.x, p.y);
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
}

// While the fake holds the preview's first block, the hand clicks the
// first tab; then the block is let go.
struct CHeldPreview {
    // The object lives in the test's stack frame and is shared with the thread. The test fills in
    // the sheet and the tab before it creates the thread, and reads the two results after waiting
    // for it.
    CFakeDevices* fakes;
    HWND sheet;
    POINT tab;
    bool reached;
    bool sheetEnabled;

    static DWORD WINAPI Run(void* param)
    {
        auto* self = static_cast<CHeldPreview*>(param);
        // Polls in steps of 10 ms, at most 1000 times. The loop can also end because time ran out,
        // so the count is taken once more to set the result.
        for (int waited = 0; waited < 10000 && self->fakes->Count("", "IO_GetImageBlock(") == 0; waited += 10)
            Sleep(10);
        self->reached = self->fakes->Count("", "IO_GetImageBlock(") > 0;
        self->sheetEnabled = IsWindowEnabled(self->sheet) != FALSE;
        ClickOnScreen(self->tab);
        // Long enough for the page's and the sheet's timers to be due.
        Sleep(700);
        // Done even when no block was seen, as a preview reaching its first block later would
        // otherwise stay held.
        self->fakes->Set("", "holdFirstBlock", 0);
        return 0;
    }
};

TEST_F(CustomSettingsTest, ThePreviewHoldsTheWholeSheetStill)
{
    OpenOn("fake_a.dll");
    Plant(Plain());
    m_Fakes.Set("", "holdFirstBlock", 1);
    // Both flags start at the failing value, so a thread that never ran cannot pass for a sheet
    // that was disabled.
    CHeldPreview held = {&m_Fakes, nullptr, {}, false, true};
    HANDLE thread = nullptr;
    int pageAfterPreview = -1, pageAfterClick = -1, autoFeedAfter = -1;
    bool enabledAfter = false;
    std::vector<std::string> log;
    CSheetSteps steps;
    ShowCustomPage(steps);
    steps.Do([&] {
        held.sheet = FindPropertySheet();
        held.tab = FirstTab();
        // The log is cleared before the thread starts, or an earlier image block could end its
        // polling too soon. The thread in turn starts before the preview is asked for, since it
        // must act while the preview is held.
        m_Fakes.ClearLog();
        thread = CreateThread(nullptr, 0, CHeldPreview::Run, &held, 0, nullptr);
        PostClick(Page(), kPreviewButton);
    });
    // Longer than the thread's own limits, about 10000 + 700 ms, so the block is let go before
    // this wait gives up.
    WaitUntil(steps, [this] { return m_Fakes.Count("", "IO_EndScan()") > 0; }, 14000);
    // Gives a click left over from the preview time to take effect, so that it would show in the
    // page index read next.
    steps.Wait(300);
    steps.Do([&] {
        log = m_Fakes.Log();
        pageAfterPreview = CurrentPageIndex(FindPropertySheet());
        enabledAfter = IsWindowEnabled(FindPropertySheet()) != FALSE;
        autoFeedAfter = g_AutoFeed;
        // The same click once the preview is over does reach the tab.
        ClickOnScreen(FirstTab());
    });
    steps.Wait(300);
    steps.Do([&] { pageAfterClick = CurrentPageIndex(FindPropertySheet()); });
    Close(steps);
    Run(steps);
    // The handle stays null if the step never ran. Otherwise the thread must finish before this
    // function returns, because it works on locals of the test.
    if (thread) {
        WaitForSingleObject(thread, 15000);
        CloseHandle(thread);
    }
    // The control for the check on the held sheet: unless the same click changes the page
    // afterwards, an unchanged page during the preview proves nothing.
    EXPECT_EQ(0, pageAfterClick) << "the hand's click does not reach the tab at all";
    ASSERT_TRUE(held.reached) << m_Fakes.DescribeLog();
    EXPECT_FALSE(held.sheetEnabled);
    EXPECT_EQ(kCustomPageIndex, pageAfterPreview) << "the click during the preview changed the page";
    EXPECT_TRUE(enabledAfter);
    EXPECT_EQ(1, autoFeedAfter);
    // No sensor reading and no nudge while the page was scanning.
    bool scanning = false;
    std::vector<std::string> meanwhile;
    // Only lines between a page's start and its end count. For start, IO_IsPaperOn, end,
    // IO_IsPaperOn, the first reading is collected and the second is not.
    for (const std::string& line : log) {
        if (line.find("IO_StartScanPage(") != std::string::npos)
            scanning = true;
        else if (line.find("IO_EndScanPage()") != std::string::npos)
            scanning = false;
        else if (scanning && (line.find("IO_IsPaperOn") != std::string::npos ||
                              line.find("IO_FeedOn") != std::string::npos))
            meanwhile.push_back(line);
    }
    EXPECT_TRUE(meanwhile.empty()) << ::testing::PrintToString(meanwhile);
    EXPECT_TRUE(ProfileFixture::Exists(ScanFile("VX_210.bmp"))) << "the preview did not complete";
}

TEST_F(CustomSettingsTest, ACancelledCalibrationBeforeAScanRestartsTheSensorPolling)
{
    OpenOn("fake_a.dll");
    m_Fakes.Set("", "IO_IsCalibrationNeeded", 1);
    Plant(Plain());
    int autoFeedDuring = -1, autoFeedAfter = -1, shown = 0;
    // Set up before Run, because the dialog opens while the sheet is running. The auto feed flag
    // is read before the cancel is posted, while the dialog is still up.
    m_Driver.OnDialogWith(IDC_CALIBRATE, [&](HWND dialog) {
        ++shown;
        autoFeedDuring = g_AutoFeed;
        PostClick(dialog, IDCANCEL);
    });
    std::string statusAfter;
    bool stillOpen = false;
    CSheetSteps steps;
    ShowCustomPage(steps);
    // The status must first show 1, so that the later change to 0 can only come from a reading
    // made after the calibration was cancelled.
    WaitUntil(steps, [] { return Text(kStatusText) == "  Paper sensor=1"; }, 3000);
    steps.Do([] { PostClick(Page(), kScanButton); });
    WaitUntil(steps, [&shown] { return shown > 0; }, 10000);
    steps.Wait(200);
    steps.Do([&] {
        autoFeedAfter = g_AutoFeed;
        m_Fakes.Set("", "IO_IsPaperOn", 0);
    });
    // Only the page's timer writes the status line.
    WaitUntil(steps, [] { return Text(kStatusText) == "  Paper sensor=0"; }, 3000);
    steps.Do([&] {
        statusAfter = Text(kStatusText);
        stillOpen = CurrentPageIndex(FindPropertySheet()) == kCustomPageIndex;
    });
    Close(steps);
    EXPECT_EQ(std::vector<int>{-1}, Run(steps));
    EXPECT_EQ(1, shown);
    EXPECT_EQ(0, autoFeedDuring);
    EXPECT_EQ(1, autoFeedAfter);
    EXPECT_EQ("  Paper sensor=0", statusAfter);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(m_Driver.Boxes().empty()) << m_Driver.Describe();
}

TEST_F(CustomSettingsTest, ScanWithPaperEndsTheSheetForTheTransfer)
{
    OpenOn("fake_a.dll");
    ScanSettings s = Plain();
    s.res = 150;
    Plant(s);
    CSheetSteps steps;
    ShowCustomPage(steps);
    // No closing step follows: the scan button itself must end the sheet, with 1000 and the notice
    // that a transfer is ready.
    steps.Do([] { PostClick(Page(), kScanButton); });
    EXPECT_EQ(std::vector<int>{1000}, Run(steps));
    EXPECT_EQ(std::vector<std::string>{"XFERREADY"}, m_Notices);
    EXPECT_EQ("150", ProfileFixture::Read("Untitle_SET", "resolution"));
    EXPECT_TRUE(m_Driver.Boxes().empty()) << m_Driver.Describe();
}

}  // namespace
