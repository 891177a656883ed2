// Every engine on a model of resolution mode 3: a pass on the 600-dpi set,
// then one on the 300-dpi set, which stays selected; each set keeps its own
// section and files, and a failing second pass leaves the first one's alone.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "device/chip/chip_register.h"
#include "device/chip/device_globals.h"
#include "device/models/model_catalogue.h"
#include "device/models/sensor_profile.h"
#include "engine_fixture.h"

namespace {

struct ModeThreeEngine {
    const char* name;
    int model;  // catalogue number
    int sheetKind;
    double sheetWidth;  // 0: letter width
    int channels;       // rows in the dark and gain files
    std::vector<const StoreSetting*> keys;  // each set's section holds them
    const StoreSetting* whiteKey;           // a lit maximum near 224
    std::vector<ShadingFile> oneRowFiles;   // of one row each, beyond the grey gain file
    int feedsPerPass;                       // 0: the engine seeks, its feeds are not counted
};

void PrintTo(const ModeThreeEngine& e, std::ostream* out) { *out << e.name; }

const std::vector<const StoreSetting*> kOneChannelKeys = {&kLineOffsetB, &kLineGainB, &kLineGainMaxB,
                                                          &kAutoGreenEnd, &kAutoGrayGreenEnd, &kAutoClkEnd};
const std::vector<const StoreSetting*> kFourChannelKeys = {
    &kLineOffsetR,  &kLineOffsetG,  &kLineOffsetB,  &kLineGainR,      &kLineGainG,        &kLineGainB,
    &kLineGainMaxR, &kLineGainMaxG, &kLineGainMaxB, &kAutoRedEnd,     &kAutoGreenEnd,     &kAutoBlueEnd,
    &kAutoGrayRedEnd, &kAutoGrayGreenEnd, &kAutoGrayBlueEnd, &kAutoClkEnd, &kLineOffsetF, &kLineGainF,
    &kLineGainMaxF, &kAutoFourEnd, &kAutoGrayFourEnd, &kAutoFourClkEnd};

const ModeThreeEngine kEngines[] = {
    {"ColourSheet02", 2, SIM_SHEET_CALIBRATION, 0, 3, kColourLineKeys, &kLineGainMaxG, {}, 0},
    {"White04", 4, SIM_SHEET_UNIFORM, 9.0, 3, {&kLineOffsetR, &kAutoClkEnd}, &kLineGainMaxG, {}, 1},
    {"SecondSheet05", 5, SIM_SHEET_CALIBRATION, 0, 3, {}, &kLineGainMaxR, {}, 0},
    {"GraySheet06", 6, SIM_SHEET_CALIBRATION, 9.0, 1, kOneChannelKeys, &kLineGainMaxB, {SHADING_GRAY_DARK}, 0},
    {"Gray08", 8, SIM_SHEET_UNIFORM, 9.0, 1, kOneChannelKeys, &kLineGainMaxB, {SHADING_GRAY_DARK}, 0},
    {"FourChannel19", 19, SIM_SHEET_UNIFORM, 9.0, 3, kFourChannelKeys, &kLineGainMaxF,
     {SHADING_FOURTH_DARK_COPY, SHADING_FOURTH_GAIN_COPY}, 0},
};

// What the store holds for the selected set.
struct SetResults {
    std::string section;  // the section's text, key by key
    std::vector<Bytes> files;
};

class ModeThreeTest : public CalibSimTest, public testing::WithParamInterface<ModeThreeEngine> {
protected:
    // The engine's catalogue model in mode 3, on a fresh simulator and an
    // empty store, with its sheet in.
    void UseModel()
    {
        const ModeThreeEngine& e = GetParam();
        Destroy();
        ASSERT_EQ(1, SimCatalogueModel(e.model, &m_Model));
        ResetSimulator();
        const ModelRow& row = kModelRows[e.model - 1];
        Build(ApiModelSpec{row.profile, row.motorDpi, row.fastStepSize, 3, row.calibrator});
        ASSERT_NE(nullptr, pCalibrator);
        DeleteFileA(g_IniPath);
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((m_Folder + "*.dat").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do
                DeleteFileA((m_Folder + found.cFileName).c_str());
            while (FindNextFileA(search, &found));
            FindClose(search);
        }
        // The sheet engines read both sets' dark rows over the calibration
        // sheet's one black area as it moves on: shorter reads keep all four on it.
        if (e.sheetKind == SIM_SHEET_CALIBRATION)
            ReadShortShadingLines();
        SimSheetSpec sheet = UniformSheet(0.9, e.sheetWidth);
        sheet.kind = e.sheetKind;
        ASSERT_EQ(1, SimInsertSheet(&sheet));
    }
    int Key(const StoreSetting& setting) const { return Store().GetInt(setting, -1); }
    long FileSize(ShadingFile file) const { return Store().GetShadingFileSize(file); }
    SetResults Results() const
    {
        SetResults results;
        std::vector<char> text(32768);
        const DWORD length = GetPrivateProfileSectionA(Store().GetSectionName(), text.data(),
                                                       static_cast<DWORD>(text.size()), g_IniPath);
        results.section.assign(text.data(), length);
        for (int file = 0; file < SHADING_FILE_COUNT; ++file)
            results.files.push_back(ShadingFileBytes(static_cast<ShadingFile>(file)));
        return results;
    }
};

}  // namespace

TEST_P(ModeThreeTest, CalibratesBothSetsAndEndsOnThe300DpiSet)
{
    const ModeThreeEngine& e = GetParam();
    UseModel();
    SimClearLogs();
    ASSERT_EQ(1, pCalibrator->Calibrate());
    EXPECT_EQ(300, pSensorProfile->GetDpi());
    EXPECT_STREQ("Shadding 300", Store().GetSectionName());
    EXPECT_EQ(0, SimGetRegister(CHIP_LIGHT));
    if (e.feedsPerPass) {
        int feeds = 0;
        for (unsigned char command : Commands())
            feeds += command == CHIP_CMD_FORWARD;
        EXPECT_EQ(2 * e.feedsPerPass, feeds);
    }
    for (int dpi : {300, 600}) {
        SCOPED_TRACE(dpi);
        if (dpi == 600)
            pSensorProfile->Select600Dpi();
        EXPECT_EQ(dpi == 600 ? "Shadding 600" : "Shadding 300", std::string(Store().GetSectionName()));
        const long p = pSensorProfile->GetPixelsPerLine();
        EXPECT_EQ(2 * e.channels * p, FileSize(SHADING_DARK));
        EXPECT_EQ(2 * e.channels * p, FileSize(SHADING_GAIN));
        EXPECT_EQ(2 * p, FileSize(SHADING_GRAY_GAIN));
        for (ShadingFile file : e.oneRowFiles)
            EXPECT_EQ(2 * p, FileSize(file)) << ShadingFileStem(file);
        if (e.channels == 1) {
            EXPECT_EQ(ShadingFileBytes(SHADING_GRAY_GAIN), ShadingFileBytes(SHADING_GAIN));
        }
        for (const StoreSetting* key : e.keys)
            EXPECT_LE(0, Key(*key)) << key->key;
        EXPECT_NEAR(224, Key(*e.whiteKey), 3) << e.whiteKey->key;
        EXPECT_LT(0, Key(kAutoClkEnd));
    }
}

TEST_P(ModeThreeTest, AFailing300DpiPassLeavesThe600DpiResults)
{
    // The simulator is exact: a second calibration from the same start reads
    // the same lines, so its last read, the 300-dpi pass's, can be failed.
    UseModel();
    SimClearLogs();
    ASSERT_EQ(1, pCalibrator->Calibrate());
    const size_t reads = Calls(SIM_CALL_READ).size();
    pSensorProfile->Select600Dpi();
    const SetResults done = Results();
    ASSERT_FALSE(done.section.empty());

    UseModel();
    SimInjectFault(SIM_FAULT_READ_FAILS, static_cast<int>(reads));
    EXPECT_EQ(0, pCalibrator->Calibrate());
    EXPECT_EQ(0, SimGetRegister(CHIP_LIGHT));
    pSensorProfile->Select600Dpi();
    const SetResults after = Results();
    EXPECT_EQ(done.section, after.section);
    for (int file = 0; file < SHADING_FILE_COUNT; ++file)
        EXPECT_TRUE(done.files[file] == after.files[file]) << ShadingFileStem(static_cast<ShadingFile>(file));
}

INSTANTIATE_TEST_SUITE_P(Engines, ModeThreeTest, testing::ValuesIn(kEngines),
                         [](const testing::TestParamInfo<ModeThreeEngine>& info) {
                             return std::string(info.param.name);
                         });
