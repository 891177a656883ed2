// MSG_ENABLEDS: the settings sheet and its results, the start of the scan
// session and its failures, the page size, the transfer count, the host
// cases, and the notice that is the only message left for the host.
#include <windows.h>

#include <string>
#include <vector>

#include "open_source_fixture.h"
#include "source/core/settings_sheet.h"
#include "source/ui/localized_text.h"
#include "tests/support/dialog_driver.h"

namespace {

class EnableTest : public OpenSourceTest {
protected:
    void TearDown() override
    {
        // The runner outlives the test object, so a scripted sheet left in place would also answer
        // for later tests.
        SetSettingsSheetRunner(nullptr);
        OpenSourceTest::TearDown();
    }

    // Posted messages of the host windows, as "KEYUP", "CHAR" and so on,
    // with parameters that are not 0 spelled out.
    std::vector<std::string> Notices()
    {
        // Queue() removes what it returns, so each call tells only what was posted since the last
        // one, and a second call in a row finds nothing new.
        std::vector<std::string> out;
        for (const MSG& m : Queue()) {
            std::string name = m.message == WM_KEYUP   ? "KEYUP"
                               : m.message == WM_CHAR  ? "CHAR"
                               : m.message == WM_KEYDOWN ? "KEYDOWN"
                               : m.message == WM_QUIT  ? "QUIT"
                                                       : "message " + std::to_string(m.message);
            // WM_QUIT belongs to the thread and carries no window, so it isn't counted as sent
            // elsewhere.
            if (m.hwnd != m_hWindow && m.message != WM_QUIT)
                name += " to another window";
            // A notice equal to plain "KEYUP" therefore also proves that both parameters were 0
            // and the host window was the target; with a wParam of 5 it would read "KEYUP 5,0".
            if (m.wParam || m.lParam)
                name += " " + std::to_string(m.wParam) + "," + std::to_string(m.lParam);
            out.push_back(name);
        }
        return out;
    }
};

// A failed start is not an error of MSG_ENABLEDS: the call succeeds, the source stands in state 5,
// the user sees one box, and the host gets the "CHAR" notice instead of "KEYUP".
TEST_F(EnableTest, FailedStartsShowTheirMessageAndAskToClose)
{
    const struct {
        const char* function;
        int result;
        const char* text;
    } cases[] = {
        {"IO_StartScan", 0, TextAbortNoScanner.text[0]},
        {"IO_StartScan", -1, "Scanning is aborted due to I/O port busy!"},
        {"IO_StartScan", -2, TextAbortNoScanner.text[0]},
        {"IO_GetPageDimension", 0, TextAbortNoScanner.text[0]},
    };
    CDialogDriver boxes(m_Boxes);
    boxes.AnswerBoxes({IDOK, IDOK, IDOK, IDOK});
    for (const auto& c : cases) {
        // Both functions are set to succeed first, so that only the case's own function fails and
        // nothing is left over from the case before.
        m_Fakes.Set("", "IO_StartScan", 1);
        m_Fakes.Set("", "IO_GetPageDimension", 1);
        m_Fakes.Set("", c.function, c.result);
        const size_t seen = boxes.Boxes().size();

        EXPECT_EQ(TWRC_SUCCESS, Enable(FALSE)) << c.function << " " << c.result;

        EXPECT_EQ(5, theApp.m_TwainState);
        EXPECT_EQ(std::vector<std::string>{"CHAR"}, Notices()) << c.function << " " << c.result;
        ASSERT_EQ(seen + 1, boxes.Boxes().size());
        EXPECT_EQ(c.text, boxes.Boxes().back().text);
        EXPECT_EQ("exclamation", boxes.Boxes().back().icon);
        EXPECT_FALSE(boxes.Boxes().back().hasCancel);

        // The host closes: back to 4, the session ended in the library.
        TW_USERINTERFACE ui = {FALSE, FALSE, m_hWindow};
        EXPECT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui));
        EXPECT_EQ(4, theApp.m_TwainState);
    }
    EXPECT_EQ(4, Calls("IO_StartScan("));
    // The session is ended once for each case, also where IO_StartScan itself had failed.
    EXPECT_EQ(4, Calls("IO_EndScan("));
    EXPECT_EQ(0, boxes.UnexpectedCount()) << boxes.Describe();
}

TEST_F(EnableTest, WithoutALibraryTheScannerIsNotReady)
{
    // The library goes away after the source was opened with it, so the failure comes up only at
    // the enable.
    FreeDeviceLibrary();
    m_Boxes.Expect(nullptr, IDOK);
    EXPECT_EQ(TWRC_SUCCESS, Enable(FALSE));
    EXPECT_EQ(5, theApp.m_TwainState);
    EXPECT_EQ(std::vector<std::string>{"CHAR"}, Notices());
    ASSERT_EQ(1u, m_Boxes.Seen().size());
    EXPECT_EQ(TextAbortNoScanner.text[0], m_Boxes.Seen()[0].text);
}

TEST_F(EnableTest, WithoutUiTheTransferIsReadyAtOnce)
{
    // A feeder gives a count of -1 and no feeder gives 1, except for the host "pagemanager", which
    // gets -1 without one. The device's size counts only if both sides are given: 1234 by 0 falls
    // back to the frame, 8.5 by 11 inches, which is 850 by 1100 pixels at 100 dpi.
    const struct {
        const char* host;
        int feeder;
        int deviceWidth, deviceHeight;  // 0: the frame's size
        int16_t count;
        int32_t width, height;
    } cases[] = {
        {"Scan Test Host", 1, 0, 0, -1, 850, 1100},
        {"Scan Test Host", 0, 0, 0, 1, 850, 1100},
        {"pagemanager", 0, 0, 0, -1, 850, 1100},
        {"Scan Test Host", 1, 1234, 567, -1, 1234, 567},
        {"Scan Test Host", 1, 1234, 0, -1, 850, 1100},
    };
    for (const auto& c : cases) {
        SetHostName(c.host);
        m_Fakes.Set("", "IO_IsCapableOf(1001)", c.feeder);
        m_Fakes.Set("", "width", c.deviceWidth);
        m_Fakes.Set("", "height", c.deviceHeight);
        theApp.m_ScanSettings.res = 100;
        // 3 is none of the expected counts, so a count the enable leaves alone would show.
        g_XferCount = 3;
        g_PendingXfers = 3;
        m_Fakes.ClearLog();
        // Enable() keeps its structure to itself; this test needs its own to read ModalUI back.
        TW_USERINTERFACE ui = {FALSE, FALSE, m_hWindow};

        ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui)) << c.host;

        EXPECT_EQ(TRUE, ui.ModalUI);
        EXPECT_EQ(6, theApp.m_TwainState);
        EXPECT_EQ(m_hWindow, theApp.m_hParent);
        EXPECT_EQ(c.count, g_XferCount) << c.host << " feeder " << c.feeder;
        EXPECT_EQ(c.count, g_PendingXfers);
        // The post of DS_Entry was drained: only the notice is left.
        EXPECT_EQ(std::vector<std::string>{"KEYUP"}, Notices());
        TW_IMAGEINFO info = {};
        ASSERT_EQ(TWRC_SUCCESS, Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info));
        EXPECT_EQ(c.width, info.ImageWidth);
        EXPECT_EQ(c.height, info.ImageLength);
        EXPECT_EQ(1, Calls("IO_StartScan("));
        EXPECT_EQ(1, Calls("IO_GetPageDimension("));
        // Enabling starts the session but not a page.
        EXPECT_EQ(0, Calls("IO_StartScanPage("));
        // Each case has to start from state 4, and no MSG_DISABLEDS is sent here to bring it back.
        theApp.m_TwainState = 4;
    }
}

// ScriptedSheet is a plain function and can't capture anything, so its script and its record are
// kept in globals that the test fills and clears for each case.
std::vector<int> g_SheetAnswers;
std::vector<std::pair<int, std::string>> g_SheetRuns;  // page and caption of every run
HWND g_SheetParent = nullptr;

int ScriptedSheet(HWND parent, const char* caption, int startPage)
{
    g_SheetParent = parent;
    g_SheetRuns.emplace_back(startPage, caption);
    // Once the script has run out the answer is -1, which ends the sheet, so an extra run shows up
    // as an extra page in the record instead of looping on.
    const int answer = g_SheetAnswers.empty() ? -1 : g_SheetAnswers.front();
    if (!g_SheetAnswers.empty())
        g_SheetAnswers.erase(g_SheetAnswers.begin());
    return answer;
}

// A result can scan, close the sheet or open it again on page 3. With {1213, 1210, -1} the sheet
// runs on pages 0, 3 and 3 and then closes without a scan; with {1218, 1005} it runs on 0 and 3
// and then scans.
TEST_F(EnableTest, SheetResultsAndTheLanguagePage)
{
    const struct {
        std::vector<int> answers;
        std::vector<int> pages;
        bool scans;
    } cases[] = {
        {{1000}, {0}, true},
        {{1003}, {0}, true},
        {{-1}, {0}, false},
        {{499}, {0}, false},
        {{1213, 1210, -1}, {0, 3, 3}, false},
        {{1218, 1005}, {0, 3}, true},
    };
    SetSettingsSheetRunner(ScriptedSheet);
    for (const auto& c : cases) {
        g_SheetAnswers = c.answers;
        g_SheetRuns.clear();
        theApp.m_TwainState = 4;
        m_Fakes.ClearLog();

        ASSERT_EQ(TWRC_SUCCESS, Enable(TRUE));

        std::vector<int> pages;
        for (const auto& run : g_SheetRuns) {
            pages.push_back(run.first);
            EXPECT_EQ(kModelId, run.second);
        }
        EXPECT_EQ(c.pages, pages);
        EXPECT_EQ(m_hWindow, g_SheetParent);
        EXPECT_EQ(c.scans ? 6 : 5, theApp.m_TwainState);
        EXPECT_EQ(std::vector<std::string>{c.scans ? "KEYUP" : "CHAR"}, Notices());
        // The library's scan session starts also after a cancel.
        EXPECT_EQ(1, Calls("IO_StartScan("));
        EXPECT_EQ(c.scans ? 1 : 0, Calls("IO_GetPageDimension("));
    }
    EXPECT_TRUE(m_Boxes.Seen().empty()) << m_Boxes.Describe();
}

// The parent window's class decides. Case doesn't matter but the whole name has to match, so
// "VendixPro" stays in color.
TEST_F(EnableTest, HostWindowClassesThatWantBlackAndWhite)
{
    const std::pair<const char*, int16_t> cases[] = {
        {"Vendix", SCANMODE_BW},       {"vendix", SCANMODE_BW},        {"ServerW32Class", SCANMODE_BW},
        {"SERVERW32CLASS", SCANMODE_BW}, {"VendixPro", SCANMODE_COLOR}, {"TransferTestHost", SCANMODE_COLOR},
    };
    for (const auto& c : cases) {
        // Set again each time, because a matching class before it has left the mode at black and
        // white.
        theApp.m_ScanSettings.scanMode = SCANMODE_COLOR;
        theApp.m_TwainState = 4;
        ASSERT_EQ(TWRC_SUCCESS, Enable(FALSE, MakeWindow(c.first)));
        EXPECT_EQ(c.second, theApp.m_ScanSettings.scanMode) << c.first;
        Queue();
    }
}

// The enable drops the stray WM_APP but must not swallow WM_QUIT, or the host's message loop would
// never learn that it should end. The exit code 7 has to survive as well.
TEST_F(EnableTest, TheDrainLeavesAQuitRequestForItsLoop)
{
    PostMessageA(m_hWindow, WM_APP, 0, 0);
    PostQuitMessage(7);
    ASSERT_EQ(TWRC_SUCCESS, Enable(FALSE));
    const std::vector<MSG> left = Queue();
    ASSERT_EQ(2u, left.size());
    EXPECT_EQ(static_cast<UINT>(WM_KEYUP), left[0].message);
    EXPECT_EQ(static_cast<UINT>(WM_QUIT), left[1].message);
    EXPECT_EQ(7u, left[1].wParam);
}

}  // namespace
