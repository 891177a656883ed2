// The property sheet as a TWAIN application meets it: MSG_ENABLEDS with the
// user interface shown, on the simulated scanner (a fake library where the
// scanner's answers must be chosen), driven by the mouse and the keyboard.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "sheet_fixture.h"
#include "source/core/presets.h"
#include "source/ui/calibration_res.h"
#include "source/ui/localized_text.h"
#include "source/ui/sheet_res.h"
#include "tests/support/window_capture.h"

namespace {

// The whole text of the box that Enter on page 2 brings up; KeysOnEachPage compares it exactly.
const char kCodingError[] = "coding error #1999081101";

// The picture of preset n (1 to 5) and of language index i.
const int kPresetPicture[] = {0, IDC_PRESET_FAX, IDC_PRESET_EMAIL, IDC_PRESET_OCR, IDC_PRESET_PHOTO,
                              IDC_PRESET_MAGAZINE};
// HoverFramesAndTheirRepaint passes the length of this table as a plain 9, so a new picture here
// needs that number raised too.
const int kLanguagePicture[] = {IDC_LANG_ENGLISH, IDC_LANG_FRENCH, IDC_LANG_SPANISH,
                                IDC_LANG_ITALIAN, IDC_LANG_GERMAN, IDC_LANG_CHINESE_TRADITIONAL,
                                IDC_LANG_CHINESE_SIMPLIFIED, IDC_LANG_JAPANESE, IDC_LANG_DUTCH};

// These helpers queue steps for later, except PageText, which reads at once and so belongs inside
// a step.
class SheetSessionTest : public SheetFixture {
protected:
    // Steps that select page index on the open sheet and wait for it.
    void ShowPage(CSheetSteps& steps, int index)
    {
        // The request is posted and the next step polls for the page index, so the steps that
        // follow find the new page in place.
        steps.Do([index] { PostMessageA(FindPropertySheet(), PSM_SETCURSEL, static_cast<WPARAM>(index), 0); });
        WaitForSheet(steps, index);
    }
    void Mouse(CSheetSteps& steps, int control, UINT message)
    {
        // The current page is looked up when the step runs. The pause afterwards leaves time for
        // the mouse message to be handled before the next step reads the page.
        steps.Do([control, message] { PostMouseAtControl(CurrentPage(FindPropertySheet()), control, message); });
        steps.Wait(60);
    }
    std::string PageText(int id) { return ItemText(CurrentPage(FindPropertySheet()), id); }
};

TEST_F(SheetSessionTest, AClickOnAPresetScansWithIt)
{
    CSimPaper paper;
    ASSERT_TRUE(paper.Loaded());
    OpenOnSimulator();
    for (int n = 1; n <= kPresetCount; ++n) {
        // Each round goes through MSG_ENABLEDS again, which needs state 4.
        theApp.m_TwainState = 4;
        const std::string profile = ProfileFixture::Contents();
        CSheetSteps steps;
        WaitForSheet(steps, 0);
        // The pictures let the mouse through to the page.
        HWND target = nullptr, page = nullptr;
        steps.Do([&] {
            page = CurrentPage(FindPropertySheet());
            // Asks which window lies under the picture's position; it has to be the page itself,
            // or the page would never receive the click.
            target = WindowAtControl(page, kPresetPicture[n]);
        });
        // This click closes the sheet, so it must be the last step.
        steps.Do([n] { PostMouseAtControl(CurrentPage(FindPropertySheet()), kPresetPicture[n], WM_LBUTTONDOWN); });

        // The sheet reports preset n as 1000 + n, so preset 3 gives 1003. A single entry also
        // proves that no second sheet was opened.
        EXPECT_EQ(std::vector<int>{1000 + n}, EnableWithSheet(steps));
        EXPECT_EQ(page, target) << "preset " << n;
        EXPECT_EQ(std::vector<std::string>{"XFERREADY"}, Notices()) << "preset " << n;
        EXPECT_EQ(6, theApp.m_TwainState);
        ScanSettings expected;
        // Bytes that ApplyPreset leaves unwritten keep 0x5A and would show as a difference, unless
        // the live settings held that value too. The comparison covers the whole structure,
        // padding included.
        memset(&expected, 0x5A, sizeof(expected));
        ApplyPreset(&expected, n);
        EXPECT_EQ(0, memcmp(&expected, &theApp.m_ScanSettings, sizeof(expected))) << "preset " << n;
        // The profile's current settings stay as they were.
        EXPECT_EQ(profile, ProfileFixture::Contents());
        TW_PENDINGXFERS pending = {};
        // State 6 cannot be disabled directly: MSG_RESET drops the pending transfer and leads to
        // state 5, and MSG_DISABLEDS then leads to 4.
        Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
        DisableSource();
    }
}

TEST_F(SheetSessionTest, KeysOnEachPage)
{
    OpenOnSimulator();
    // Each row gives a page, a key and the outcome. Enter takes preset 1 on page 0 (1001) and the
    // custom settings on page 1 (1000), while Escape gives -1 on all four pages. A transfer leaves
    // state 6; a closed sheet without one leaves state 5.
    const struct {
        int page;
        UINT key;
        std::vector<int> results;
        std::vector<std::string> notices;
        int state;
        bool codingError;
    } cases[] = {
        {0, VK_RETURN, {1001}, {"XFERREADY"}, 6, false},
        {0, VK_ESCAPE, {-1}, {"CLOSEDSREQ"}, 5, false},
        {1, VK_RETURN, {1000}, {"XFERREADY"}, 6, false},
        {1, VK_ESCAPE, {-1}, {"CLOSEDSREQ"}, 5, false},
        {2, VK_ESCAPE, {-1}, {"CLOSEDSREQ"}, 5, false},
        {2, VK_RETURN, {0}, {"CLOSEDSREQ"}, 5, true},
        {3, VK_ESCAPE, {-1}, {"CLOSEDSREQ"}, 5, false},
    };
    for (const auto& c : cases) {
        theApp.m_TwainState = 4;
        // The driver's list of boxes grows over the whole test, so each row compares against the
        // count it started with.
        const size_t boxes = m_Driver.Boxes().size();
        // The answer has to be queued before the sheet runs, because the box appears inside the
        // modal loop, where the test body cannot act.
        if (c.codingError)
            m_Driver.AnswerBoxes({IDOK});
        CSheetSteps steps;
        WaitForSheet(steps, 0);
        if (c.page)
            ShowPage(steps, c.page);
        Key(steps, c.key);

        EXPECT_EQ(c.results, EnableWithSheet(steps)) << "page " << c.page << " key " << c.key;
        EXPECT_EQ(c.notices, Notices());
        EXPECT_EQ(c.state, theApp.m_TwainState);
        // Stops the test on a wrong count, since back() below needs an entry to read.
        ASSERT_EQ(boxes + (c.codingError ? 1 : 0), m_Driver.Boxes().size());
        if (c.codingError) {
            EXPECT_EQ(kCodingError, m_Driver.Boxes().back().text);
            EXPECT_FALSE(m_Driver.Boxes().back().hasCancel);
        }
        TW_PENDINGXFERS pending = {};
        // Sent after every row, also where no transfer is pending; the result is ignored for that
        // reason.
        Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
        DisableSource();
    }
}

TEST_F(SheetSessionTest, OkOnTheCustomPageSavesTheSettings)
{
    OpenOnSimulator();
    theApp.m_TwainState = 4;
    // A distinctive resolution set before the sheet opens. Finding 321 in the profile afterwards
    // shows that Enter wrote the live settings there.
    theApp.m_ScanSettings.res = 321;
    CSheetSteps steps;
    WaitForSheet(steps, 0);
    ShowPage(steps, 1);
    Key(steps, VK_RETURN);
    EXPECT_EQ(std::vector<int>{1000}, EnableWithSheet(steps));
    EXPECT_EQ("321", ProfileFixture::Read("Untitle_SET", "resolution"));
}

TEST_F(SheetSessionTest, TheCalibrateCommandRunsTheCalibrationDialog)
{
    OpenOnSimulator();
    theApp.m_TwainState = 4;
    int shown = 0;
    // Counts each calibration dialog and cancels it at once, so the sheet gets control back
    // without a calibration having been started here.
    m_Driver.OnDialogWith(IDC_CALIBRATE, [&shown](HWND dialog) {
        ++shown;
        PostClick(dialog, IDCANCEL);
    });
    CSheetSteps steps;
    WaitForSheet(steps, 0);
    // Posted, not sent: the command opens a modal dialog, and a sent message would keep this step
    // from returning until that dialog had closed.
    steps.Do([] { PostMessageA(FindPropertySheet(), WM_COMMAND, IDC_SHEET_CALIBRATE, 0); });
    // Leaves time for the dialog to open and be cancelled. Without it the next wait could be met
    // by the sheet before the command had been handled.
    steps.Wait(400);
    // The sheet is still open after the dialog.
    WaitForSheet(steps, 0);
    Key(steps, VK_ESCAPE);
    EXPECT_EQ(std::vector<int>{-1}, EnableWithSheet(steps));
    EXPECT_EQ(1, shown);
}

TEST_F(SheetSessionTest, TheLanguagePageChoosesOnlyByAClick)
{
    OpenOnSimulator();
    theApp.m_TwainState = 4;
    // Kept to show that neither Enter nor a click beside the pictures writes to the profile.
    const std::string profile = ProfileFixture::Contents();
    std::string stillOpen, clickOutside;
    std::vector<std::string> germanTitles;
    // No page has index -1, so a step that did not run cannot pass for page 3.
    int reopenedOn = -1;
    CSheetSteps steps;
    WaitForSheet(steps, 0);
    ShowPage(steps, 3);
    // Enter with nothing chosen, and a click beside the pictures: nothing.
    Key(steps, VK_RETURN);
    steps.Wait(150);
    steps.Do([&] {
        HWND page = CurrentPage(FindPropertySheet());
        RECT frame = ControlRect(page, IDC_LANG_ENGLISH);
        // A point 20 pixels to the right of the English picture and 5 below its top, posted
        // straight to the page in the page's own coordinates.
        PostMessageA(page, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(frame.right + 20, frame.top + 5));
    });
    steps.Wait(150);
    // The state is noted while the steps run, because after EnableWithSheet the sheet is closed
    // and the German click has changed the profile.
    steps.Do([&] {
        stillOpen = FindPropertySheet() ? "open" : "closed";
        clickOutside = ProfileFixture::Contents() == profile ? "unchanged" : "written";
    });
    // The click ends the first sheet, and a second opens within the same MSG_ENABLEDS. Both are on
    // page 3, so the page index alone cannot tell them apart; the pause inside Mouse gives the
    // first one time to go.
    Mouse(steps, IDC_LANG_GERMAN, WM_LBUTTONDOWN);
    // The second sheet, in German, on the language page.
    WaitForSheet(steps, 3);
    steps.Do([&] {
        HWND sheet = FindPropertySheet();
        reopenedOn = CurrentPageIndex(sheet);
        for (int i = 0; i < 4; ++i)
            germanTitles.push_back(TabTitle(sheet, i));
    });
    Key(steps, VK_ESCAPE);

    // One result for each sheet: the chosen language from the first, and -1 for Escape on the
    // second.
    EXPECT_EQ((std::vector<int>{LangGerman, -1}), EnableWithSheet(steps));
    EXPECT_EQ("open", stillOpen);
    EXPECT_EQ("unchanged", clickOutside);
    EXPECT_EQ(std::to_string(LangGerman), ProfileFixture::Read("MAIN", "Language"));
    EXPECT_EQ(3, reopenedOn);
    const int de = LangGerman - kFirstLanguage;
    EXPECT_EQ((std::vector<std::string>{TextPredefinedSetting.text[de], TextCustomSettings.text[de],
                                        TextInformation.text[de], TextLanguage.text[de]}),
              germanTitles);
    // Although two sheets were shown, the application gets a single notice, after the last one.
    EXPECT_EQ(std::vector<std::string>{"CLOSEDSREQ"}, Notices());
    EXPECT_EQ(5, theApp.m_TwainState);
}

TEST_F(SheetSessionTest, APaperIsNudgedInOncePerInsertion)
{
    CSimPaper paper;
    ASSERT_TRUE(paper.Loaded());
    OpenOnSimulator();
    // Stops the simulator from supplying a sheet by itself when the feeder is empty, which would
    // count as an insertion the test did not make.
    paper.KeepFeederEmpty();
    // The counts are running totals since the log was cleared: with automatic feeding on they go
    // 0, 1, 2, one more for each insertion while the sheet is open. With it off they stay at 0.
    const struct {
        int autoFeed;
        int atOpen, afterInsert, afterSecond;
    } cases[] = {
        {1, 0, 1, 2},
        {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        g_AutoFeed = c.autoFeed;
        theApp.m_TwainState = 4;
        // This paper lies in the feeder before the sheet opens and must not be nudged. Clearing
        // the log after placing it makes the count start from zero.
        paper.Insert();
        paper.ClearLog();
        // Starting at -1 keeps a step that never ran apart from a true count of 0.
        int atOpen = -1, afterInsert = -1, afterSecond = -1;
        CSheetSteps steps;
        WaitForSheet(steps, 0);
        steps.Wait(700);
        steps.Do([&] {
            atOpen = paper.Nudges();
            paper.Remove();
        });
        // The sheet has to notice the empty feeder before paper returns, or the removal and the
        // new insertion could pass unseen between two of its checks.
        steps.Wait(500);
        steps.Do([&] { paper.Insert(); });
        // However long the sheet stays, one nudge for the insertion.
        steps.Wait(1000);
        steps.Do([&] {
            afterInsert = paper.Nudges();
            paper.Remove();
        });
        // The same pause as before the first insertion; the log is not cleared, so the next count
        // includes the earlier nudge.
        steps.Wait(500);
        steps.Do([&] { paper.Insert(); });
        steps.Wait(600);
        steps.Do([&] { afterSecond = paper.Nudges(); });
        Key(steps, VK_ESCAPE);

        EnableWithSheet(steps);
        EXPECT_EQ(c.atOpen, atOpen) << "auto feed " << c.autoFeed;
        EXPECT_EQ(c.afterInsert, afterInsert) << "auto feed " << c.autoFeed;
        EXPECT_EQ(c.afterSecond, afterSecond) << "auto feed " << c.autoFeed;
        Notices();
        DisableSource();
    }
    // The setting is a global that outlives this test, so feeding is switched on again for those
    // that follow.
    g_AutoFeed = 1;
}

// The frames' pen line: the middle of the 3-pixel pen on the left edge of
// the rectangle inflated by 4.
uint32_t FrameColour(const CPixels& pixels, const RECT& picture)
{
    // For a picture with left 20, top 10 and bottom 80 this reads the pixel at (16, 45), halfway
    // down the left side, well away from the corners.
    return pixels.At(picture.left - 4, (picture.top + picture.bottom) / 2);
}

TEST_F(SheetSessionTest, HoverFramesAndTheirRepaint)
{
    OpenOnSimulator();
    theApp.m_TwainState = 4;
    const uint32_t white = 0xFFFFFF, red = 0xFF0000;
    // The first row starts at kPresetPicture + 1 to skip the unused entry 0, so its index 3 is
    // preset 4, the photo, and index 2 is preset 3. The second row starts at index 0 without an
    // offset.
    const struct {
        int page;
        const int* pictures;
        int count;
        int first, second;  // indexes hovered in turn
        int text;           // a text that follows the cursor, or 0
    } cases[] = {
        {0, kPresetPicture + 1, kPresetCount, 3, 2, IDC_PRESET_DESCRIPTION},
        {3, kLanguagePicture, 9, 0, 4, 0},
    };
    std::vector<std::string> failures;
    CSheetSteps steps;
    WaitForSheet(steps, 0);
    for (const auto& c : cases) {
        if (c.page)
            ShowPage(steps, c.page);
        // Holds three shots: the first hover, the second hover and the state after a full repaint.
        // The steps run after this loop has ended, so they share ownership of the vector through
        // their copies of the pointer.
        auto pixels = std::make_shared<std::vector<CPixels>>(3);
        Mouse(steps, c.pictures[c.first], WM_MOUSEMOVE);
        steps.Do([=] { ReadWindowPixels(CurrentPage(FindPropertySheet()), true, (*pixels)[0]); });
        Mouse(steps, c.pictures[c.second], WM_MOUSEMOVE);
        steps.Do([=] { ReadWindowPixels(CurrentPage(FindPropertySheet()), true, (*pixels)[1]); });
        steps.Do([] {
            HWND page = CurrentPage(FindPropertySheet());
            // Erases and redraws the page without a new mouse move. The frames are expected to be
            // gone afterwards, even the one around the picture hovered last.
            RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        });
        steps.Wait(60);
        steps.Do([=, &failures] {
            HWND page = CurrentPage(FindPropertySheet());
            ReadWindowPixels(page, true, (*pixels)[2]);
            const CPixels& before = (*pixels)[0];
            const CPixels& after = (*pixels)[1];
            const CPixels& repainted = (*pixels)[2];
            // The shots are compared pixel by pixel, so an empty one or a changed width ends the
            // check here.
            if (before.rgb.empty() || before.width != after.width || after.width != repainted.width) {
                failures.push_back("page " + std::to_string(c.page) + " could not be read");
                return;
            }
            std::vector<RECT> rects;
            for (int i = 0; i < c.count; ++i)
                rects.push_back(ControlRect(page, c.pictures[i]));
            // Just one frame is red at a time: that of the first picture before the move, that of
            // the second after it. A frame that lingered on the first picture would fail the
            // second comparison.
            for (int i = 0; i < c.count; ++i) {
                const std::string where = "page " + std::to_string(c.page) + " picture " + std::to_string(i);
                if (FrameColour(before, rects[i]) != (i == c.first ? red : white))
                    failures.push_back(where + " before the move");
                if (FrameColour(after, rects[i]) != (i == c.second ? red : white))
                    failures.push_back(where + " after the move");
                if (FrameColour(repainted, rects[i]) != white)
                    failures.push_back(where + " after the repaint");
            }
            // Nothing but the two frames changed (and the description).
            const RECT text = c.text ? ControlRect(page, c.text) : RECT{0, 0, 0, 0};
            for (int y = 0; y < before.height; ++y) {
                for (int x = 0; x < before.width; ++x) {
                    if (before.At(x, y) == after.At(x, y))
                        continue;
                    bool inFrame = false;
                    for (int i : {c.first, c.second}) {
                        const RECT& r = rects[static_cast<size_t>(i)];
                        // A change is allowed in a band 6 pixels wide around either picture, but
                        // not on the picture itself. With left at 20, x from 14 to 19 lies in the
                        // band, and x = 20 within the picture's height does not.
                        inFrame |= x >= r.left - 6 && x < r.right + 6 && y >= r.top - 6 && y < r.bottom + 6 &&
                                   !(x >= r.left && x < r.right && y >= r.top && y < r.bottom);
                    }
                    // Without a description the rectangle is all zeros and contains no point, so
                    // this adds nothing for the language page.
                    inFrame |= x >= text.left && x < text.right && y >= text.top && y < text.bottom;
                    if (!inFrame) {
                        failures.push_back("page " + std::to_string(c.page) + " changed at " + std::to_string(x) +
                                           "," + std::to_string(y));
                        // The first stray pixel is enough; going on would fill the report with one
                        // entry for each changed pixel.
                        return;
                    }
                }
            }
        });
    }
    Key(steps, VK_ESCAPE);
    EnableWithSheet(steps);
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

TEST_F(SheetSessionTest, TheSheetHasNoButtonRow)
{
    OpenOnSimulator();
    theApp.m_TwainState = 4;
    RECT sheetRect = {}, applyRect = {};
    // Starts as true so that the test fails if the step never ran.
    bool anyButtonVisible = true;
    CSheetSteps steps;
    WaitForSheet(steps, 0);
    steps.Do([&] {
        HWND sheet = FindPropertySheet();
        GetWindowRect(sheet, &sheetRect);
        GetWindowRect(GetDlgItem(sheet, kSheetApplyButton), &applyRect);
        // The buttons are looked up by id and tested for visibility.
        anyButtonVisible = IsWindowVisible(GetDlgItem(sheet, IDOK)) || IsWindowVisible(GetDlgItem(sheet, IDCANCEL)) ||
                           IsWindowVisible(GetDlgItem(sheet, kSheetApplyButton));
    });
    Key(steps, VK_ESCAPE);
    EnableWithSheet(steps);
    EXPECT_FALSE(anyButtonVisible);
    // The sheet's lower edge lies exactly at the top of the hidden Apply button, so the button row
    // takes up no space.
    EXPECT_EQ(applyRect.top, sheetRect.bottom);
    // Centred over the host window.
    RECT host;
    GetWindowRect(m_hHost, &host);
    // Halving whole pixels can shift a centre by one, hence the tolerance. The host is created at
    // x = 450 with a width of 400, so its centre is 650 and the sheet's may be from 649 to 651.
    EXPECT_NEAR((host.left + host.right) / 2, (sheetRect.left + sheetRect.right) / 2, 1);
}

TEST_F(SheetSessionTest, PresetDescriptionsInThreeLanguages)
{
    OpenOnSimulator();
    // With whole set, expected is the complete text. Otherwise the language's TextDescreenApplied
    // is added to it, and tail states separately what that table entry must contain.
    const struct {
        int language;
        int preset;
        std::string expected;  // the whole text, or its start when `prefix`
        bool whole;
        std::string tail;
    } cases[] = {
        {LangEnglish, 5,
         "This setting is suitable for picture in magazines, books or other printed material!\n\nIt uses 75 dpi, "
         "Color, A4 size (8.3\" x 11.7\"), and 'Descreen' filter applied.",
         true, ""},
        {LangFrench, 5, std::string(TextPresetMagazine.text[1]) + "\n\nIt uses 75 dpi, " + TextColor.text[1] +
                            ", A4 size (8.3\" x 11.7\")",
         false, "Appliquer le filtre"},
        {LangDutch, 3, std::string(TextPresetOcr.text[8]) + "\n\nEr wordt gescand met 300 dpi, " +
                           TextBlackWhite.text[8] + ", A4 (8.3\" x 11.7\")",
         true, ""},
    };
    for (const auto& c : cases) {
        // The language is written before the sheet opens; the source itself stays open over all
        // three rows.
        ProfileFixture::WriteInt("MAIN", "Language", c.language);
        theApp.m_TwainState = 4;
        std::string help, shown, after;
        CSheetSteps steps;
        WaitForSheet(steps, 0);
        // Read before the mouse has been moved onto a picture, this has to be the general help
        // text, as after leaving the pictures again.
        steps.Do([&] { help = PageText(IDC_PRESET_DESCRIPTION); });
        Mouse(steps, kPresetPicture[c.preset], WM_MOUSEMOVE);
        steps.Do([&] {
            shown = PageText(IDC_PRESET_DESCRIPTION);
            // Off the pictures the help text returns.
            HWND page = CurrentPage(FindPropertySheet());
            // The point (2, 2) is in the page's upper left corner, outside the pictures.
            PostMessageA(page, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
        });
        steps.Wait(60);
        steps.Do([&] { after = PageText(IDC_PRESET_DESCRIPTION); });
        Key(steps, VK_ESCAPE);
        EnableWithSheet(steps);
        Notices();
        DisableSource();

        const int l = c.language - kFirstLanguage;
        EXPECT_EQ(TextPresetHelp.text[l], help) << c.language;
        EXPECT_EQ(TextPresetHelp.text[l], after) << c.language;
        if (c.whole) {
            EXPECT_EQ(c.expected + c.tail, shown) << c.language;
        } else {
            EXPECT_EQ(c.expected + TextDescreenApplied.text[l], shown) << c.language;
        }
        if (!c.tail.empty()) {
            // Pins the table entry itself, since the comparison above takes its text from the same
            // table and would accept a wrong wording.
            EXPECT_EQ(c.tail, TextDescreenApplied.text[l]);
        }
    }
}

TEST_F(SheetSessionTest, HelpRequestsShowTheirContexts)
{
    OpenOnSimulator();
    theApp.m_TwainState = 4;
    // Requests as the dialog manager hands them on: to the page first, from
    // a page that does not take them to the sheet.
    const struct {
        int page;
        bool toPage;
        int control;
        // Empty means that no help call may follow. Number 4321 sent to the sheet and the German
        // picture sent to page 3 both have to end in 17050.
        std::vector<DWORD_PTR> contexts;
    } cases[] = {
        {0, false, 1, {17003}},      {0, false, 700, {19054}},  {0, false, 1063, {19067}},
        {0, false, 4321, {17050}},   {0, true, IDC_PRESET_HELP_TOPIC, {17056}}, {0, true, IDC_PRESET_FAX, {}},
        {2, true, IDC_INFO_HELP_TOPIC2, {17069}}, {2, true, IDC_INFO_INTERFACE, {}},
        {3, true, IDC_LANG_GERMAN, {17050}},
    };
    // Gets one entry for each case, in the order of the table, which is how the check at the end
    // pairs them.
    std::vector<std::vector<HelpRequest>> seen;
    CSheetSteps steps;
    WaitForSheet(steps, 0);
    // Follows the page that will be showing at this point of the queue, so a page change is queued
    // only where two neighbouring rows differ.
    int shownPage = 0;
    for (const auto& c : cases) {
        if (c.page != shownPage) {
            ShowPage(steps, c.page);
            shownPage = c.page;
        }
        steps.Do([&, c] {
            s_Help.clear();
            HWND sheet = FindPropertySheet();
            HWND target = c.toPage ? CurrentPage(sheet) : sheet;
            HELPINFO info = {};
            info.cbSize = sizeof(info);
            info.iContextType = HELPINFO_WINDOW;
            info.iCtrlId = c.control;
            // Sent, not posted, so the handler has recorded its calls by the time s_Help is copied
            // on the next line.
            SendMessageA(target, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
            seen.push_back(s_Help);
        });
    }
    Key(steps, VK_ESCAPE);
    EnableWithSheet(steps);
    // A missing entry would mean that a request was never made, and the loop below would pass over
    // it in silence.
    ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), seen.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        std::vector<DWORD_PTR> contexts;
        for (const HelpRequest& r : seen[i]) {
            EXPECT_EQ(static_cast<UINT>(HELP_CONTEXTPOPUP), r.command);
            contexts.push_back(r.context);
        }
        EXPECT_EQ(cases[i].contexts, contexts) << "control " << cases[i].control << " page " << cases[i].page;
    }
}

}  // namespace
