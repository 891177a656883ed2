// The page's drop-down lists: the resolutions up to the scanner's highest,
// the filters the device library counts, the paper sizes, and what a
// choice in each of them writes into the settings.
#include <windows.h>

#include <string>
#include <vector>

#include "custom_settings_fixture.h"
#include "source/core/data_source_app.h"

namespace {

using Strings = std::vector<std::string>;

// The list reaches 200 even when the scanner's highest is 120. A highest between the usual steps
// becomes the last entry itself: 250 follows 200, and 500 follows 400.
TEST_F(CustomSettingsTest, ResolutionListsUpToTheHighestResolution)
{
    const struct {
        const char* fake;
        int highest;  // the fake's answer; 0 for a library without the function
        Strings entries;
        int chosenRes;  // after choosing the last entry
    } cases[] = {
        {"fake_a.dll", 200, {"50", "75", "100", "150", "200"}, 200},
        {"fake_a.dll", 120, {"50", "75", "100", "150", "200"}, 200},
        {"fake_bare.dll", 0, {"50", "75", "100", "150", "200"}, 200},
        {"fake_a.dll", 250, {"50", "75", "100", "150", "200", "250"}, 250},
        {"fake_a.dll", 500, {"50", "75", "100", "150", "200", "300", "400", "500"}, 500},
        {"fake_a.dll", 9600,
         {"50", "75", "100", "150", "200", "300", "400", "600", "1200", "2400", "4800", "9600"}, 9600},
    };
    // Name of the library now open, empty before the first case. The source is reopened only when
    // the next case needs another library.
    const char* open = "";
    for (const auto& c : cases) {
        // The library without the function gets 600 here all the same: a page that picked it up
        // from somewhere would list more than 200.
        m_Fakes.Set("", "resolution", c.highest ? c.highest : 600);
        if (strcmp(open, c.fake) != 0) {
            if (*open)
                Reopen(c.fake);
            else
                OpenOn(c.fake);
            open = c.fake;
        }
        Plant(Plain());
        Strings entries;
        // Neither value can come from a correct reading; -2 also differs from CB_ERR, so a step
        // that never ran is not mistaken for an empty selection.
        int shown = -2, chosen = -1;
        CSheetSteps steps;
        ShowCustomPage(steps);
        // Only queued here. The lambda fills the locals while Run plays the steps, so they must
        // outlive Run and are compared after it.
        steps.Do([&] {
            entries = Entries(kResolutionList);
            shown = Selection(kResolutionList);
        });
        // The expected list gives the index, so a page with fewer entries fails on the chosen
        // resolution as well.
        Choose(steps, kResolutionList, static_cast<int>(c.entries.size()) - 1);
        steps.Do([&] { chosen = theApp.m_ScanSettings.res; });
        Close(steps);
        Run(steps);
        const std::string where = std::string(c.fake) + " highest " + std::to_string(c.highest);
        EXPECT_EQ(c.entries, entries) << where;
        EXPECT_EQ(2, shown) << where << ": 100 dpi is the third entry";
        EXPECT_EQ(c.chosenRes, chosen) << where;
    }
}

// With a highest of 600 the list has no 250, so the stored value selects nothing. Leaving the list
// must then bring the focus back without changing the 250.
TEST_F(CustomSettingsTest, AResolutionOffTheListKeepsTheFocusUntilAnEntryIsChosen)
{
    m_Fakes.Set("", "resolution", 600);
    OpenOn("fake_a.dll");
    ScanSettings s = Plain();
    s.res = 250;
    Plant(s);
    int shown = -2, resAfterLeaving = 0, resAfterChoice = 0;
    bool focusKept = false, focusLeftAfterChoice = false;
    CSheetSteps steps;
    ShowCustomPage(steps);
    steps.Do([&] {
        shown = Selection(kResolutionList);
        SetFocus(Item(kResolutionList));
    });
    // Focus changes and the page's answer to them take messages, so each one gets its own step and
    // a pause before the result is read.
    steps.Wait(60);
    steps.Do([] { SetFocus(Item(kInvertCheck)); });
    steps.Wait(150);
    steps.Do([&] {
        focusKept = GetFocus() == Item(kResolutionList);
        resAfterLeaving = theApp.m_ScanSettings.res;
    });
    // 150 dpi chosen, the focus goes where it is sent.
    Choose(steps, kResolutionList, 3);
    steps.Do([] { SetFocus(Item(kInvertCheck)); });
    steps.Wait(150);
    steps.Do([&] {
        focusLeftAfterChoice = GetFocus() == Item(kInvertCheck);
        resAfterChoice = theApp.m_ScanSettings.res;
    });
    Close(steps);
    Run(steps);
    EXPECT_EQ(CB_ERR, shown);
    EXPECT_TRUE(focusKept);
    EXPECT_EQ(250, resAfterLeaving);
    EXPECT_TRUE(focusLeftAfterChoice);
    EXPECT_EQ(150, resAfterChoice);
}

TEST_F(CustomSettingsTest, FilterListHoldsNoneAndOneDescreenPerFilter)
{
    OpenOn("fake_a.dll");
    // The stored filter type is the index of the entry to select: 2 of three filters selects the
    // second Descreen. A type past the end, such as 7, falls back to None, and a negative count
    // leaves None alone, so a stored 1 selects entry 0.
    const struct {
        int count;
        int stored;  // the settings' filter type
        Strings entries;
        int selected;
    } cases[] = {
        {0, 0, {"None"}, 0},
        {1, 1, {"None", "Descreen"}, 1},
        {3, 2, {"None", "Descreen", "Descreen", "Descreen"}, 2},
        {3, 7, {"None", "Descreen", "Descreen", "Descreen"}, 0},
        {-2, 1, {"None"}, 0},
    };
    for (const auto& c : cases) {
        m_Fakes.Set("", "IO_GetFilterNames", c.count);
        ScanSettings s = Plain();
        s.filterType = static_cast<int16_t>(c.stored);
        Plant(s);
        Strings entries;
        int selected = -2;
        // A fresh sheet for each case, since the filter count and the stored type are set before
        // the page is shown.
        CSheetSteps steps;
        ShowCustomPage(steps);
        steps.Do([&] {
            entries = Entries(kFilterList);
            selected = Selection(kFilterList);
        });
        Close(steps);
        Run(steps);
        EXPECT_EQ(c.entries, entries) << "count " << c.count;
        EXPECT_EQ(c.selected, selected) << "count " << c.count << " filter " << c.stored;
    }
}

TEST_F(CustomSettingsTest, ScanSizeListChoosesThePaperFrames)
{
    OpenOn("fake_a.dll");
    const Strings papers = {"User Defined",
                            "Letter size (8.5\" x 11.0\")",
                            "Legal size (8.5\" x 14.0\")",
                            "A4 size (8.3\" x 11.7\")",
                            "A5 Size (5.8\" x 8.3\")",
                            "B5 size (7.2\" x 10.1\")",
                            "Business card (2.2\" x 3.5\")",
                            "Photo (3.5\"  x 5.0\")",
                            "Large Photo (4.0\" x 6.0\")"};
    // Bottom and right of papers 1 to 8, in hundredths of an inch.
    const int frames[9][2] = {{0, 0},     {1100, 850}, {1400, 850}, {1170, 830}, {830, 580},
                              {1010, 720}, {220, 350},  {350, 500},  {400, 600}};
    // A frame of 900 by 700 matches no paper. The offsets of 20 and 30 let the first choice show
    // that a paper also moves the frame to the corner.
    ScanSettings s = Plain();
    s.scanSize = 0;
    s.top = 20;
    s.left = 30;
    s.bottom = 900;
    s.right = 700;
    Plant(s);
    Strings entries;
    int shown = -2;
    // Slot n holds the settings after paper n; slot 0 holds those after the return to "User
    // Defined".
    std::vector<ScanSettings> after(9);
    CSheetSteps steps;
    ShowCustomPage(steps);
    steps.Do([&] {
        entries = Entries(kScanSizeList);
        shown = Selection(kScanSizeList);
    });
    for (int n = 1; n <= 8; ++n) {
        Choose(steps, kScanSizeList, n);
        // The index is captured by value because the step runs long after the loop has ended; a
        // reference to it would dangle.
        steps.Do([&after, n] { after[static_cast<size_t>(n)] = theApp.m_ScanSettings; });
    }
    // "User Defined" changes nothing.
    Choose(steps, kScanSizeList, 0);
    steps.Do([&after] { after[0] = theApp.m_ScanSettings; });
    Close(steps);
    Run(steps);
    EXPECT_EQ(papers, entries);
    EXPECT_EQ(0, shown) << "a frame of no paper is user defined";
    // Starts at 1, as slot 0 has no frame of its own and is compared with slot 8 below.
    for (int n = 1; n <= 8; ++n) {
        const ScanSettings& a = after[static_cast<size_t>(n)];
        EXPECT_EQ(n, a.scanSize) << "paper " << n;
        EXPECT_EQ(0, a.top) << "paper " << n;
        EXPECT_EQ(0, a.left) << "paper " << n;
        EXPECT_EQ(frames[n][0], a.bottom) << "paper " << n;
        EXPECT_EQ(frames[n][1], a.right) << "paper " << n;
    }
    // "User Defined" was chosen straight after paper 8, so the whole record must still be that of
    // paper 8, scanSize included.
    EXPECT_EQ(0, memcmp(&after[8], &after[0], sizeof(ScanSettings)));
}

}  // namespace
