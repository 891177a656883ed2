/*
 * Places sheets in the simulator, reduces lit reads to one maximum per channel and reads shading
 * files back for the engine tests. Sheets and stored line counts must be in place before the
 * engine reads that depend on them. Calibration steps are judged by the simulator's zone log: the
 * entries a step adds show where on the sheet it read.
 */
#include "engine_fixture.h"

#include <windows.h>

#include "device/calibration/calibration_lines.h"
#include "device/calibration/calibration_math.h"

const std::vector<const StoreSetting*> kColourLineKeys = {
    &kLineOffsetR,  &kLineOffsetG,  &kLineOffsetB,  &kLineGainR,      &kLineGainG,        &kLineGainB,
    &kLineGainMaxR, &kLineGainMaxG, &kLineGainMaxB, &kAutoRedEnd,     &kAutoGreenEnd,     &kAutoBlueEnd,
    &kAutoGrayRedEnd, &kAutoGrayGreenEnd, &kAutoGrayBlueEnd, &kAutoClkEnd};

void EngineTest::SetUp()
{
    CalibSimTest::SetUp();
    // Engine() casts this pointer without a check. A fatal failure in SetUp keeps the test body
    // from running.
    ASSERT_NE(nullptr, pCalibrator);
}

void EngineTest::InsertCalibrationSheet()
{
    SimSheetSpec sheet = {};
    sheet.kind = SIM_SHEET_CALIBRATION;
    ASSERT_EQ(1, SimInsertSheet(&sheet));
}

void EngineTest::InsertUniform(double reflectance)
{
    SimSheetSpec sheet = UniformSheet(reflectance);
    ASSERT_EQ(1, SimInsertSheet(&sheet));
}

// A stored count other than 0 replaces the engine's own, such as 512, so these keys must be
// written before the shading steps run.
void ReadShortShadingLines()
{
    const int kLines = 128;
    for (const StoreSetting* key :
         {&kPixelOffsetLines, &kPixelGainLines, &kGrayPixelsOffsetLines, &kGrayPixelsGainLines})
        ASSERT_EQ(1, CCalibrationStore().WriteInt(*key, kLines));
}

// The folder must end in a backslash, since names are appended directly. Subfolders are not
// deleted, and RemoveDirectoryA removes only an empty folder.
void RemoveFolder(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            DeleteFileA((folder + found.cFileName).c_str());
        } while (FindNextFileA(search, &found));
        // An open search handle would keep the folder in use and block its removal.
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

double EngineTest::UnderSensor() const
{
    SimSheetState state = Sheet();
    double rgb[3] = {0, 0, 0};
    if (!state.present || !SimSheetReflectance(state.width / 2, state.lead, rgb))
        return -1;
    return rgb[0];
}

std::vector<int> EngineTest::LitMaxima()
{
    const unsigned p = Pixels();
    std::vector<unsigned char> line(3 * p);
    // EXPECT is used because ASSERT needs a function that returns void.
    EXPECT_EQ(1, Engine().GetOneLine(line.data(), 1, 4));
    std::vector<int> maxima;
    for (int c = 0; c < 3; ++c) {
        int maxAverage = 0, level = 0;
        Calibration::FindWindowLevels(line.data() + c * p, 100, &maxAverage, &level, 400, 1000, int(p));
        maxima.push_back(maxAverage);
    }
    return maxima;
}

Bytes ShadingFileBytes(ShadingFile file)
{
    char path[MAX_PATH];
    Bytes bytes;
    if (!CCalibrationStore().GetShadingPath(file, path, sizeof path))
        return bytes;
    HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return bytes;
    bytes.resize(GetFileSize(handle, nullptr));
    DWORD read = 0;
    ReadFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(handle);
    // Cut to what was really read, so a failed read gives an empty result and not zeros.
    bytes.resize(read);
    return bytes;
}

void ExpectStepsReadTheirAreas(const std::vector<SheetStep>& steps, const std::function<int(int)>& seek)
{
    for (const SheetStep& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(1, seek(step.area));
        // Counted after the seek, so that lines logged while seeking are not charged to the step.
        const int from = SimGetZoneLogCount();
        ASSERT_EQ(1, step.run());
        int lit = 0;
        for (int i = from; i < SimGetZoneLogCount(); ++i) {
            SimZoneEntry line;
            ASSERT_EQ(1, SimGetZoneLogEntry(i, &line));
            // Unlit lines see no paper, so it does not matter where they lie.
            if (!line.lit)
                continue;
            ++lit;
            ASSERT_GE(line.zone, 0) << line.lead;
            // Checked both ways: a black step may not touch a zone that is not black, and any
            // other step may not touch a black one.
            ASSERT_EQ(step.area == Calibration::SHEET_AREA_BLACK, SimCalibrationZoneIsBlack(line.zone) != 0)
                << line.lead;
        }
        // Without a single lit line the loop would have checked nothing and the step would pass.
        EXPECT_LT(0, lit);
    }
}
