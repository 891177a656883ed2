// Pages load the gamma tables and the calibration data again exactly when
// their inputs differ from the last load, and after every calibration.
#include <gtest/gtest.h>

#include <functional>

#include "calib_sim_fixture.h"
#include "device/chip/device_globals.h"
#include "device/control/scanner_api.h"
#include "device/models/calibration_reload.h"
#include "device/models/sensor_profile.h"

namespace {

// Each check fills the simulated chip RAM with garbage, runs a page start and compares one gamma
// bank and one dark bank with that garbage, so a load shows by its effect on memory. SetUp stores
// colour and grey shading rows first, giving both kinds of page data to load. The single test
// walks a list of changes through one fixture, and each page is judged against what the pages
// before it left loaded.
class ReloadTest : public CalibSimTest {
protected:
    void SetUp() override
    {
        CalibSimTest::SetUp();
        Build(kColourSheetModel, true);
        const unsigned p = Pixels();
        WriteRows(SHADING_DARK, {PatternRow(p, 1), PatternRow(p, 2), PatternRow(p, 3)});
        WriteRows(SHADING_GAIN, {PatternRow(p, 4), PatternRow(p, 5), PatternRow(p, 6)});
        WriteRows(SHADING_GRAY_DARK, {PatternRow(p, 7)});
        WriteRows(SHADING_GRAY_GAIN, {PatternRow(p, 8)});
        // No sheet to eject after a calibration.
        WriteKey(kTestCalib, 1);
    }

    // True means the sampled bank no longer holds the garbage. Bank 10 stands for the gamma tables
    // and bank 8 for the calibration data; the other banks are not compared.
    struct Loaded {
        bool gamma;
        bool calib;
    };

    // One page start over garbage: which banks it wrote.
    Loaded Page()
    {
        SimFillRamGarbage(++m_Seed);
        // The snapshots come after the fill and before the page start; taken earlier, the garbage
        // itself would count as a load.
        const Bytes gamma = GammaBank(10);
        const Entries dark = Bank(8);
        StartPage();
        return Loaded{GammaBank(10) != gamma, Bank(8) != dark};
    }

    unsigned m_Seed = 100;
};

}  // namespace

TEST_F(ReloadTest, OnlyChangedInputsLoadAgain)
{
    ScanSettings& s = Settings();
    // `change` may be null, for a page start with nothing altered; `gamma` and `calib` are the
    // loads expected from the page that follows it.
    struct Step {
        const char* what;
        std::function<void()> change;
        bool gamma;
        bool calib;
    };
    // Changes add up, so order matters: "colour again" expects a calibration load only because the
    // grey page came before it, and "the same window again" repeats 400 dpi from 50 to 500. Moving
    // or inserting a step can alter what its neighbours should expect.
    const std::vector<Step> steps = {
        {"the first page", nullptr, true, true},
        {"the same page again", nullptr, false, false},
        {"gamma setting 25", [&] { s.tone[0].gamma = 25; }, true, false},
        {"bright 20", [&] { s.tone[0].bright = 20; }, true, false},
        {"shadow 10", [&] { s.tone[0].shadow = 10; }, true, false},
        {"highlight 240", [&] { s.tone[0].highlight = 240; }, true, false},
        {"a red tone channel does not count", [&] { s.tone[1].gamma = 30; }, false, false},
        {"black and white", [&] { SetPage(SCANMODE_BW, 600, 0, 864); }, true, false},
        {"halftone after black and white", [&] { SetPage(SCANMODE_HALFTONE, 600, 0, 864); }, true, false},
        {"grey: the one-light rows", [&] { SetPage(SCANMODE_GRAY, 600, 0, 864); }, false, true},
        {"colour again", [&] { SetPage(SCANMODE_COLOR, 600, 0, 864); }, false, true},
        // Intended: a new resolution or window loads the shading rows again,
        // cut and resampled for it; the first page's rows would not fit it.
        {"300 dpi", [&] { SetPage(SCANMODE_COLOR, 300, 0, 864); }, false, true},
        {"400 dpi", [&] { SetPage(SCANMODE_COLOR, 400, 0, 864); }, false, true},
        {"left edge at half an inch", [&] { SetPage(SCANMODE_COLOR, 400, 50, 864); }, false, true},
        {"right edge at five inches", [&] { SetPage(SCANMODE_COLOR, 400, 50, 500); }, false, true},
        {"the same window again", nullptr, false, false},
        {"[Main] \"PixelOffset\" 0", [&] { WriteKey(kPixelOffsetSwitch, 0); }, false, true},
        {"[Main] \"PixelGain\" 0", [&] { WriteKey(kPixelGainSwitch, 0); }, false, true},
        {"[Main] \"FixGamma\" 1", [&] { WriteKey(kFixGamma, 1); }, true, false},
        {"a calibration in between", [&] { pScannerApi->CalibrateScanner(0); }, true, true},
        {"the page after it again", nullptr, false, false},
        {"a second calibration", [&] { pScannerApi->CalibrateScanner2(0); }, true, true},
        {"a successful calibration's cleared flag", [&] { g_bCalibDataLoaded = 0; }, false, true},
        {"the other sensor set", [&] { pSensorProfile->Select300Dpi(); }, false, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Calling an empty std::function would throw.
        if (step.change)
            step.change();
        const Loaded loaded = Page();
        EXPECT_EQ(step.gamma, loaded.gamma) << "gamma tables";
        EXPECT_EQ(step.calib, loaded.calib) << "calibration data";
        // Both flags must read 1 even after a page that loaded nothing, and after the step that
        // clears g_bCalibDataLoaded by hand.
        EXPECT_EQ(1, g_bGammaLoaded);
        EXPECT_EQ(1, g_bCalibDataLoaded);
    }
}
