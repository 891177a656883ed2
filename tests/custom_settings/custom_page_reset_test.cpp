// Reset and the scan mode radios: exactly the fields Reset sets, those it
// keeps, and the radios that show the stored mode, also on a scanner
// without colour.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "custom_settings_fixture.h"
#include "source/core/data_source_app.h"

namespace {

using Fields = std::vector<std::pair<std::string, int>>;

// Every field of the record by name, so a difference reads as one.
Fields Named(const ScanSettings& s)
{
    Fields f = {{"scanMode", s.scanMode}, {"scanSize", s.scanSize}, {"res", s.res}};
    const char* toneNames[] = {"bright", "contrast", "gamma", "highlight", "shadow"};
    for (int i = 0; i < 4; ++i) {
        // Must keep the order of toneNames, as the two are paired by index: the third value of set
        // 1 is reported as "tone1.gamma".
        const int16_t values[] = {s.tone[i].bright, s.tone[i].contrast, s.tone[i].gamma, s.tone[i].highlight,
                                  s.tone[i].shadow};
        for (int k = 0; k < 5; ++k)
            f.push_back({"tone" + std::to_string(i) + "." + toneNames[k], values[k]});
    }
    // A field added to ScanSettings belongs here too; otherwise a difference in it shows only in
    // the byte comparison, without a name.
    const Fields rest = {{"halftone", s.halftone},       {"reserved", s.reserved},   {"compress", s.compress},
                         {"trimEdge", s.trimEdge},       {"deskew", s.deskew},       {"scanPage", s.scanPage},
                         {"autoScan", s.autoScan},       {"paperSource", s.paperSource},
                         {"qualityScan", s.qualityScan}, {"threshold", s.threshold}, {"filterType", s.filterType},
                         {"inversion", s.inversion},     {"colorMatch", s.colorMatch}, {"channel", s.channel},
                         {"top", s.top},                 {"left", s.left},           {"bottom", s.bottom},
                         {"right", s.right},             {"paperType", s.paperType},
                         {"exposureTime", s.exposureTime}};
    f.insert(f.end(), rest.begin(), rest.end());
    return f;
}

// A record in which no field has its Reset value.
ScanSettings Unusual()
{
    // Zeroed first, because the records are later compared byte by byte.
    ScanSettings s = {};
    s.scanMode = SCANMODE_BW;
    s.scanSize = 5;
    s.res = 150;
    // Each set gets its own values, 11/-12/13/201/14 for set 0 up to 14/-15/16/204/17 for set 3,
    // so a set that Reset skipped can be told from the others.
    for (int i = 0; i < 4; ++i)
        s.tone[i] = ChannelTone{static_cast<int16_t>(11 + i), static_cast<int16_t>(-12 - i),
                                static_cast<int16_t>(13 + i), static_cast<int16_t>(201 + i),
                                static_cast<int16_t>(14 + i)};
    s.halftone = 2;
    s.reserved = 7;
    s.compress = 1;
    s.trimEdge = 1;
    s.deskew = 1;
    s.scanPage = 1;
    s.autoScan = 1;
    s.paperSource = 2;
    s.qualityScan = 1;
    s.threshold = 99;
    s.filterType = 1;
    s.inversion = 1;
    s.colorMatch = 1;
    s.top = 50;
    s.left = 60;
    s.bottom = 700;
    s.right = 800;
    s.paperType = 3;
    s.exposureTime = 123;
    return s;
}

// The expected record is the one seen on the open page with Reset's fields replaced. Whatever is
// not replaced, such as the paper size, the frame, the halftone and the exposure time, must come
// through unchanged.
TEST_F(CustomSettingsTest, ResetSetsItsFieldsAndKeepsTheOthers)
{
    OpenOn("fake_a.dll");
    const struct {
        bool color;  // the scanner's answer for colour
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        // Set before the sheet is shown, so the page opens with this answer already in force.
        m_Fakes.Set("", "IO_IsCapableOf(1000)", c.color ? 1 : 0);
        Plant(Unusual());
        ScanSettings before = {}, after = {};
        // The flags with a fixed expectation start at its opposite, and the numbers below lie
        // outside what the controls can return, so a step that never ran fails the test.
        bool colorChecked = false, colorEnabled = true, otherChecked = true, invertChecked = true;
        int resolution = -2, filter = -2, brightness = -999, highlight = -999;
        CSheetSteps steps;
        ShowCustomPage(steps);
        // Read from the open page and not taken from the planted record, so a change made by
        // opening the page is not blamed on Reset.
        steps.Do([&] { before = theApp.m_ScanSettings; });
        steps.Do([] { PostClick(Page(), kResetButton); });
        // The click is posted; without the pause the next step could read the settings before
        // Reset has run.
        steps.Wait(150);
        steps.Do([&] {
            after = theApp.m_ScanSettings;
            colorChecked = Checked(kColorRadio);
            colorEnabled = IsWindowEnabled(Item(kColorRadio)) != FALSE;
            otherChecked = Checked(kGrayRadio) || Checked(kBlackWhiteRadio);
            invertChecked = Checked(kInvertCheck);
            resolution = Selection(kResolutionList);
            filter = Selection(kFilterList);
            brightness = SliderPos(kBrightnessSlider);
            highlight = SliderPos(kHighlightSlider);
        });
        Close(steps);
        Run(steps);

        ScanSettings expected = before;
        // Reset chooses colour even on a scanner without it: the radio is then checked but
        // disabled.
        expected.scanMode = SCANMODE_COLOR;
        expected.res = 300;
        expected.compress = expected.trimEdge = expected.deskew = expected.scanPage = expected.autoScan = 0;
        expected.threshold = 128;
        expected.filterType = 0;
        expected.inversion = 0;
        expected.colorMatch = 0;
        expected.channel = 0;
        for (ChannelTone& t : expected.tone)
            t = ChannelTone{0, 0, 10, 255, 0};
        const std::string where = c.color ? "colour scanner" : "scanner without colour";
        // The named comparison tells which field differs; the byte comparison after it also
        // catches what Named leaves out.
        EXPECT_EQ(Named(expected), Named(after)) << where;
        EXPECT_EQ(0, memcmp(&expected, &after, sizeof(after))) << where;
        EXPECT_TRUE(colorChecked) << where;
        EXPECT_EQ(c.color, colorEnabled) << where;
        EXPECT_FALSE(otherChecked) << where;
        EXPECT_FALSE(invertChecked) << where;
        EXPECT_EQ(5, resolution) << where << ": 300 dpi is the sixth entry";
        EXPECT_EQ(0, filter) << where;
        EXPECT_EQ(0, brightness) << where;
        EXPECT_EQ(255, highlight) << where;
    }
}

// Opening the page must show the stored mode without rewriting it. For halftone this means that
// all three visible radios stay unchecked and the mode remains halftone until the user picks
// another.
TEST_F(CustomSettingsTest, TheModeRadiosShowTheStoredMode)
{
    OpenOn("fake_a.dll");
    const struct {
        int16_t mode;
        bool blackWhite, gray, color;
    } cases[] = {
        {SCANMODE_GRAY, false, true, false},
        {SCANMODE_BW, true, false, false},
        {SCANMODE_COLOR, false, false, true},
        // Halftone has no visible radio.
        {SCANMODE_HALFTONE, false, false, false},
    };
    for (const auto& c : cases) {
        ScanSettings s = Plain();
        s.scanMode = c.mode;
        Plant(s);
        // Starts as true so that the halftone check fails if the step is never run.
        bool blackWhite = false, gray = false, color = false, halftoneShown = true;
        int modeWhileOpen = -1, modeAfterGray = -1;
        CSheetSteps steps;
        ShowCustomPage(steps);
        steps.Do([&] {
            blackWhite = Checked(kBlackWhiteRadio);
            gray = Checked(kGrayRadio);
            color = Checked(kColorRadio);
            // A page that lacks the radio altogether counts as not showing it.
            halftoneShown = Item(kHalftoneRadio) && IsWindowVisible(Item(kHalftoneRadio));
            // Read before the click on Gray, so it is the mode the page left in place by itself.
            modeWhileOpen = theApp.m_ScanSettings.scanMode;
        });
        // The user picks Gray.
        steps.Do([] { ClickBox(kGrayRadio); });
        steps.Wait(100);
        // In the first case the mode is gray already, and the click must leave it so.
        steps.Do([&] { modeAfterGray = theApp.m_ScanSettings.scanMode; });
        Close(steps);
        Run(steps);
        EXPECT_EQ(c.blackWhite, blackWhite) << "mode " << c.mode;
        EXPECT_EQ(c.gray, gray) << "mode " << c.mode;
        EXPECT_EQ(c.color, color) << "mode " << c.mode;
        EXPECT_FALSE(halftoneShown) << "mode " << c.mode;
        EXPECT_EQ(c.mode, modeWhileOpen) << "mode " << c.mode;
        EXPECT_EQ(SCANMODE_GRAY, modeAfterGray) << "mode " << c.mode;
    }
}

}  // namespace
