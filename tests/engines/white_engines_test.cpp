// The colour engine that calibrates on a white sheet, the second colour
// sheet engine's sheet test, and the forwarding engine of the command-driven
// scanner.
#include <gtest/gtest.h>

#include <string>

#include "device/calibration/calibration_math.h"
#include "device/calibration/color_calibrator.h"
#include "device/calibration/color_sheet_calibrator2.h"
#include "device/calibration/forwarding_calibrator.h"
#include "device/chip/device_globals.h"
#include "device/chip/register_image.h"
#include "device/control/chip_scan_control.h"
#include "device/models/sensor_profile.h"
#include "engine_fixture.h"

namespace {

// CModel04's values: the 600-dpi sensor G with its own 300-dpi set.
const ApiModelSpec kWhiteSheetModel = {SENSOR_PROFILE_G, 738, 600, 2, CALIBRATOR_COLOR};
// CModel05's: sensor D, the engine with the sheet test.
const ApiModelSpec kDocumentModel = {SENSOR_PROFILE_D, 738, 600, 2, CALIBRATOR_COLOR_SHEET2};

// Shared set-up for the tests that run on catalogue model 4. Each test still has to call
// BuildWithMode itself, since SetUp prepares only the simulated scanner and leaves the choice of
// resolution mode open.
class WhiteEngineTest : public CalibSimTest {
protected:
    void SetUp() override
    {
        CalibSimTest::SetUp();
        ASSERT_EQ(1, SimCatalogueModel(4, &m_Model));
        ResetSimulator();
    }
    void BuildWithMode(int mode)
    {
        // The constant is copied so that the tests differ from it in the resolution mode alone.
        ApiModelSpec spec = kWhiteSheetModel;
        spec.resolutionMode = mode;
        Build(spec);
    }
    // The cast is unchecked, so call this only after a Build whose spec names CALIBRATOR_COLOR.
    CColorCalibrator& Engine() { return *static_cast<CColorCalibrator*>(pCalibrator); }
    void InsertWhite()
    {
        SimSheetSpec sheet = UniformSheet(0.9, 9.0);
        ASSERT_EQ(1, SimInsertSheet(&sheet));
    }
    long Size(ShadingFile file) const { return Store().GetShadingFileSize(file); }
    // The default of -1 tells a key that is absent from one that holds 0, which is a possible line
    // offset.
    int Key(const StoreSetting& key) const { return Store().GetInt(key, -1); }
};

struct ModeCase {
    int mode;
    bool set300;  // calibrated: its section and files exist
    bool set600;
    int finalDpi;
};

class WhiteEngineModeTest : public WhiteEngineTest, public testing::WithParamInterface<ModeCase> {};

}  // namespace

TEST_P(WhiteEngineModeTest, CalibratesTheSetsOfTheModelsModeAndEndsOnTheLast)
{
    const ModeCase& c = GetParam();
    BuildWithMode(c.mode);
    InsertWhite();
    // Cleared after the sheet goes in, so that the commands counted below come from Calibrate
    // alone.
    SimClearLogs();
    ASSERT_EQ(1, Engine().Calibrate());
    // Has to be checked before the loop below, which selects each set in turn and so changes the
    // profile's current resolution.
    EXPECT_EQ(c.finalDpi, pSensorProfile->GetDpi());
    EXPECT_EQ(0, SimGetRegister(0x29));

    // Every pass feeds the sheet in first: once per calibrated set.
    int feeds = 0;
    for (unsigned char command : Commands())
        feeds += command == 0x01;
    // Mode 1 calibrates the 300-dpi set only, so 1 + 0 gives one expected feed.
    EXPECT_EQ(int(c.set300) + int(c.set600), feeds);

    const struct {
        bool calibrated;
        void (CSensorProfile::*select)();
    } sets[] = {{c.set600, &CSensorProfile::Select600Dpi}, {c.set300, &CSensorProfile::Select300Dpi}};
    // Both sets are visited in either mode, so the test also proves that the set outside the mode
    // was left without files and keys.
    for (const auto& set : sets) {
        (pSensorProfile->*set.select)();
        SCOPED_TRACE(Store().GetSectionName());
        const long p = pSensorProfile->GetPixelsPerLine();
        // Colour files hold three channels of two-byte entries per pixel, hence 6 * p; the gray
        // gain has a single channel, hence 2 * p. A size of -1 stands for a file that doesn't
        // exist.
        EXPECT_EQ(set.calibrated ? 6 * p : -1, Size(SHADING_DARK));
        EXPECT_EQ(set.calibrated ? 6 * p : -1, Size(SHADING_GAIN));
        EXPECT_EQ(set.calibrated ? 2 * p : -1, Size(SHADING_GRAY_GAIN));
        EXPECT_EQ(set.calibrated, Key(kLineOffsetR) >= 0);
        EXPECT_EQ(set.calibrated, Key(kAutoClkEnd) > 0);
        if (set.calibrated) {
            // Accepts 221 to 227. It is asked only of a calibrated set, because the other one
            // would yield the default of -1.
            EXPECT_NEAR(224, Key(kLineGainMaxG), 3);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, WhiteEngineModeTest,
                         testing::Values(ModeCase{1, true, false, 300}, ModeCase{2, false, true, 600}),
                         [](const testing::TestParamInfo<ModeCase>& info) {
                             return "Mode" + std::to_string(info.param.mode);
                         });

TEST_F(WhiteEngineTest, TheDarkStepsReadWithTheLightsOffInTheirBand)
{
    BuildWithMode(2);
    InsertWhite();
    // The steps are called one by one here instead of through Calibrate, so the preparation has to
    // be done by hand first.
    Engine().PrepareCalibration();
    ASSERT_EQ(1, Engine().LineOffset());
    // Read again with the final codes: every channel's darkest window in 2000..2500.
    for (int c = 0; c < 3; ++c)
        g_RegisterImage[0x38 + c] = static_cast<unsigned char>((&Engine().m_OffsetR)[c]);
    const unsigned p = Pixels();
    // The channels lie one after another, p bytes each, so channel c starts at c * p.
    std::vector<unsigned char> line(3 * p);
    ASSERT_EQ(1, Engine().GetOneLine(line.data(), 0, 5));
    for (int c = 0; c < 3; ++c) {
        int maxAverage = 0, level = 0;
        Calibration::FindWindowLevels(line.data() + c * p, 100, &maxAverage, &level, 2000, 2500, int(p));
        EXPECT_LE(2000, level) << c;
        EXPECT_GE(2500, level) << c;
    }

    // The dark rows are read with the lights off over the white sheet: they
    // hold the offset level, nowhere near white.
    ASSERT_EQ(1, Engine().LineGain());
    ASSERT_EQ(1, Engine().PixelOffset());
    EXPECT_EQ(0, SimGetRegister(0x29));
    ASSERT_EQ(1, Engine().GrayPixelOffset());
    EXPECT_EQ(0, SimGetRegister(0x29));
    for (ShadingFile file : {SHADING_DARK, SHADING_GRAY_DARK}) {
        // An entry takes two bytes, and the whole file is then read as one row of that many
        // entries from row 0.
        const long entries = Size(file) / 2;
        std::vector<unsigned char> rows(2 * entries);
        ASSERT_EQ(1, Store().ReadShadingRows(file, rows.data(), unsigned(entries), 0));
        // Looking at every 97th entry samples the full length of all channels without a check per
        // pixel.
        for (long i = 0; i < entries; i += 97)
            ASSERT_GT(40, rows[2 * i]) << file << " entry " << i;
    }
}

TEST_F(CalibSimTest, TheSecondSheetEngineWantsItsSheetBesideTheBacking)
{
    ASSERT_EQ(1, SimCatalogueModel(5, &m_Model));
    struct Case {
        const char* name;
        double sheetLeft;  // 0: the sheet covers the sensor from its first pixel
        int present;
        int calibrated;
    } cases[] = {{"guided", m_Model.sheetLeft, 1, 1}, {"covering", 0, 0, 0}};
    // The table took its copy of the model's own sheetLeft before the loop starts to overwrite
    // that field.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before ResetSimulator, so that the simulator starts afresh with the changed
        // geometry.
        m_Model.sheetLeft = c.sheetLeft;
        ResetSimulator();
        Build(kDocumentModel);
        // Without this the second case would find the line gain that the first one stored, and the
        // check for its absence would fail.
        DeleteFileA(Store().GetIniPath());
        CColorSheetCalibrator2& engine = *static_cast<CColorSheetCalibrator2*>(pCalibrator);
        SimSheetSpec sheet = {};
        sheet.kind = SIM_SHEET_CALIBRATION;
        ASSERT_EQ(1, SimInsertSheet(&sheet));
        engine.PrepareCalibration();
        EXPECT_EQ(c.present, engine.IsSheetPresent());

        // Calibrate gets a newly inserted sheet, not the one that the presence test has already
        // worked on.
        SimRemoveSheet();
        ASSERT_EQ(1, SimInsertSheet(&sheet));
        EXPECT_EQ(c.calibrated, engine.Calibrate());
        EXPECT_EQ(0, SimGetRegister(0x29));
        // The offset is expected in both cases but the gain only in the guided one: a failed sheet
        // test ends the calibration after the line offset and before the line gain is stored.
        EXPECT_LE(0, Store().GetInt(kLineOffsetR, -1));
        EXPECT_EQ(c.calibrated != 0, Store().GetInt(kLineGainR, -1) >= 0);
    }
}

namespace {

// The command-driven scanner's own calibration, as the forwarding engine meets it.
class CCalibratingControl : public CChipScanControl {
public:
    CCalibratingControl() : CChipScanControl(600, 350) {}
    // Counts the call and hands back whatever the test has set, so that both outcomes can be seen
    // passing through the engine.
    int CalibrateDevice() override
    {
        ++m_Calls;
        return m_Result;
    }
    int m_Result = 1;
    int m_Calls = 0;
};

}  // namespace

TEST_F(CalibSimTest, TheForwardingEngineLeavesCalibrationToTheScanControl)
{
    CForwardingCalibrator engine;
    // The test keeps this pointer to script and count the calls, while ownership passes to the
    // model through pScanControl. The control it replaces is deleted first.
    CCalibratingControl* control = new CCalibratingControl;
    delete pScanControl;
    pScanControl = control;  // the model deletes it
    g_hDevice = kNoCmdLibDevice;
    const short scanMode = Settings().scanMode;
    // Success and failure are both tried, since an engine that returned a constant would pass with
    // one of them.
    for (int result : {1, 0}) {
        control->m_Result = result;
        SimClearLogs();
        EXPECT_EQ(result, engine.Calibrate());
        EXPECT_TRUE(Calls(SIM_CALL_WRITE).empty());
    }
    EXPECT_EQ(2, control->m_Calls);
    EXPECT_EQ(scanMode, Settings().scanMode);
    // Puts the global back for later tests. The checks above are all EXPECTs, which don't leave
    // the function, so a failed one can't skip this line.
    g_hDevice = 0;
}

