// The calibration engines as their classes stand before their sequences:
// constructor values, the base behaviour, the forwarding engine, and the
// measuring helpers every engine shares.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "device/calibration/color_calibrator.h"
#include "device/calibration/color_sheet_calibrator.h"
#include "device/calibration/color_sheet_calibrator2.h"
#include "device/calibration/four_channel_calibrator.h"
#include "device/calibration/gray_calibrator.h"
#include "device/calibration/gray_sheet_calibrator.h"
#include "device/chip/scan_control.h"
#include "device/models/model_collaborators.h"

namespace {

// Reads the fields by name, so it takes any engine class that has these six, temporaries included.
// The order, offsets before gains and red, green, blue within each, is the one the expected lists
// use.
template <class T>
std::vector<unsigned short> Colour(const T& e)
{
    return {e.m_OffsetR, e.m_OffsetG, e.m_OffsetB, e.m_GainR, e.m_GainG, e.m_GainB};
}

template <class T>
std::vector<unsigned short> Gray(const T& e)
{
    return {e.m_Offset, e.m_Gain};
}

TEST(CalibratorTest, EnginesStartFromTheirOwnValues)
{
    const std::vector<unsigned short> colour = {0, 0, 0, 0x4000, 0x4000, 0x4000};
    const std::vector<unsigned short> gray = {0, 0x4000};
    EXPECT_EQ(colour, Colour(CColorSheetCalibrator()));
    EXPECT_EQ(colour, Colour(CColorSheetCalibrator2()));
    EXPECT_EQ(colour, Colour(CColorCalibrator()));
    EXPECT_EQ(gray, Gray(CGraySheetCalibrator()));
    EXPECT_EQ(gray, Gray(CGrayCalibrator()));
    // This engine has a fourth channel and its own starting gains, so neither helper above fits
    // and its eight fields are listed here.
    CFourChannelCalibrator four;
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((std::vector<unsigned short>{0, 0, 0, 0, 25, 25, 25, 1}),
              (std::vector<unsigned short>{four.m_OffsetR, four.m_OffsetG, four.m_OffsetB, four.m_OffsetF,
                                           four.m_GainR, four.m_GainG, four.m_GainB, four.m_GainF}));

    EXPECT_EQ(512, CColorSheetCalibrator().m_nShadingLines);
    EXPECT_EQ(512, CColorSheetCalibrator2().m_nShadingLines);
    EXPECT_EQ(1024, CGraySheetCalibrator().m_nShadingLines);
    EXPECT_EQ(200, CColorCalibrator().m_nShadingLines);
    EXPECT_EQ(1024, CGrayCalibrator().m_nShadingLines);
    EXPECT_EQ(512, four.m_nShadingLines);

    CColorSheetCalibrator sheet;
    // Comparing all six fields afterwards shows that each setter changes its own field and leaves
    // the others at their starting values.
    sheet.SetOffsetG(0x23);
    sheet.SetGainB(17);
    EXPECT_EQ((std::vector<unsigned short>{0, 0x23, 0, 0x4000, 0x4000, 17}), Colour(sheet));
}

// What the Calibrate of the scan control reports.
class CCalibratingControl : public CScanControl {
public:
    // Returns the running count, so the first call after a reset gives 1, the value the test
    // expects both as the engine's result and as the number of calls.
    int CalibrateDevice() override { return ++m_Calls; }
    int IsPaperOn() override { return 0; }
    int IsPaperOn2() override { return 0; }
    int GetSensorState() override { return 0; }
    int IsButtonOn() override { return 0; }
    short IsButtonDown() override { return 0; }
    int IsPaperRaw() override { return 0; }
    void InitColorRegisters() override {}
    void InitSingleLightRegisters() override {}
    int m_Calls = 0;
};

// Without a model's profile and port every engine but the forwarding one
// fails at once; the one-channel engines' colour shading steps have nothing
// to do and succeed anyway.
TEST(CalibratorTest, WithoutAModelOnlyTheForwardingEngineCalibrates)
{
    CCalibratingControl control;
    pScanControl = &control;
    // Walks the kinds as plain integers, which relies on the enumerators being consecutive from
    // the first to the last named here. A kind added after the last needs a new upper bound.
    for (int kind = CALIBRATOR_COLOR_SHEET; kind <= CALIBRATOR_FOUR_CHANNEL; ++kind) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        std::unique_ptr<CCalibrator> engine(CreateCalibrator(static_cast<CalibratorKind>(kind)));
        ASSERT_TRUE(engine);
        const int forwarding = kind == CALIBRATOR_FORWARDING;
        // Reset for each kind; otherwise the forwarding engine's call would still be counted for
        // the kinds after it.
        control.m_Calls = 0;
        EXPECT_EQ(forwarding, engine->Calibrate());
        EXPECT_EQ(forwarding, control.m_Calls);
        const int oneChannel = kind == CALIBRATOR_GRAY_SHEET || kind == CALIBRATOR_GRAY;
        EXPECT_EQ(0, engine->LineOffset());
        EXPECT_EQ(0, engine->LineGain());
        EXPECT_EQ(oneChannel, engine->PixelOffset());
        EXPECT_EQ(oneChannel, engine->PixelGain());
        EXPECT_EQ(0, engine->GrayPixelOffset());
        EXPECT_EQ(0, engine->GrayPixelGain());
    }
    // The control is a local object, so the pointer must not outlive it. Clearing it also prepares
    // the next check: with no scan control even the forwarding engine returns 0.
    pScanControl = nullptr;
    EXPECT_EQ(0, std::unique_ptr<CCalibrator>(CreateCalibrator(CALIBRATOR_FORWARDING))->Calibrate());
    // The value just past the last kind gives null, not some default engine.
    EXPECT_EQ(nullptr, CreateCalibrator(static_cast<CalibratorKind>(CALIBRATOR_FOUR_CHANNEL + 1)));
}

// Every engine measures alike: worked examples of the window levels, the
// gain code and the offset step (more cases: tests/calibration).
TEST(CalibratorTest, EveryEngineMeasuresWithTheSharedHelpers)
{
    // Window sums of two: 500, 390, 300, 250, 120; the first below 400 is
    // the level, the largest average 250.
    const unsigned char line[] = {250, 250, 140, 160, 90, 30};
    // The fraction of a code is dropped: 2.0 gives (2.0 - 0.896) / 0.067 = 16.5, so 16, and 3.5
    // gives 32 + 0.71 / 0.201 = 35.5, so 35.
    const struct {
        float ratio;
        unsigned short code;
    } gains[] = {{0.9f, 0}, {2.0f, 16}, {3.5f, 35}};  // 0.896 + 0.067 code; 2.79 + 0.201 (code - 32)
    // Against the limits 400 and 1000, a level of 300 raises the code by 2, 2000 lowers it by 2,
    // and 700 lies between them, so the code stays and the step reports settled.
    const struct {
        int level;
        int settled;
        unsigned short code;  // from 0x04
    } steps[] = {{300, 0, 0x06}, {700, 1, 0x04}, {2000, 0, 0x02}};
    for (int kind = CALIBRATOR_COLOR_SHEET; kind <= CALIBRATOR_FOUR_CHANNEL; ++kind) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        std::unique_ptr<CCalibrator> engine(CreateCalibrator(static_cast<CalibratorKind>(kind)));
        // Neither -1 is an expected result, so an output the call leaves unwritten fails the
        // checks.
        int maxAverage = -1, level = -1;
        // The largest sum, 500, over a window of 2 gives the 250 that is both returned and stored
        // in maxAverage.
        EXPECT_EQ(250, engine->FindWindowLevels(line, 2, &maxAverage, &level, 400, 1000, 6));
        EXPECT_EQ(250, maxAverage);
        EXPECT_EQ(390, level);
        for (const auto& g : gains) {
            // No case expects 0xFFFF, so a code that was never written shows up.
            unsigned short code = 0xFFFF;
            engine->GainCodeFromRatio(g.ratio, &code);
            EXPECT_EQ(g.code, code) << g.ratio;
        }
        for (const auto& st : steps) {
            // Each case starts again from 0x04, so the steps don't add up from one case to the
            // next.
            unsigned short code = 0x04;
            EXPECT_EQ(st.settled, engine->StepOffsetCode(st.level, 400, 1000, &code)) << st.level;
            EXPECT_EQ(st.code, code) << st.level;
        }
    }
}

}  // namespace
