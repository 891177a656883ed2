// The four-channel engine on its catalogue model (CModel19: sensor H, a
// fourth light, the film laid under the sensor line): the colour pass, the
// fourth light's pass and the mode-3 repeat.
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "device/calibration/calibration_math.h"
#include "device/calibration/four_channel_calibrator.h"
#include "device/chip/chip_register.h"
#include "device/chip/device_globals.h"
#include "device/chip/register_image.h"
#include "device/models/calibration_reload.h"
#include "device/models/model_catalogue.h"
#include "device/models/sensor_profile.h"
#include "engine_fixture.h"
#include "tests/calibration/calib_sim_fixture.h"
#include "tools/host/ui_automation.h"

namespace {

const int kModel = 19;

typedef std::array<unsigned char, kChipRegisterCount> RegisterBlock;

// The catalogue row with a cap on the line period.
class CCappedModel : public CApiTestModel {
public:
    CCappedModel(const SimModel& sim, const ApiModelSpec& spec, const std::string& folder, int cap)
        : CApiTestModel(sim.vendorId, sim.productId, spec, folder)
    {
        m_LinePeriodCap = cap;
    }
};

// An engine whose lit fourth-light readings show no light from the n-th on.
class CBlindFourthLight : public CFourChannelCalibrator {
public:
    explicit CBlindFourthLight(int from) : m_From(from) {}
    int FindWindowLevels(const unsigned char* line, int window, int* maxAverage, int* level, int low, int high,
                         int count) override
    {
        int result = CFourChannelCalibrator::FindWindowLevels(line, window, maxAverage, level, low, high, count);
        // Only the fourth light's line gain measures lit one-light lines.
        if (g_RegisterImage[CHIP_LIGHT] == CHIP_LIGHT_ONE && ++m_Seen >= m_From)
            result = *maxAverage = 0;
        return result;
    }

private:
    int m_From;
    int m_Seen = 0;
};

class FourChannelTest : public CalibSimTest {
protected:
    void SetUp() override
    {
        CalibSimTest::SetUp();
        UseModel(kModelRows[kModel - 1].resolutionMode);
    }

    void UseModel(int resolutionMode, int cap = 0)
    {
        Destroy();
        ASSERT_EQ(1, SimCatalogueModel(kModel, &m_Model));
        ResetSimulator();
        const ModelRow& row = kModelRows[kModel - 1];
        m_Spec = ApiModelSpec{row.profile, row.motorDpi, row.fastStepSize, resolutionMode, row.calibrator};
        Build(m_Spec);
        if (cap) {
            Destroy();
            pScannerModel = new CCappedModel(m_Model, m_Spec, m_Folder, cap);
        }
    }

    CFourChannelCalibrator& Engine() { return *static_cast<CFourChannelCalibrator*>(pCalibrator); }
    int Key(const StoreSetting& setting) const { return Store().GetInt(setting, -1); }
    long FileSize(ShadingFile file) const { return Store().GetShadingFileSize(file); }

    void InsertWhite(double reflectance = 0.9)
    {
        // Wider than the sensor, so that nothing but the film is seen.
        SimSheetSpec sheet = UniformSheet(reflectance, 9.0);
        ASSERT_EQ(1, SimInsertSheet(&sheet));
    }


    // The register blocks from 0x08 the chip received, in order.
    std::vector<RegisterBlock> SetupBlocks() const
    {
        std::vector<RegisterBlock> blocks;
        const std::vector<RegisterWrite> writes = Writes();
        for (size_t i = 0; i < writes.size(); ++i) {
            if (writes[i].single || writes[i].reg != CHIP_SENSOR_SETUP)
                continue;
            RegisterBlock block = {};
            for (size_t j = i; j < writes.size() && !writes[j].single && writes[j].reg >= CHIP_SENSOR_SETUP &&
                               writes[j].reg - CHIP_SENSOR_SETUP == int(j - i);
                 ++j)
                block[writes[j].reg] = writes[j].value;
            blocks.push_back(block);
        }
        return blocks;
    }

    // The fourth light's maximum 100-pixel window average at the engine's codes.
    int FourthWhite()
    {
        g_RegisterImage[CHIP_SHADING] = CHIP_SHADING_NONE;
        g_RegisterImage[CHIP_OFFSET_BLUE] = static_cast<unsigned char>(Engine().m_OffsetF);
        g_RegisterImage[CHIP_GAIN_BLUE] = static_cast<unsigned char>(Engine().m_GainF);
        std::vector<unsigned char> line(Pixels());
        EXPECT_EQ(1, Engine().GetOneFLine(line.data(), 1, 4));
        int maxAverage = 0, level = 0;
        Calibration::FindWindowLevels(line.data(), 100, &maxAverage, &level, 400, 1000, int(line.size()));
        return maxAverage;
    }

    ApiModelSpec m_Spec = {};
};

const std::vector<const StoreSetting*> kColourKeys = {
    &kLineOffsetR,  &kLineOffsetG,  &kLineOffsetB,  &kLineGainR,      &kLineGainG,        &kLineGainB,
    &kLineGainMaxR, &kLineGainMaxG, &kLineGainMaxB, &kAutoRedEnd,     &kAutoGreenEnd,     &kAutoBlueEnd,
    &kAutoGrayRedEnd, &kAutoGrayGreenEnd, &kAutoGrayBlueEnd, &kAutoClkEnd};
const std::vector<const StoreSetting*> kFourthGainKeys = {&kLineGainF, &kLineGainMaxF, &kAutoFourEnd,
                                                          &kAutoGrayFourEnd, &kAutoFourClkEnd};

}  // namespace

TEST_F(FourChannelTest, SelectLightSendsTheOutputCodeForEitherPass)
{
    const struct {
        int light;
        bool writes;
    } cases[] = {{0, false}, {1, true}, {2, true}, {3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.light);
        g_RegisterImage[CHIP_OUTPUT_A] = 0;
        SimClearLogs();
        Engine().SelectLight(c.light);
        if (c.writes) {
            EXPECT_EQ(0x96, g_RegisterImage[CHIP_OUTPUT_A]);
            EXPECT_EQ(std::vector<RegisterWrite>({{CHIP_OUTPUT_A, 0x96, true}}), Writes());
        } else {
            EXPECT_EQ(0, g_RegisterImage[CHIP_OUTPUT_A]);
            EXPECT_TRUE(Writes().empty());
        }
    }
}

TEST_F(FourChannelTest, PrepareZeroesTheOffsetsKeepsTheGainsAndFeedsNothing)
{
    InsertWhite();
    const double lead = Sheet().lead;
    CFourChannelCalibrator& e = Engine();
    e.SetOffsetR(5), e.SetOffsetG(6), e.SetOffsetB(7), e.SetOffsetF(8);
    e.SetGainR(11), e.SetGainG(12), e.SetGainB(13), e.SetGainF(14);
    SimClearLogs();
    e.PrepareCalibration();
    EXPECT_EQ(std::vector<unsigned short>({0, 0, 0, 0, 11, 12, 13, 14}),
              std::vector<unsigned short>({e.m_OffsetR, e.m_OffsetG, e.m_OffsetB, e.m_OffsetF, e.m_GainR, e.m_GainG,
                                           e.m_GainB, e.m_GainF}));
    for (unsigned char command : Commands())
        EXPECT_NE(CHIP_CMD_FORWARD, command);
    EXPECT_EQ(CHIP_CMD_IDLE, Commands().back());
    EXPECT_EQ(lead, Sheet().lead);
    EXPECT_FALSE(SetupBlocks().empty());
}

TEST_F(FourChannelTest, CalibratesTheColoursThenTheFourthLight)
{
    // A dense film: the fourth light needs a longer line than the colours.
    InsertWhite(0.2);
    const double lead = Sheet().lead;
    g_bCalibDataLoaded = 1;
    SimClearLogs();
    ASSERT_EQ(1, Engine().Calibrate());
    EXPECT_EQ(0, SimGetRegister(CHIP_LIGHT));
    EXPECT_EQ(0, g_bCalibDataLoaded);
    EXPECT_EQ(SCANMODE_COLOR, Settings().scanMode);
    // The film stays where it was laid: the readers stop the motor and nothing feeds.
    EXPECT_EQ(lead, Sheet().lead);
    for (unsigned char command : Commands())
        EXPECT_NE(CHIP_CMD_FORWARD, command);

    EXPECT_STREQ("Shadding 600", Store().GetSectionName());
    for (const StoreSetting* key : kColourKeys)
        EXPECT_LE(0, Key(*key)) << key->key;
    EXPECT_LE(0, Key(kLineOffsetF));
    for (const StoreSetting* key : kFourthGainKeys)
        EXPECT_LE(0, Key(*key)) << key->key;
    // The colour pass measures the timing at the gains it holds and leaves them.
    CFourChannelCalibrator& e = Engine();
    EXPECT_EQ(std::vector<int>({25, 25, 25}), std::vector<int>({e.m_GainR, e.m_GainG, e.m_GainB}));
    EXPECT_EQ(std::vector<int>({25, 25, 25}), std::vector<int>({Key(kLineGainR), Key(kLineGainG), Key(kLineGainB)}));
    EXPECT_EQ(e.m_GainF, Key(kLineGainF));
    EXPECT_NEAR(224, Key(kLineGainMaxF), 3);
    // The fourth light's pass comes last: the chip keeps its timing (in the
    // green window), and so does the profile, not the colour pass's.
    EXPECT_EQ(ChipWord(CHIP_GREEN_OFF), Key(kAutoFourEnd));
    EXPECT_EQ(Key(kAutoFourEnd), Key(kAutoGrayFourEnd));
    EXPECT_EQ(ChipWord(CHIP_LINE_PERIOD), Key(kAutoFourClkEnd));
    EXPECT_EQ(pSensorProfile->GetLinePeriod(), Key(kAutoFourClkEnd));
    EXPECT_LT(Key(kAutoClkEnd), Key(kAutoFourClkEnd));

    const long p = pSensorProfile->GetPixelsPerLine();
    EXPECT_EQ(6 * p, FileSize(SHADING_DARK));
    EXPECT_EQ(6 * p, FileSize(SHADING_GAIN));
    for (ShadingFile file : {SHADING_GRAY_DARK, SHADING_GRAY_GAIN, SHADING_FOURTH_DARK, SHADING_FOURTH_GAIN,
                             SHADING_FOURTH_DARK_COPY, SHADING_FOURTH_GAIN_COPY})
        EXPECT_EQ(2 * p, FileSize(file)) << ShadingFileStem(file);
    EXPECT_EQ(ShadingFileBytes(SHADING_FOURTH_DARK), ShadingFileBytes(SHADING_FOURTH_DARK_COPY));
    EXPECT_EQ(ShadingFileBytes(SHADING_FOURTH_GAIN), ShadingFileBytes(SHADING_FOURTH_GAIN_COPY));
}

namespace {

struct FourthGainCase {
    const char* name;
    double reflectance;
    int cap;
    bool capped;  // the exposure cannot reach white: the gain code makes up for it
    int tolerance;
};

void PrintTo(const FourthGainCase& c, std::ostream* out) { *out << c.name; }

class FourthGainTest : public FourChannelTest, public testing::WithParamInterface<FourthGainCase> {};

}  // namespace

TEST_P(FourthGainTest, BringsTheFourthLightsWhiteTo224)
{
    const FourthGainCase& c = GetParam();
    UseModel(2, c.cap);
    InsertWhite(c.reflectance);
    CFourChannelCalibrator& e = Engine();
    e.PrepareCalibration();
    e.SelectLight(CFourChannelCalibrator::kFourthLight);
    ASSERT_EQ(1, e.FourLineOffset(0));
    EXPECT_EQ(e.m_OffsetF, Key(kLineOffsetF));
    ASSERT_EQ(1, e.FourLineGain());

    CSensorProfile& profile = *pSensorProfile;
    EXPECT_EQ(e.m_GainF, Key(kLineGainF));
    EXPECT_EQ(c.capped, e.m_GainF > 1) << e.m_GainF;
    // The stored timing is the one the chip measured the fourth light's
    // white with, here and below.
    EXPECT_EQ(ChipWord(CHIP_GREEN_OFF), Key(kAutoFourEnd));
    EXPECT_EQ(Key(kAutoFourEnd), Key(kAutoGrayFourEnd));
    EXPECT_EQ(ChipWord(CHIP_LINE_PERIOD), Key(kAutoFourClkEnd));
    EXPECT_EQ(profile.GetLinePeriod(), Key(kAutoFourClkEnd));
    if (c.cap) {
        EXPECT_EQ(c.cap, Key(kAutoFourClkEnd));
    }
    EXPECT_NEAR(224, FourthWhite(), c.tolerance);
    // Only the fourth light's keys were written.
    EXPECT_EQ(-1, Key(kLineGainR));
    EXPECT_EQ(-1, Key(kAutoClkEnd));
}

INSTANTIATE_TEST_SUITE_P(Cases, FourthGainTest,
                         testing::Values(FourthGainCase{"ByExposure", 0.9, 0, false, 3},
                                         // Codes near 20 step by 3 %, and the ratio counts code 1 (0.963) as 1.
                                         FourthGainCase{"CappedByGain", 0.1, 3200, true, 9}),
                         [](const testing::TestParamInfo<FourthGainCase>& info) { return std::string(info.param.name); });

TEST_F(FourChannelTest, TheNextCalibrationStartsTheFourthLightFromItsLastGainCode)
{
    // A cap that the dense film's light cannot be exposed within leaves a gain code above 1.
    UseModel(2, 3200);
    InsertWhite(0.1);
    ASSERT_EQ(1, Engine().Calibrate());
    const unsigned char first = static_cast<unsigned char>(Engine().m_GainF);
    ASSERT_LT(1, first);

    SimClearLogs();
    ASSERT_EQ(1, Engine().Calibrate());
    // The first lit read of the fourth light alone (no red window) is its line gain's first.
    bool found = false;
    for (const RegisterBlock& block : SetupBlocks()) {
        if (block[CHIP_LIGHT] != CHIP_LIGHT_ONE || block[CHIP_LINE_MODE] != CHIP_LINE_ONE_LIGHT ||
            block[CHIP_RED_OFF] || block[CHIP_RED_OFF + 1])
            continue;
        EXPECT_EQ(first, block[CHIP_GAIN_BLUE]);
        found = true;
        break;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(Engine().m_GainF, Key(kLineGainF));
}

namespace {

struct FourthFailureCase {
    const char* name;
    double reflectance;
    int blindFrom;     // 0, or the lit fourth-light reading from which no light shows
};

void PrintTo(const FourthFailureCase& c, std::ostream* out) { *out << c.name; }

class FourthFailureTest : public FourChannelTest, public testing::WithParamInterface<FourthFailureCase> {};

}  // namespace

TEST_P(FourthFailureTest, FailsTheCalibrationWithTheLightsOffAndNoFourthGain)
{
    const FourthFailureCase& c = GetParam();
    if (c.blindFrom) {
        delete pCalibrator;
        pCalibrator = new CBlindFourthLight(c.blindFrom);
    }
    InsertWhite(c.reflectance);
    CDialogScript boxes;
    g_bCalibDataLoaded = 1;
    EXPECT_EQ(0, Engine().Calibrate());
    EXPECT_EQ(0, SimGetRegister(CHIP_LIGHT));
    EXPECT_EQ(1, g_bCalibDataLoaded);
    EXPECT_TRUE(boxes.Seen().empty());
    // The colour pass's and the fourth light's offset keys stay stored, but
    // no shading row of the failed calibration is left to pass for one.
    for (const StoreSetting* key : kColourKeys)
        EXPECT_LE(0, Key(*key)) << key->key;
    EXPECT_LE(0, Key(kLineOffsetF));
    for (const StoreSetting* key : kFourthGainKeys)
        EXPECT_EQ(-1, Key(*key)) << key->key;
    for (ShadingFile file : {SHADING_DARK, SHADING_GAIN, SHADING_GRAY_GAIN, SHADING_FOURTH_DARK})
        EXPECT_EQ(-1, FileSize(file)) << ShadingFileStem(file);
    EXPECT_EQ(1, Store().IsCalibrationNeeded());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FourthFailureTest,
    testing::Values(
        // The colours still expose; the fourth light would need more than the longest line.
        FourthFailureCase{"TooDenseForTheFourthLight", 0.05, 0},
        FourthFailureCase{"NoLightInTheExposureReading", 0.9, 1},
        // The three exposure readings pass; the gain reading sees nothing.
        FourthFailureCase{"NoLightInTheGainReading", 0.9, 4}),
    [](const testing::TestParamInfo<FourthFailureCase>& info) { return std::string(info.param.name); });
