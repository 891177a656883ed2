// The one-channel engines on their catalogue models: CGraySheetCalibrator on
// the calibration sheet, CGrayCalibrator on a white sheet, green light only.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "device/calibration/calibration_lines.h"
#include "device/calibration/calibration_math.h"
#include "device/calibration/gray_calibrator.h"
#include "device/calibration/gray_sheet_calibrator.h"
#include "device/chip/chip_register.h"
#include "device/chip/device_globals.h"
#include "device/chip/register_image.h"
#include "device/chip/scan_control.h"
#include "device/models/calibration_reload.h"
#include "device/models/sensor_profile.h"
#include "engine_fixture.h"
#include "tests/calibration/calib_sim_fixture.h"
#include "tools/host/ui_automation.h"

namespace {

struct OneChannelEngine {
    const char* name;
    int model;      // CModelNN, whose catalogue row the test model copies
    int sheetKind;  // what the engine calibrates on
    short scanMode; // what Calibrate leaves in the settings copy
    int exposureIterations;
};

const OneChannelEngine kGraySheet = {"GraySheet06", 6, SIM_SHEET_CALIBRATION, SCANMODE_COLOR, 3};
const OneChannelEngine kGray = {"Gray08", 8, SIM_SHEET_UNIFORM, SCANMODE_GRAY, 6};

void PrintTo(const OneChannelEngine& e, std::ostream* out) { *out << e.name; }

// The catalogue row with other line-period limits.
class CLimitedModel : public CApiTestModel {
public:
    CLimitedModel(const SimModel& sim, const ApiModelSpec& spec, const std::string& folder, int maxPeriod, int cap)
        : CApiTestModel(sim.vendorId, sim.productId, spec, folder)
    {
        m_MaxLinePeriod = maxPeriod;
        m_LinePeriodCap = cap;
    }
};

class GrayEngineTest : public CalibSimTest {
protected:
    // The engine's catalogue model on the simulator; resolutionMode 0 keeps the row's.
    void UseModel(const OneChannelEngine& e, int resolutionMode = 0)
    {
        Destroy();
        ASSERT_EQ(1, SimCatalogueModel(e.model, &m_Model));
        ResetSimulator();
        const ModelRow& row = kModelRows[e.model - 1];
        m_Spec = ApiModelSpec{row.profile, row.motorDpi, row.fastStepSize,
                              resolutionMode ? resolutionMode : row.resolutionMode, row.calibrator};
        Build(m_Spec);
        ASSERT_NE(nullptr, pCalibrator);
        // Each model starts from an empty store.
        DeleteFileA(g_IniPath);
    }
    void UseLimits(int maxPeriod, int cap)
    {
        Destroy();
        pScannerModel = new CLimitedModel(m_Model, m_Spec, m_Folder, maxPeriod, cap);
    }

    void InsertSheet(int kind, double reflectance = 0.9)
    {
        // Wider than the sensor, so that nothing but the sheet is seen.
        SimSheetSpec sheet = UniformSheet(reflectance, 9.0);
        sheet.kind = kind;
        if (kind == SIM_SHEET_CALIBRATION)
            sheet.width = 0;
        ASSERT_EQ(1, SimInsertSheet(&sheet));
    }

    unsigned short& Offset()
    {
        if (auto* sheet = dynamic_cast<CGraySheetCalibrator*>(pCalibrator))
            return sheet->m_Offset;
        return dynamic_cast<CGrayCalibrator&>(*pCalibrator).m_Offset;
    }
    unsigned short& Gain()
    {
        if (auto* sheet = dynamic_cast<CGraySheetCalibrator*>(pCalibrator))
            return sheet->m_Gain;
        return dynamic_cast<CGrayCalibrator&>(*pCalibrator).m_Gain;
    }
    int LineOffset(int readMode)
    {
        if (auto* sheet = dynamic_cast<CGraySheetCalibrator*>(pCalibrator))
            return sheet->LineOffset(readMode);
        return pCalibrator->LineOffset();
    }

    int Key(const StoreSetting& setting) const { return Store().GetInt(setting, -1); }
    long FileSize(ShadingFile file) const { return Store().GetShadingFileSize(file); }

    // One averaged line of the green light with the given AFE codes, no shading.
    std::vector<unsigned char> GreenLine(int lit, unsigned short offset, unsigned short gain, unsigned char motor)
    {
        pScanControl->InitColorRegisters();
        g_RegisterImage[CHIP_OFFSET_BLUE] = static_cast<unsigned char>(offset);
        g_RegisterImage[CHIP_GAIN_BLUE] = static_cast<unsigned char>(gain);
        const unsigned char afeSetup[4] = {0, 0, 0x40, 0};
        std::copy(afeSetup, afeSetup + 4, g_RegisterImage + CHIP_AFE_SETUP);
        g_RegisterImage[CHIP_SHADING] = CHIP_SHADING_NONE;
        g_RegisterImage[CHIP_MOTOR] = motor;
        std::vector<unsigned char> line(Pixels());
        EXPECT_EQ(1, Calibration::ReadCalibrationLine(Calibration::kOneChannelReader, line.data(), lit, 4));
        return line;
    }
    // The level and the maximum 200-pixel window average of a line, in a band.
    static void Levels(const std::vector<unsigned char>& line, int low, int high, int* level, int* maxAverage)
    {
        Calibration::FindWindowLevels(line.data(), 200, maxAverage, level, low, high, int(line.size()));
    }
    int WhiteMaximum(unsigned char motor)
    {
        int level = 0, maxAverage = 0;
        Levels(GreenLine(1, Offset(), Gain(), motor), 800, 2000, &level, &maxAverage);
        return maxAverage;
    }
    int LineReads() const
    {
        const std::vector<unsigned char> commands = Commands();
        return int(std::count(commands.begin(), commands.end(), CHIP_CMD_READ));
    }

    ApiModelSpec m_Spec = {};
};

class GrayCalibrateTest : public GrayEngineTest, public testing::WithParamInterface<OneChannelEngine> {};

const std::vector<const StoreSetting*> kOneChannelKeys = {&kLineOffsetB, &kLineGainB, &kLineGainMaxB,
                                                          &kAutoGreenEnd, &kAutoGrayGreenEnd, &kAutoClkEnd};
const std::vector<const StoreSetting*> kColourOnlyKeys = {&kLineOffsetR, &kLineOffsetG, &kLineGainR,
                                                          &kLineGainG, &kAutoRedEnd, &kAutoGrayBlueEnd};

}  // namespace

TEST_P(GrayCalibrateTest, CalibratesOneChannelAndStoresOneRowPerFile)
{
    const OneChannelEngine& e = GetParam();
    UseModel(e);
    InsertSheet(e.sheetKind);
    g_bCalibDataLoaded = 1;
    ASSERT_EQ(1, pCalibrator->Calibrate());

    EXPECT_EQ(0, SimGetRegister(CHIP_LIGHT));
    EXPECT_EQ(0, g_bCalibDataLoaded);
    EXPECT_EQ(e.scanMode, Settings().scanMode);
    EXPECT_EQ(600, pSensorProfile->GetDpi());
    EXPECT_STREQ("Shadding 600", Store().GetSectionName());
    for (const StoreSetting* key : kOneChannelKeys)
        EXPECT_LE(0, Key(*key)) << key->key;
    for (const StoreSetting* key : kColourOnlyKeys)
        EXPECT_EQ(-1, Key(*key)) << key->key;
    EXPECT_EQ(Offset(), Key(kLineOffsetB));
    EXPECT_EQ(Gain(), Key(kLineGainB));
    EXPECT_NEAR(224, Key(kLineGainMaxB), 3);
    CSensorProfile& profile = *pSensorProfile;
    // One light, one window: both keys hold the timing the chip read with last.
    EXPECT_EQ(ChipWord(CHIP_GREEN_OFF), Key(kAutoGreenEnd));
    EXPECT_EQ(ChipWord(CHIP_GREEN_OFF), Key(kAutoGrayGreenEnd));
    EXPECT_EQ(ChipWord(CHIP_LINE_PERIOD), Key(kAutoClkEnd));
    EXPECT_EQ(profile.GetColorEndG(), profile.GetGrayEndG());

    const long p = profile.GetPixelsPerLine();
    for (ShadingFile file : {SHADING_DARK, SHADING_GAIN, SHADING_GRAY_DARK, SHADING_GRAY_GAIN})
        EXPECT_EQ(2 * p, FileSize(file)) << file;
    EXPECT_EQ(ShadingFileBytes(SHADING_GRAY_DARK), ShadingFileBytes(SHADING_DARK));
    EXPECT_EQ(ShadingFileBytes(SHADING_GRAY_GAIN), ShadingFileBytes(SHADING_GAIN));
    EXPECT_EQ(0, Store().IsCalibrationNeeded());

    // A white sheet read at the stored timing and AFE codes reaches 224.
    SimRemoveSheet();
    InsertSheet(SIM_SHEET_UNIFORM);
    EXPECT_NEAR(224, WhiteMaximum(CHIP_MOTOR_FORWARD), 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, GrayCalibrateTest, testing::Values(kGraySheet, kGray),
                         [](const testing::TestParamInfo<OneChannelEngine>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(GrayEngineTest, DarkOffsetSettlesInTheEnginesBand)
{
    struct Case {
        const OneChannelEngine* engine;
        int low;
        int high;
    } cases[] = {{&kGraySheet, 800, 2000}, {&kGray, 2000, 4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engine->name);
        UseModel(*c.engine);
        pCalibrator->PrepareCalibration();
        ASSERT_EQ(1, LineOffset(0));
        EXPECT_EQ(Offset(), Key(kLineOffsetB));
        EXPECT_EQ(-1, Key(kLineOffsetR));
        // The chip keeps the code of the last read; read again with the final one.
        int level = 0, maxAverage = 0;
        Levels(GreenLine(0, Offset(), 1, CHIP_MOTOR_OFF), c.low, c.high, &level, &maxAverage);
        EXPECT_GE(level, c.low);
        EXPECT_LE(level, c.high);
    }
}

TEST_F(GrayEngineTest, LineGainExposesUpToTheLimitsThenSetsTheGain)
{
    struct Case {
        const char* name;
        const OneChannelEngine* engine;
        int maxPeriod;
        int cap;
        int result;
        int reads;      // exposure readings, then gain readings
        int tolerance;  // of the white level afterwards
    } cases[] = {
        {"GraySheetFree", &kGraySheet, 10000, 0, 1, 3 + 1, 3},
        {"GrayFree", &kGray, 10000, 0, 1, 6 + 1, 3},
        // The sensor's own period already lies above the cap: the first
        // reading cuts it, and the gain, in steps of 0.067, makes up the rest.
        {"GrayCapped", &kGray, 10000, 1000, 1, 1 + 3, 10},
        {"GrayPastTheMaximum", &kGray, 1400, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseModel(*c.engine);
        UseLimits(c.maxPeriod, c.cap);
        InsertSheet(SIM_SHEET_UNIFORM);
        pCalibrator->PrepareCalibration();
        ASSERT_EQ(1, LineOffset(0));
        SimClearLogs();
        ASSERT_EQ(c.result, pCalibrator->LineGain());
        EXPECT_EQ(c.reads, LineReads());
        if (!c.result) {
            for (const StoreSetting* key : {&kLineGainB, &kLineGainMaxB, &kAutoGreenEnd, &kAutoClkEnd})
                EXPECT_EQ(-1, Key(*key)) << key->key;
            continue;
        }
        if (c.cap) {
            EXPECT_EQ(c.cap, Key(kAutoClkEnd));
        }
        // The stored timing is the one the chip measured the white with.
        EXPECT_EQ(ChipWord(CHIP_LINE_PERIOD), Key(kAutoClkEnd));
        EXPECT_EQ(ChipWord(CHIP_GREEN_OFF), Key(kAutoGrayGreenEnd));
        EXPECT_EQ(pSensorProfile->GetLinePeriod(), Key(kAutoClkEnd));
        EXPECT_EQ(Gain(), Key(kLineGainB));
        EXPECT_NEAR(224, WhiteMaximum(CHIP_MOTOR_OFF), c.tolerance);
    }
}

TEST_F(GrayEngineTest, SheetStepsReadBlackForDarkAndWhiteForWhite)
{
    UseModel(kGraySheet);
    InsertSheet(SIM_SHEET_CALIBRATION);
    auto& e = dynamic_cast<CGraySheetCalibrator&>(*pCalibrator);
    e.PrepareCalibration();
    ASSERT_EQ(1, e.LineOffset(0));
    ASSERT_EQ(1, e.LineGain());  // on the white lead-in
    e.m_SavedOffset = e.m_Offset;
    e.m_SavedGain = e.m_Gain;
    const std::vector<SheetStep> steps = {
        {"LitOffset", Calibration::SHEET_AREA_BLACK, [&e] { return e.LineOffset(1); }},
        {"WhiteGain", Calibration::SHEET_AREA_WHITE, [&e] { return e.LineGain(); }},
        {"DarkShading", Calibration::SHEET_AREA_BLACK, [&e] { return e.GrayPixelOffset(); }},
        {"WhiteShading", Calibration::SHEET_AREA_WHITE, [&e] { return e.GrayPixelGain(); }},
    };
    ExpectStepsReadTheirAreas(steps, [&e](int area) { return e.SeekSheetArea(area); });
}

namespace {

struct FailureCase {
    const char* name;
    const OneChannelEngine* engine;
    double reflectance;  // of a uniform sheet
    int fault;           // armed for the faultAt-th call of its kind
    int faultAt;
    bool blockedDarkCopy;  // "PixOff" of the set cannot be written
    size_t fileErrors;
    bool offsetKey;
    bool gainKey;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class GrayFailureTest : public GrayEngineTest, public testing::WithParamInterface<FailureCase> {
protected:
    void TearDown() override
    {
        if (!m_Blocked.empty())
            RemoveDirectoryA(m_Blocked.c_str());
        GrayEngineTest::TearDown();
    }
    std::string m_Blocked;
};

}  // namespace

TEST_P(GrayFailureTest, StopsWithTheLightsOffAndNothingPastTheFailingStep)
{
    const FailureCase& c = GetParam();
    UseModel(*c.engine);
    InsertSheet(SIM_SHEET_UNIFORM, c.reflectance);
    if (c.fault)
        SimInjectFault(c.fault, c.faultAt);
    if (c.blockedDarkCopy) {
        // A folder of the copy's name: the copy cannot replace it.
        char path[MAX_PATH];
        ASSERT_EQ(1, Store().GetShadingPath(SHADING_DARK, path, sizeof path));
        ASSERT_TRUE(CreateDirectoryA(path, nullptr));
        m_Blocked = path;
    }
    CDialogScript boxes;
    boxes.Always("Error", IDOK);
    g_bCalibDataLoaded = 1;
    EXPECT_EQ(0, pCalibrator->Calibrate());
    EXPECT_EQ(1, g_bCalibDataLoaded);
    EXPECT_EQ(0, SimGetRegister(CHIP_LIGHT));
    ASSERT_EQ(c.fileErrors, boxes.Seen().size());
    if (c.fileErrors) {
        EXPECT_EQ("File Error", boxes.Seen()[0].text);
    }
    EXPECT_EQ(c.offsetKey, Key(kLineOffsetB) >= 0);
    EXPECT_EQ(c.gainKey, Key(kLineGainB) >= 0);
    EXPECT_EQ(c.gainKey, Key(kAutoClkEnd) >= 0);
    // No row of the failed calibration is left, the one the completed dark step wrote neither.
    EXPECT_EQ(-1, FileSize(SHADING_GRAY_DARK));
    EXPECT_EQ(-1, FileSize(SHADING_GRAY_GAIN));
    EXPECT_EQ(-1, FileSize(SHADING_GAIN));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GrayFailureTest,
    testing::Values(FailureCase{"GrayDimLight", &kGray, 0.01, 0, 0, false, 0, true, false},
                    FailureCase{"GraySheetDimLight", &kGraySheet, 0.01, 0, 0, false, 0, true, false},
                    // The dark offset settles at once; the second read is the line gain's first.
                    FailureCase{"GrayShortRead", &kGray, 0.9, SIM_FAULT_READ_SHORT, 2, false, 0, true, false},
                    FailureCase{"GrayDarkCopyFails", &kGray, 0.9, 0, 0, true, 1, true, true}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });
