// The five tone sliders: their ranges, what a move writes into the current
// channel's tone set and its value text, the highlight and shadow keeping
// 5 apart within the sliders' ranges, the channel they edit, and the
// preview's pixels following brightness and inversion.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "custom_settings_fixture.h"
#include "source/core/data_source_app.h"
#include "tests/support/window_capture.h"

namespace {

// Paired by index with the value texts below, in the field order of ChannelTone: brightness,
// contrast, gamma, highlight, shadow. Expected positions and texts in the tests follow the same
// order.
const int kSliders[] = {kBrightnessSlider, kContrastSlider, kGammaSlider, kHighlightSlider, kShadowSlider};
const int kValueTexts[] = {kBrightnessText, kContrastText, kGammaText, kHighlightText, kShadowText};

// Slot i belongs to kSliders[i] and kValueTexts[i].
struct SliderState {
    int pos[5];
    std::string text[5];
};

// Reads the live controls, so it has to be called from a step while the page is shown.
SliderState ReadSliders()
{
    SliderState s;
    for (int i = 0; i < 5; ++i) {
        s.pos[i] = CustomSettingsTest::SliderPos(kSliders[i]);
        s.text[i] = CustomSettingsTest::Text(kValueTexts[i]);
    }
    return s;
}

// Compares the bytes, which takes in a field added to ChannelTone later without a change here.
bool SameTone(const ChannelTone& a, const ChannelTone& b)
{
    return memcmp(&a, &b, sizeof(a)) == 0;
}

// Written as brightness/contrast/gamma/highlight/shadow; the neutral set reads 0/0/10/255/0.
std::string Describe(const ChannelTone& t)
{
    return std::to_string(t.bright) + "/" + std::to_string(t.contrast) + "/" + std::to_string(t.gamma) + "/" +
           std::to_string(t.highlight) + "/" + std::to_string(t.shadow);
}

TEST_F(CustomSettingsTest, SlidersHaveTheirRangesAndTicks)
{
    OpenOn("fake_a.dll");
    Plant(Plain());
    const struct {
        int id, min, max, tick;
    } expected[] = {{kBrightnessSlider, -100, 100, 20}, {kContrastSlider, -100, 100, 20}, {kGammaSlider, 1, 99, 9},
                    {kHighlightSlider, 1, 255, 16},     {kShadowSlider, 0, 254, 16}};
    // Filled while the sheet is open and compared once it is gone, so that a failure does not
    // disturb the steps.
    struct Seen {
        int min, max;
        std::vector<int> ticks;
        bool autoTicks;
    } seen[5] = {};
    CSheetSteps steps;
    ShowCustomPage(steps);
    steps.Do([&] {
        for (int i = 0; i < 5; ++i) {
            HWND slider = Item(expected[i].id);
            seen[i].min = static_cast<int>(SendMessageA(slider, TBM_GETRANGEMIN, 0, 0));
            seen[i].max = static_cast<int>(SendMessageA(slider, TBM_GETRANGEMAX, 0, 0));
            // The ticks between the ends, as TBS_AUTOTICKS places them (the
            // count includes both ends).
            const int count = static_cast<int>(SendMessageA(slider, TBM_GETNUMTICS, 0, 0));
            // Both ends are in the count but not among the ticks that can be asked for: a count of
            // 11 gives nine ticks, 0 to 8.
            for (int k = 0; k + 2 < count; ++k)
                seen[i].ticks.push_back(static_cast<int>(SendMessageA(slider, TBM_GETTIC, static_cast<WPARAM>(k), 0)));
            // Sorted so that the comparison does not depend on the order in which the control
            // hands out its ticks.
            std::sort(seen[i].ticks.begin(), seen[i].ticks.end());
            seen[i].autoTicks = (GetWindowLongA(slider, GWL_STYLE) & TBS_AUTOTICKS) != 0;
        }
    });
    Close(steps);
    Run(steps);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(expected[i].min, seen[i].min) << "slider " << expected[i].id;
        EXPECT_EQ(expected[i].max, seen[i].max) << "slider " << expected[i].id;
        EXPECT_TRUE(seen[i].autoTicks) << "slider " << expected[i].id;
        std::vector<int> ticks;
        // Ticks start one step above the minimum and stop short of the maximum. Brightness has -80
        // to 80 in steps of 20; gamma has 10, 19 and so on to 91, as the next would be 100, past
        // its end at 99.
        for (int v = expected[i].min + expected[i].tick; v < expected[i].max; v += expected[i].tick)
            ticks.push_back(v);
        EXPECT_EQ(ticks, seen[i].ticks) << "slider " << expected[i].id;
    }
}

// Each case sends one key to one slider: Home and End ask for the ends of the range, an arrow for
// one step. The slider, its text and the stored set must then agree, also where the page holds the
// move back.
TEST_F(CustomSettingsTest, AMoveWritesTheToneAndItsText)
{
    OpenOn("fake_a.dll");
    // Gamma is stored in tenths, so 10 is shown as 1.0.
    const ChannelTone neutral = {0, 0, 10, 255, 0};
    // The slider moved gives way, not the other one. Home on the highlight asks for 1, but a
    // shadow of 0 holds it at 5. With the shadow at 254 the limit would be 259, so the highlight
    // stays at its own top, 255; with the highlight at 1 the limit would be -4, so the shadow
    // stays at 0.
    const struct {
        const char* name;
        ChannelTone stored;
        int slider;
        UINT key;
        int pos;           // the slider afterwards
        std::string text;  // its value text
        ChannelTone tone;  // the set afterwards
    } cases[] = {
        {"brightness up", neutral, kBrightnessSlider, VK_END, 100, "100%", {100, 0, 10, 255, 0}},
        {"brightness down", neutral, kBrightnessSlider, VK_HOME, -100, "-100%", {-100, 0, 10, 255, 0}},
        {"contrast", neutral, kContrastSlider, VK_LEFT, -1, "-1%", {0, -1, 10, 255, 0}},
        {"gamma step", neutral, kGammaSlider, VK_RIGHT, 11, " 1.1", {0, 0, 11, 255, 0}},
        {"gamma lowest", neutral, kGammaSlider, VK_HOME, 1, " 0.1", {0, 0, 1, 255, 0}},
        {"gamma highest", neutral, kGammaSlider, VK_END, 99, " 9.9", {0, 0, 99, 255, 0}},
        {"highlight free", neutral, kHighlightSlider, VK_LEFT, 254, "254", {0, 0, 10, 254, 0}},
        {"shadow free", neutral, kShadowSlider, VK_RIGHT, 1, "  1", {0, 0, 10, 255, 1}},
        // Highlight at least 5 above the shadow, shadow at least 5 below.
        {"highlight to the bottom", neutral, kHighlightSlider, VK_HOME, 5, "  5", {0, 0, 10, 5, 0}},
        {"highlight onto the shadow", {0, 0, 10, 105, 100}, kHighlightSlider, VK_LEFT, 105, "105",
         {0, 0, 10, 105, 100}},
        {"shadow to the top", neutral, kShadowSlider, VK_END, 250, "250", {0, 0, 10, 255, 250}},
        {"shadow onto the highlight", {0, 0, 10, 200, 195}, kShadowSlider, VK_RIGHT, 195, "195",
         {0, 0, 10, 200, 195}},
        // Stored values at the ends: the coupling stays within the ranges.
        {"highlight under a top shadow", {0, 0, 10, 255, 254}, kHighlightSlider, VK_LEFT, 255, "255",
         {0, 0, 10, 255, 254}},
        {"shadow over a bottom highlight", {0, 0, 10, 1, 0}, kShadowSlider, VK_RIGHT, 0, "  0", {0, 0, 10, 1, 0}},
        {"shadow down from the top", {0, 0, 10, 255, 254}, kShadowSlider, VK_HOME, 0, "  0", {0, 0, 10, 255, 0}},
    };
    for (const auto& c : cases) {
        ScanSettings s = Plain();
        s.tone[0] = c.stored;
        // The other three sets differ from the neutral one and from each other, 10/-10/20/240/12
        // for set 1, so a move written to the wrong set shows.
        for (int i = 1; i < 4; ++i)
            s.tone[i] = ChannelTone{static_cast<int16_t>(10 * i), static_cast<int16_t>(-10 * i), 20, 240, 12};
        Plant(s);
        int pos = -999;
        std::string text;
        ScanSettings after = {};
        CSheetSteps steps;
        ShowCustomPage(steps);
        KeyTo(steps, c.slider, c.key);
        steps.Do([&] {
            pos = SliderPos(c.slider);
            // Finds the value text that belongs to the slider by their common index.
            for (int i = 0; i < 5; ++i)
                if (kSliders[i] == c.slider)
                    text = Text(kValueTexts[i]);
            after = theApp.m_ScanSettings;
        });
        Close(steps);
        Run(steps);
        EXPECT_EQ(c.pos, pos) << c.name;
        EXPECT_EQ(c.text, text) << c.name;
        EXPECT_TRUE(SameTone(c.tone, after.tone[0])) << c.name << ": " << Describe(after.tone[0]);
        // Checks the ranges apart from the table, so a wrong expectation there cannot let a value
        // outside them pass.
        EXPECT_TRUE(after.tone[0].highlight >= 1 && after.tone[0].highlight <= 255) << c.name;
        EXPECT_TRUE(after.tone[0].shadow >= 0 && after.tone[0].shadow <= 254) << c.name;
        for (int i = 1; i < 4; ++i)
            EXPECT_TRUE(SameTone(s.tone[i], after.tone[i])) << c.name << ": set " << i;
    }
}

// Both cases store channel 2. In colour the sliders show and edit that set; in gray they work on
// set 0, and the page puts the stored channel back to 0.
TEST_F(CustomSettingsTest, TheSlidersEditTheStoredChannel)
{
    OpenOn("fake_a.dll");
    const ChannelTone master = {0, 0, 10, 255, 0};
    const ChannelTone green = {30, -40, 25, 200, 20};
    const struct {
        int16_t mode;
        int channel;  // the one the sliders edit
        // What the sliders show before the key is sent: set 2 in colour, set 0 in gray.
        SliderState shown;
    } cases[] = {
        {SCANMODE_COLOR, 2, {{30, -40, 25, 200, 20}, {"30%", "-40%", " 2.5", "200", " 20"}}},
        {SCANMODE_GRAY, 0, {{0, 0, 10, 255, 0}, {"0%", "0%", " 1.0", "255", "  0"}}},
    };
    for (const auto& c : cases) {
        ScanSettings s = Plain();
        s.scanMode = c.mode;
        s.channel = 2;
        s.tone[0] = master;
        s.tone[1] = ChannelTone{5, 5, 15, 250, 3};
        s.tone[2] = green;
        s.tone[3] = ChannelTone{-5, -5, 12, 245, 4};
        Plant(s);
        SliderState shown;
        int channelShown = -1;
        ScanSettings after = {};
        CSheetSteps steps;
        ShowCustomPage(steps);
        // Taken before the key, so positions and texts come from opening the page alone.
        steps.Do([&] {
            shown = ReadSliders();
            channelShown = theApp.m_ScanSettings.channel;
        });
        KeyTo(steps, kBrightnessSlider, VK_RIGHT);
        steps.Do([&] { after = theApp.m_ScanSettings; });
        Close(steps);
        Run(steps);
        const std::string where = "mode " + std::to_string(c.mode);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(c.shown.pos[i], shown.pos[i]) << where << " slider " << kSliders[i];
            EXPECT_EQ(c.shown.text[i], shown.text[i]) << where << " slider " << kSliders[i];
        }
        EXPECT_EQ(c.channel, channelShown) << where;
        for (int i = 0; i < 4; ++i) {
            // One step to the right adds 1 to the brightness of the edited set, 30 to 31 in colour
            // and 0 to 1 in gray. Other sets and fields must stay as planted.
            ChannelTone expected = s.tone[i];
            if (i == c.channel)
                expected.bright = static_cast<int16_t>(expected.bright + 1);
            EXPECT_TRUE(SameTone(expected, after.tone[i])) << where << " set " << i << ": " << Describe(after.tone[i]);
        }
    }
}

// A page that still remembered position 1 from an earlier sheet, or from before Reset, would take
// the next move to 1 for no change and drop it.
TEST_F(CustomSettingsTest, AFirstMoveEqualToTheLastOneIsStillTaken)
{
    OpenOn("fake_a.dll");
    // Two sheets, each moving the brightness from 0 to 1; then within one
    // sheet a move to 1 after Reset has set the sliders back.
    std::vector<int> bright;
    for (int sheet = 0; sheet < 2; ++sheet) {
        Plant(Plain());
        CSheetSteps steps;
        ShowCustomPage(steps);
        KeyTo(steps, kBrightnessSlider, VK_RIGHT);
        steps.Do([&] { bright.push_back(theApp.m_ScanSettings.tone[0].bright); });
        // Only the second sheet goes on to Reset, so the readings are 1 from the first sheet, then
        // 1, 0 and 1 from the second.
        if (sheet == 1) {
            steps.Do([] { PostClick(Page(), kResetButton); });
            steps.Wait(100);
            steps.Do([&] { bright.push_back(theApp.m_ScanSettings.tone[0].bright); });
            KeyTo(steps, kBrightnessSlider, VK_RIGHT);
            steps.Do([&] { bright.push_back(theApp.m_ScanSettings.tone[0].bright); });
        }
        Close(steps);
        Run(steps);
    }
    EXPECT_EQ((std::vector<int>{1, 1, 0, 1}), bright);
}

TEST_F(CustomSettingsTest, BrightnessAndInversionMoveThePreviewsPixels)
{
    // The simulator's library makes the tone tables.
    OpenOnSimulator();
    // Dark enough that its inverse, 195, is clearly different, with room left for the brightness
    // to move it both ways.
    const uint8_t level = 60;
    // Written before the sheet opens, under one of the names that SetUp and TearDown delete.
    ASSERT_TRUE(WriteBytes(ScanFile("VX_210.bmp"), GreyPicture(level)));
    ScanSettings s = Plain();
    s.scanMode = SCANMODE_COLOR;
    Plant(s);
    std::vector<uint32_t> probes;
    std::vector<int> inversion;
    auto probe = [&probes] {
        HWND preview = Item(kPreviewWindow);
        CPixels pixels;
        RECT client = {};
        GetClientRect(preview, &client);
        // One inch in from the top-left corner: inside the picture, off the
        // frame and its handles.
        if (!preview || !ReadWindowPixels(preview, true, pixels)) {
            // Equals neither expected grey, and still takes a slot so that the later probes keep
            // their indexes.
            probes.push_back(0xFFFFFFFFu);
            return;
        }
        // The preview's client area stands for 850 by 1400 hundredths of an inch. In one of 170 by
        // 280 pixels the probe lands at 20, 20, halfway into the two-inch picture.
        probes.push_back(pixels.At(client.right * 100 / 850, client.bottom * 100 / 1400));
    };
    auto clickInvert = [](CSheetSteps& steps) {
        steps.Do([] { ClickBox(kInvertCheck); });
        steps.Wait(150);
    };
    CSheetSteps steps;
    ShowCustomPage(steps);
    steps.Wait(150);
    steps.Do(probe);
    clickInvert(steps);
    steps.Do([&] {
        probe();
        inversion.push_back(theApp.m_ScanSettings.inversion);
    });
    // The second click takes the inversion back, so the third probe must match the first.
    clickInvert(steps);
    steps.Do([&] {
        probe();
        inversion.push_back(theApp.m_ScanSettings.inversion);
    });
    // End puts the brightness at 100 and Home below puts it at -100, each with time to redraw
    // before the probe.
    KeyTo(steps, kBrightnessSlider, VK_END);
    steps.Wait(100);
    steps.Do(probe);
    KeyTo(steps, kBrightnessSlider, VK_HOME);
    steps.Wait(100);
    steps.Do(probe);
    Close(steps);
    Run(steps);

    // Stops here if a probe is missing, since the checks below index all five.
    ASSERT_EQ(5u, probes.size());
    // The multiplication copies the level into all three colour bytes: 60 gives 0x3C3C3C and its
    // inverse 195 gives 0xC3C3C3.
    const uint32_t grey = level * 0x010101u, inverted = (255 - level) * 0x010101u;
    EXPECT_EQ(grey, probes[0]) << std::hex << probes[0];
    EXPECT_EQ(inverted, probes[1]) << std::hex << probes[1];
    EXPECT_EQ(grey, probes[2]) << std::hex << probes[2];
    EXPECT_EQ((std::vector<int>{1, 0}), inversion);
    // Each colour lighter with the brightness up, darker with it down.
    for (int shift : {0, 8, 16}) {
        // Only the direction is checked, byte by byte, as the exact values depend on the library's
        // tone tables.
        EXPECT_GT((probes[3] >> shift) & 0xFF, level) << std::hex << probes[3];
        EXPECT_LT((probes[4] >> shift) & 0xFF, level) << std::hex << probes[4];
    }
}

}  // namespace
