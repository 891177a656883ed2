// Every calibration engine through the device library's exports, on the
// catalogue model that uses it and the simulator describing that model: the
// result, what the store holds afterwards, the sheet zones the lit reads
// saw, and a white line read with the stored shading coming out flat.
#define IO_DECLARE_EXPORTS
#include "shared/io_functions.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "device/calibration/calibration_lines.h"
#include "device/calibration/colour_steps.h"
#include "device/chip/chip_register.h"
#include "device/chip/device_globals.h"
#include "device/chip/register_image.h"
#include "device/chip/scan_control.h"
#include "device/control/scanner_api.h"
#include "device/models/calibration_reload.h"
#include "device/models/calibration_store.h"
#include "device/models/calibrator.h"
#include "device/models/model_catalogue.h"
#include "device/models/scan_ui.h"
#include "device/models/scanner_model.h"
#include "device/models/sensor_profile.h"
#include "engine_fixture.h"
#include "tests/device/sim_fixture.h"

namespace {

// The calibration sheet is letter wide; the sensor's last pixels see the backing.
const unsigned kLetterPixels = 5080;

enum EngineGroup { COLOUR, ONE_CHANNEL, FOUR_CHANNEL };

struct EngineCase {
    const char* name;
    int model;
    int sheetKind;        // SIM_SHEET_CALIBRATION or SIM_SHEET_UNIFORM
    double reflectance;   // of a uniform sheet
    EngineGroup group;
    short scanMode;       // what the engine leaves in the settings copy
    int whiteTarget;      // the level the stored shading brings white to
    int clockEnd;         // "Auto Clk End" expected, 0: not checked
};

void PrintTo(const EngineCase& c, std::ostream* out) { *out << c.name; }

const char* IdentifierOf(int number)
{
    for (const ModelIdentifier& entry : kModelIdentifiers)
        if (entry.number == number)
            return entry.identifier;
    return nullptr;
}

const std::vector<const StoreSetting*> kColourKeys = {
    &kLineOffsetR,  &kLineOffsetG,  &kLineOffsetB,  &kLineGainR,      &kLineGainG,        &kLineGainB,
    &kLineGainMaxR, &kLineGainMaxG, &kLineGainMaxB, &kAutoRedEnd,     &kAutoGreenEnd,     &kAutoBlueEnd,
    &kAutoGrayRedEnd, &kAutoGrayGreenEnd, &kAutoGrayBlueEnd, &kAutoClkEnd};
const std::vector<const StoreSetting*> kOneChannelKeys = {&kLineOffsetB, &kLineGainB, &kLineGainMaxB,
                                                          &kAutoGreenEnd, &kAutoGrayGreenEnd, &kAutoClkEnd};
const std::vector<const StoreSetting*> kFourthLightKeys = {&kLineOffsetF, &kLineGainF, &kLineGainMaxF,
                                                           &kAutoFourEnd, &kAutoGrayFourEnd, &kAutoFourClkEnd};

class CatalogueCalibrationTest : public SimTest, public testing::WithParamInterface<EngineCase> {
protected:
    // The models under the Windows directory must not find their folder made
    // by an earlier test: they never make it themselves.
    void TearDown() override
    {
        if (!m_DataFolder.empty())
            RemoveFolder(m_DataFolder);
        delete pScannerApi;
        pScannerApi = nullptr;
        delete pScannerModel;
        pScannerModel = nullptr;
        SimTest::TearDown();
    }

    int Key(const StoreSetting& key) const { return CCalibrationStore().GetInt(key, -1); }
    long Size(ShadingFile file) const { return CCalibrationStore().GetShadingFileSize(file); }

    std::string m_DataFolder;

    // The page start's loading of the stored calibration, then one lit line
    // with dark and gain shading on, identity tone, the paper moving.
    std::vector<unsigned char> ShadedWhiteLine(const EngineCase& c)
    {
        ScanSettings& s = *pScanUI->pS;
        for (ChannelTone& tone : s.tone)
            tone = ChannelTone{0, 0, 10, 255, 0};
        const int dpi = pSensorProfile->GetDpi();
        s.scanMode = static_cast<int16_t>(c.group == ONE_CHANNEL ? SCANMODE_GRAY : SCANMODE_COLOR);
        s.res = static_cast<int16_t>(dpi);
        s.left = 0;
        s.right = static_cast<int16_t>(pSensorProfile->GetPixelsPerLine() * 100 / dpi);
        g_ScanDpi = static_cast<unsigned short>(dpi);

        pScanControl->InitColorRegisters();
        Calibration::LoadPageGammaTables();
        Calibration::LoadPageCalibrationData();
        EXPECT_EQ(1, SendRamAddressBlock(0));
        EXPECT_EQ(1, SendPageBlock());
        pCalibrator->FillGammaTbl(1, 1.0f, 1.0f, 1.0f);
        g_RegisterImage[CHIP_SHADING] = CHIP_SHADING_BOTH;
        g_RegisterImage[CHIP_MOTOR] = CHIP_MOTOR_FORWARD;
        const Calibration::LineReaderVariant& reader =
            c.group == ONE_CHANNEL ? Calibration::kOneChannelReader : Calibration::kWhiteColourReader;
        if (c.group == ONE_CHANNEL)
            g_RegisterImage[CHIP_LINE_MODE] = CHIP_LINE_ONE_LIGHT;
        std::vector<unsigned char> line(Calibration::LineBytes(reader));
        EXPECT_EQ(1, Calibration::ReadCalibrationLine(reader, line.data(), 1, 4));
        return line;
    }
};

}  // namespace

TEST_P(CatalogueCalibrationTest, CalibratesAndTheStoredShadingFlattensWhite)
{
    const EngineCase& c = GetParam();
    ASSERT_EQ(1, SimCatalogueModel(c.model, &m_Model));
    ResetSimulator();
    ASSERT_EQ(1, IO_HasScanner(IdentifierOf(c.model)));
    // A fresh system: not even the data folder is there yet.
    m_DataFolder = pScannerModel->GetDataFolder();
    RemoveFolder(m_DataFolder);
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(m_DataFolder.c_str()));

    SimSheetSpec sheet = UniformSheet(c.reflectance, 9.0);
    sheet.kind = c.sheetKind;
    if (c.sheetKind == SIM_SHEET_CALIBRATION)
        sheet.width = 0;
    ASSERT_EQ(1, SimInsertSheet(&sheet));
    SimClearLogs();
    g_bCalibDataLoaded = 1;
    ASSERT_EQ(1, IO_CalibrateScanner(0));

    EXPECT_EQ(0, SimGetRegister(CHIP_LIGHT));
    EXPECT_EQ(0, g_bCalibDataLoaded);
    EXPECT_EQ(c.scanMode, pScanUI->pS->scanMode);
    EXPECT_EQ(600, pSensorProfile->GetDpi());
    EXPECT_STREQ("Shadding 600", CCalibrationStore().GetSectionName());
    EXPECT_EQ(0, IO_IsCalibrationNeeded());

    std::vector<const StoreSetting*> keys = c.group == ONE_CHANNEL ? kOneChannelKeys : kColourKeys;
    if (c.group == FOUR_CHANNEL)
        keys.insert(keys.end(), kFourthLightKeys.begin(), kFourthLightKeys.end());
    for (const StoreSetting* key : keys)
        EXPECT_LE(0, Key(*key)) << key->key;
    if (c.group == COLOUR) {
        for (const StoreSetting* key : {&kLineGainMaxR, &kLineGainMaxG, &kLineGainMaxB}) {
            EXPECT_NEAR(224, Key(*key), 3) << key->key;
        }
    }
    if (c.group == ONE_CHANNEL) {
        // A capped gain phase's last reading was taken at the code before the final one.
        if (!c.clockEnd) {
            EXPECT_NEAR(224, Key(kLineGainMaxB), 3);
        }
        EXPECT_EQ(-1, Key(kLineOffsetR));
    }
    if (c.clockEnd) {
        EXPECT_EQ(c.clockEnd, Key(kAutoClkEnd));
    }
    // The last pass's period is the one the chip still reads with.
    const StoreSetting& period = c.group == FOUR_CHANNEL ? kAutoFourClkEnd : kAutoClkEnd;
    EXPECT_EQ(ChipWord(CHIP_LINE_PERIOD), Key(period));
    EXPECT_EQ(pSensorProfile->GetLinePeriod(), Key(period));

    const long p = pSensorProfile->GetPixelsPerLine();
    const long planes = c.group == ONE_CHANNEL ? 1 : 3;
    EXPECT_EQ(2 * planes * p, Size(SHADING_DARK));
    EXPECT_EQ(2 * planes * p, Size(SHADING_GAIN));
    EXPECT_EQ(2 * p, Size(SHADING_GRAY_DARK));
    EXPECT_EQ(2 * p, Size(SHADING_GRAY_GAIN));
    if (c.group == ONE_CHANNEL) {
        EXPECT_EQ(ShadingFileBytes(SHADING_GRAY_DARK), ShadingFileBytes(SHADING_DARK));
        EXPECT_EQ(ShadingFileBytes(SHADING_GRAY_GAIN), ShadingFileBytes(SHADING_GAIN));
    }
    if (c.group == FOUR_CHANNEL) {
        for (ShadingFile file : {SHADING_FOURTH_DARK, SHADING_FOURTH_GAIN})
            EXPECT_EQ(2 * p, Size(file)) << file;
        EXPECT_EQ(ShadingFileBytes(SHADING_FOURTH_DARK), ShadingFileBytes(SHADING_FOURTH_DARK_COPY));
        EXPECT_EQ(ShadingFileBytes(SHADING_FOURTH_GAIN), ShadingFileBytes(SHADING_FOURTH_GAIN_COPY));
    } else {
        EXPECT_EQ(-1, Size(SHADING_FOURTH_DARK));
    }

    // On the calibration sheet the lit reads saw both kinds of zone; every
    // other engine had a plain sheet, which logs no zones.
    int black = 0, white = 0;
    for (int i = 0; i < SimGetZoneLogCount(); ++i) {
        SimZoneEntry line;
        ASSERT_EQ(1, SimGetZoneLogEntry(i, &line));
        if (line.lit && line.zone >= 0)
            (SimCalibrationZoneIsBlack(line.zone) ? black : white)++;
    }
    EXPECT_EQ(c.sheetKind == SIM_SHEET_CALIBRATION, black > 0 && white > 0) << black << " " << white;

    // The sheet went out; one as white as the white it calibrated on, read
    // with the stored rows, is flat.
    SimRemoveSheet();
    SimSheetSpec paper = UniformSheet(c.sheetKind == SIM_SHEET_UNIFORM ? c.reflectance : 0.9, 9.0);
    ASSERT_EQ(1, SimInsertSheet(&paper));
    const std::vector<unsigned char> line = ShadedWhiteLine(c);
    const unsigned pixels = static_cast<unsigned>(p);
    const Bytes gains = ShadingFileBytes(c.group == ONE_CHANNEL ? SHADING_GRAY_GAIN : SHADING_GAIN);
    ASSERT_EQ(2 * line.size(), gains.size());
    int misses = 0, saturated = 0;
    for (unsigned i = 0; i < line.size(); ++i) {
        const unsigned x = i % pixels;
        // A plane's last two bytes are the chip's trailer after each sub-line.
        if (x >= pixels - 2)
            continue;
        // An element too dim for the largest gain cannot be brought up to white.
        if ((gains[2 * i] << 8 | gains[2 * i + 1]) == 0xFFFF) {
            ++saturated;
            continue;
        }
        // The guide's edge and the backing beside it, and past the letter-wide
        // calibration sheet, are no white to flatten.
        if ((x < 160 && c.model == 5) || (c.sheetKind == SIM_SHEET_CALIBRATION && x >= kLetterPixels))
            continue;
        if (std::abs(int(line[i]) - c.whiteTarget) > 3 && misses++ < 5)
            ADD_FAILURE() << "sample " << i << " reads " << int(line[i]);
    }
    EXPECT_EQ(0, misses);
    EXPECT_GE(2 * planes, saturated);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, CatalogueCalibrationTest,
    testing::Values(
        EngineCase{"ColourSheet02", 2, SIM_SHEET_CALIBRATION, 0, COLOUR, SCANMODE_COLOR, 239, 0},
        EngineCase{"ColourSheet2_05", 5, SIM_SHEET_CALIBRATION, 0, COLOUR, SCANMODE_COLOR, 239, 0},
        EngineCase{"GraySheet06", 6, SIM_SHEET_CALIBRATION, 0, ONE_CHANNEL, SCANMODE_COLOR, 240, 0},
        EngineCase{"Colour04", 4, SIM_SHEET_UNIFORM, 0.9, COLOUR, SCANMODE_COLOR, 239, 0},
        EngineCase{"Gray08", 8, SIM_SHEET_UNIFORM, 0.9, ONE_CHANNEL, SCANMODE_GRAY, 240, 0},
        // A grey calibration sheet asks for more light than the period cap allows.
        EngineCase{"GrayCapped13", 13, SIM_SHEET_UNIFORM, 0.2, ONE_CHANNEL, SCANMODE_GRAY, 240, 3000},
        EngineCase{"FourChannel19", 19, SIM_SHEET_UNIFORM, 0.9, FOUR_CHANNEL, SCANMODE_COLOR, 239, 0}),
    [](const testing::TestParamInfo<EngineCase>& info) { return std::string(info.param.name); });
