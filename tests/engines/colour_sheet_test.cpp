// The colour sheet engine's steps and its whole calibration on the simulator.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>

#include "device/calibration/calibration_math.h"
#include "device/calibration/colour_steps.h"
#include "device/chip/device_globals.h"
#include "device/chip/register_image.h"
#include "device/chip/scan_control.h"
#include "device/models/calibration_reload.h"
#include "device/models/sensor_profile.h"
#include "engine_fixture.h"
#include "tools/host/ui_automation.h"

namespace {

// Both fixtures add nothing to EngineTest. They only split the suites: single engine steps here,
// whole runs and runs of several steps under EngineSequenceTest.
class EngineStepTest : public EngineTest {};
class EngineSequenceTest : public EngineTest {};

// Returns only the level that FindWindowLevels reports for a 100-pixel window and the limits 400
// and 1000; the maximum average is dropped. The plane must hold at least pixels bytes.
int Level(const unsigned char* plane, unsigned pixels)
{
    int maxAverage = 0, level = 0;
    Calibration::FindWindowLevels(plane, 100, &maxAverage, &level, 400, 1000, int(pixels));
    return level;
}

}  // namespace

TEST(EngineLineGainTest, TimingArithmetic)
{
    // The window length scales by 224 over the measured level. A level of 112 is half of 224, so
    // the 400 clocks from 100 to 500 double and the end moves to 900; a level of 224 leaves the
    // end at 500.
    EXPECT_EQ(100 + 2 * 400, Calibration::ScaledWindowEnd(100, 500, 112));
    EXPECT_EQ(500, Calibration::ScaledWindowEnd(100, 500, 224));
    struct Case {
        int longest;
        int current;
        int period;
    } cases[] = {{96, 0, 112}, {100, 0, 112}, {100, 1500, 1500}, {1503, 1500, 1512}};
    for (const Case& c : cases)
        EXPECT_EQ(c.period, Calibration::RoundedLinePeriod(c.longest, c.current)) << c.longest;
}

TEST_F(EngineStepTest, DarkOffsetSettlesInTheBand)
{
    Engine().PrepareCalibration();
    ASSERT_EQ(1, Engine().LineOffset(0));
    // Copied before the second read, so that the store, the chip registers and the measured level
    // are all checked against the codes the step settled on.
    const unsigned short codes[3] = {Engine().m_OffsetR, Engine().m_OffsetG, Engine().m_OffsetB};
    const StoreSetting* keys[3] = {&kLineOffsetR, &kLineOffsetG, &kLineOffsetB};
    // The chip keeps the codes of the last read; read again with the final ones.
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(codes[c], Key(*keys[c]));
        g_RegisterImage[0x38 + c] = static_cast<unsigned char>(codes[c]);
    }
    const unsigned p = Pixels();
    // GetOneLine fills three planes of p bytes, one after the other, so channel c starts at c * p.
    // The 0 passed to it below asks for a dark line; the lit reads pass 1.
    std::vector<unsigned char> line(3 * p);
    ASSERT_EQ(1, Engine().GetOneLine(line.data(), 0, 5));
    for (int c = 0; c < 3; ++c) {
        const int level = Level(line.data() + c * p, p);
        EXPECT_GE(level, 400) << c;
        EXPECT_LE(level, 1000) << c;
    }
    EXPECT_EQ(0, g_RegisterImage[0x45]);
    EXPECT_EQ(1, g_RegisterImage[0x3B]);
}

TEST_F(EngineStepTest, ALitOffsetOverWhiteSaturatesAndStillSucceeds)
{
    InsertUniform(0.9);
    Engine().PrepareCalibration();
    ASSERT_EQ(1, Engine().LineOffset(1));
    // White paper cannot be brought down into the dark band, so the search ends at code 0x3F,
    // which is 63. The step still returns 1 and stores that code, so a caller cannot tell
    // saturation from the return value.
    EXPECT_EQ(0x3F, Engine().m_OffsetR);
    EXPECT_EQ(63, Key(kLineOffsetR));
    EXPECT_EQ(63, Key(kLineOffsetB));
}

TEST_F(EngineStepTest, LineGainBringsWhiteTo224)
{
    InsertUniform(0.9);
    Engine().PrepareCalibration();
    // The gain is measured on top of the offset codes, so the offset step has to come first.
    ASSERT_EQ(1, Engine().LineOffset(0));
    // Taken before LineGain, which may lengthen the period in the profile; the checks below need
    // the old value.
    const int initialPeriod = pSensorProfile->GetLinePeriod();
    ASSERT_EQ(1, Engine().LineGain());
    CSensorProfile& profile = *pSensorProfile;
    // The store holds the timing the chip was last lit with, the one that
    // brings white to 224 below.
    EXPECT_EQ(ChipWord(CHIP_RED_OFF), Key(kAutoRedEnd));
    EXPECT_EQ(ChipWord(CHIP_BLUE_OFF), Key(kAutoBlueEnd));
    EXPECT_EQ(ChipWord(CHIP_LINE_PERIOD), Key(kAutoClkEnd));
    EXPECT_EQ(profile.GetGrayEndG(), Key(kAutoGrayGreenEnd));
    // The gray red window is a third of the colour red window, by integer division: 300 clocks of
    // colour give 100 of gray. The gray green window then starts 4 clocks after red ends.
    EXPECT_EQ(profile.GetGrayStartR() + (profile.GetColorEndR() - profile.GetColorStartR()) / 3, profile.GetGrayEndR());
    EXPECT_EQ(profile.GetGrayEndR() + 4, profile.GetGrayStartG());
    // Every light goes off at least 9 clocks before the line ends; the line
    // never got shorter, and one made longer ends at the next multiple of 8
    // past the last light plus 8.
    const int longest = std::max({ChipWord(CHIP_RED_OFF), ChipWord(CHIP_GREEN_OFF), ChipWord(CHIP_BLUE_OFF)});
    const int period = Key(kAutoClkEnd);
    EXPECT_GE(period, longest + 9);
    EXPECT_GE(period, initialPeriod);
    // An unchanged period keeps whatever value it had, so the multiple of 8 and the upper limit
    // hold only for a lengthened one. The limit of 16 is reached when the longest light is itself
    // a multiple of 8, as with 96 and 112.
    if (period > initialPeriod) {
        EXPECT_EQ(0, period % 8);
        EXPECT_LE(period, longest + 16);
    }
    EXPECT_EQ(profile.GetLinePeriod(), period);

    // At the stored ends and gains every channel's white reaches 224.
    for (int c = 0; c < 3; ++c)
        g_RegisterImage[0x3B + c] = static_cast<unsigned char>((&Engine().m_GainR)[c]);
    const std::vector<int> maxima = LitMaxima();
    const StoreSetting* keys[3] = {&kLineGainR, &kLineGainG, &kLineGainB};
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(224, maxima[c], 3) << c;
        EXPECT_EQ((&Engine().m_GainR)[c], Key(*keys[c]));
    }
}

TEST_F(EngineStepTest, ShadingLineCountsComeFromTheStoreOrTheEngine)
{
    struct Case {
        int stored;  // -1: absent
        // An absent or zero count falls back to the engine's 512. A stored count is cut to 16
        // bits, so 65539 becomes 3.
        unsigned short lines;
    } cases[] = {{-1, 512}, {0, 512}, {64, 64}, {65536 + 3, 3}};
    for (const Case& c : cases) {
        // The absent case has to run first, because a key once written stays for the cases after
        // it.
        if (c.stored >= 0)
            WriteKey(kPixelOffsetLines, c.stored);
        EXPECT_EQ(c.lines, Calibration::ShadingLines(kPixelOffsetLines, 512)) << c.stored;
    }
}

TEST_F(EngineStepTest, TheWhiteStepNeedsItsDarkFile)
{
    InsertUniform(0.9);
    CDialogScript boxes;
    boxes.Expect("Error", IDOK);
    WriteKey(kPixelGainLines, 4);
    // Empties the call log, so that the check for no reads covers PixelGain alone.
    SimClearLogs();
    // No dark shading step has run, so the file is missing. The step has to notice this before it
    // scans: one error box, no read and no white file left behind.
    EXPECT_EQ(0, Engine().PixelGain());
    ASSERT_EQ(1u, boxes.Seen().size());
    EXPECT_EQ("File Error", boxes.Seen()[0].text);
    EXPECT_TRUE(Calls(SIM_CALL_READ).empty());
    EXPECT_EQ(-1, FileSize(SHADING_GAIN));
    EXPECT_EQ(0, boxes.UnexpectedCount());
}

TEST_F(EngineSequenceTest, CalibratesOnTheSheetAndAPageComesOutFlat)
{
    InsertCalibrationSheet();
    // Set beforehand so that a successful run is seen to clear it; a failed run must leave it at
    // 1.
    g_bCalibDataLoaded = 1;
    ASSERT_EQ(1, Engine().Calibrate());
    EXPECT_EQ(0, SimGetRegister(0x29));
    EXPECT_EQ(0, g_bCalibDataLoaded);
    EXPECT_STREQ("Shadding 600", Store().GetSectionName());
    // Key gives -1 for an absent key, so a value of 0 or more proves that the key was written.
    for (const StoreSetting* key : kColourLineKeys)
        EXPECT_LE(0, Key(*key)) << key->key;
    for (const StoreSetting* key : {&kLineGainMaxR, &kLineGainMaxG, &kLineGainMaxB})
        EXPECT_NEAR(224, Key(*key), 3) << key->key;
    EXPECT_EQ(4, Settings().scanMode);
    const unsigned p = Pixels();
    ASSERT_EQ(5184u, p);
    // Colour files take 6 bytes a pixel, two for each of three channels: 6 * 5184 = 31104. Gray
    // files take two: 10368.
    EXPECT_EQ(31104, FileSize(SHADING_DARK));
    EXPECT_EQ(31104, FileSize(SHADING_GAIN));
    EXPECT_EQ(10368, FileSize(SHADING_GRAY_DARK));
    EXPECT_EQ(10368, FileSize(SHADING_GRAY_GAIN));

    // A white page read with the stored shading and identity tone: 239 and flat.
    SimRemoveSheet();
    InsertUniform(0.9);
    StartPage();
    Engine().FillGammaTbl(1, 1.0f, 1.0f, 1.0f);
    // The read uses the offsets and gains the calibration left in the engine, since the stored
    // shading was measured with them.
    const unsigned short* offsets[3] = {&Engine().m_OffsetR, &Engine().m_OffsetG, &Engine().m_OffsetB};
    const unsigned short* gains[3] = {&Engine().m_GainR, &Engine().m_GainG, &Engine().m_GainB};
    Calibration::SetColourAfeRegisters(offsets, gains);
    g_RegisterImage[0x42] = 0x26;
    g_RegisterImage[0x45] = 0x13;  // the paper moves, as in the shading reads and a page
    std::vector<unsigned char> line(3 * p);
    ASSERT_EQ(1, Engine().GetOneLine(line.data(), 1, 4));
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        for (unsigned x = 8; x < 5000; x += 37)  // the letter sheet ends at pixel 5100
            ASSERT_NEAR(239, line[c * p + x], 3) << x;
    }
}

namespace {

// The ASSERT ends only this helper, not the test that calls it. The calibration cases pass a
// reflectance of 0.
void InsertSheet(int kind, double reflectance)
{
    // Wider than the sensor, so that nothing but the sheet is seen.
    SimSheetSpec sheet = UniformSheet(reflectance, 9.0);
    sheet.kind = kind;
    ASSERT_EQ(1, SimInsertSheet(&sheet));
}

// One way to make Calibrate fail and the traces it may leave. A fault of 0 injects nothing,
// fileErrors counts the error boxes, and the two key flags tell how far the run got before it
// stopped.
struct FailureCase {
    const char* name;
    int sheetKind;
    double reflectance;
    int fault;  // armed for the fault-th call of its kind
    int faultAt;
    bool unwritableFolder;
    bool lightsReadable;  // the chip still answers afterwards
    size_t fileErrors;
    bool offsetKeys;
    bool gainKeys;
};

class EngineFailureTest : public EngineTest, public testing::WithParamInterface<FailureCase> {};

}  // namespace

TEST_P(EngineFailureTest, StopsWithTheLightsOffAndKeepsWhatWasStored)
{
    const FailureCase& c = GetParam();
    InsertSheet(c.sheetKind, c.reflectance);
    if (c.fault)
        SimInjectFault(c.fault, c.faultAt);
    // Kept because the blocked folder case overwrites the global path.
    const std::string store = g_IniPath;
    if (c.unwritableFolder) {
        // A file where the folder should be: it can be neither made nor written.
        WriteFileOfSize(m_Folder + "blocked", 1);
        std::snprintf(g_IniPath, kIniPathSize, "%sblocked\\vevazuz.ini", m_Folder.c_str());
    }
    CDialogScript boxes;
    boxes.Always("Error", IDOK);
    g_bCalibDataLoaded = 1;
    EXPECT_EQ(0, Engine().Calibrate());
    EXPECT_EQ(1, g_bCalibDataLoaded);
    EXPECT_EQ(c.fileErrors, boxes.Seen().size());
    if (c.lightsReadable) {
        EXPECT_EQ(0, SimGetRegister(0x29));
    }
    // Restored before the checks, so that they look into the test's own store and not the blocked
    // path.
    std::snprintf(g_IniPath, kIniPathSize, "%s", store.c_str());
    EXPECT_EQ(c.offsetKeys, Key(kLineOffsetR) >= 0);
    EXPECT_EQ(c.gainKeys, Key(kLineGainR) >= 0);
    EXPECT_EQ(-1, FileSize(SHADING_DARK));
    EXPECT_EQ(-1, FileSize(SHADING_GAIN));
}

// The key flags follow the order of the steps. Dim paper passes the dark offset but not the gain,
// so only offset keys exist; early read faults stop the run before either; the unplugging at read
// 40 comes after both were stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineFailureTest,
    testing::Values(
        FailureCase{"DimLight", SIM_SHEET_UNIFORM, 0.01, 0, 0, false, true, 0, true, false},
        FailureCase{"UnwritableFolder", SIM_SHEET_CALIBRATION, 0, 0, 0, true, true, 1, false, false},
        FailureCase{"UnpluggedInMidRead", SIM_SHEET_CALIBRATION, 0, SIM_FAULT_UNPLUG_AFTER_READ, 40, false, false, 0,
                    true, true},
        FailureCase{"FailedRead", SIM_SHEET_CALIBRATION, 0, SIM_FAULT_READ_FAILS, 2, false, true, 0, false, false},
        FailureCase{"ShortRead", SIM_SHEET_CALIBRATION, 0, SIM_FAULT_READ_SHORT, 4, false, true, 0, false, false}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(EngineSequenceTest, LitDarkStepsReadBlackAndWhiteStepsReadWhite)
{
    InsertCalibrationSheet();
    Engine().PrepareCalibration();
    ASSERT_EQ(1, Engine().LineOffset(0));
    ASSERT_EQ(1, Engine().LineGain());  // on the white lead-in
    CColorSheetCalibrator& e = Engine();
    // Dark shading comes before white shading, which needs its file. The && stops a step at its
    // first failing half, so the gray read runs only after the colour one succeeded.
    const std::vector<SheetStep> steps = {
        {"LitOffset", Calibration::SHEET_AREA_BLACK, [&e] { return e.LineOffset(1); }},
        {"WhiteGain", Calibration::SHEET_AREA_WHITE, [&e] { return e.LineGain(); }},
        {"DarkShading", Calibration::SHEET_AREA_BLACK, [&e] { return e.PixelOffset() && e.GrayPixelOffset(); }},
        {"WhiteShading", Calibration::SHEET_AREA_WHITE, [&e] { return e.PixelGain() && e.GrayPixelGain(); }},
    };
    ExpectStepsReadTheirAreas(steps, [&e](int area) { return e.SeekSheetArea(area); });
}
