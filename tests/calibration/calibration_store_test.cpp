// The calibration store on disk: "vevazuz.ini" with its defaults and the
// shading files with their names, bytes and short or missing forms.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/calibration/calibration_math.h"
#include "device/chip/device_globals.h"
#include "device/models/calibration_store.h"
#include "device/models/sensor_profiles.h"

namespace {

typedef std::vector<unsigned char> Bytes;

// Gives each test a folder of its own under the temporary path and clears the two globals that a
// default-constructed store depends on. The process id in the folder name keeps test programs
// running at the same time apart.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        m_Folder = std::string(temp) + "calib_store_" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(m_Folder.c_str(), nullptr);
    }

    // RemoveDirectoryA works only on an empty folder, so the files go first. The search also
    // returns "." and "..", for which DeleteFileA simply fails. It refuses read-only files as
    // well, so a test that sets that attribute has to take it off again.
    void TearDown() override
    {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((m_Folder + "*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileA((m_Folder + found.cFileName).c_str());
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(m_Folder.c_str());
        // Both globals outlive the test object. Without this, the next test's default store would
        // point at a folder that is gone, or use this test's sensor profile.
        g_IniPath[0] = '\0';
        delete pSensorProfile;
        pSensorProfile = nullptr;
    }

    // Folder, section and file digit are given outright, so stores made here need neither
    // g_IniPath nor a sensor profile.
    CCalibrationStore Store600() const { return CCalibrationStore(m_Folder.c_str(), "Shadding 600", 6); }

    // CREATE_ALWAYS cuts an existing file to nothing, so empty `bytes` leave a file of length 0,
    // which the store treats differently from a missing one. The system call needs `::` because
    // this member hides it.
    void WriteFile(const std::string& name, const Bytes& bytes) const
    {
        HANDLE file = CreateFileA((m_Folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        if (!bytes.empty())
            ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }

    // A file that cannot be opened gives an empty result, the same as an empty file, so a caller
    // must expect content for the comparison to mean anything.
    Bytes ReadFile(const std::string& name) const
    {
        Bytes bytes;
        HANDLE file = CreateFileA((m_Folder + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return bytes;
        bytes.resize(GetFileSize(file, nullptr));
        DWORD read = 0;
        if (!bytes.empty())
            ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
        CloseHandle(file);
        return bytes;
    }

    std::string Ini() const { return m_Folder + "vevazuz.ini"; }

    std::string m_Folder;
};

}  // namespace

TEST_F(StoreTest, ShadingFileNames)
{
    // Indexed by ShadingFile, so the order must follow that enumeration. The digit comes after the
    // stem: the first file of set 6 is PixOff6.dat.
    const char* const stems[] = {"PixOff", "PixGan", "PixOffG", "PixGanG", "PxOffGF", "PixOffF", "PxGanGF", "PixGanF"};
    for (int digit : {6, 3}) {
        CCalibrationStore store(m_Folder.c_str(), "Shadding 600", digit);
        for (int f = 0; f < SHADING_FILE_COUNT; ++f) {
            char path[MAX_PATH];
            ASSERT_EQ(1, store.GetShadingPath(static_cast<ShadingFile>(f), path, sizeof path));
            EXPECT_EQ(m_Folder + stems[f] + std::to_string(digit) + ".dat", path);
        }
    }
    EXPECT_EQ(Ini(), Store600().GetIniPath());
}

TEST_F(StoreTest, WithoutTheIniFileEveryReaderGetsItsDefault)
{
    const CCalibrationStore store = Store600();
    struct Case {
        const StoreSetting* setting;
        int value;
    };
    // Several defaults are not 0, so a reader that returned plain zero for a missing key would
    // fail here.
    const Case cases[] = {
        {&kLineOffsetR, 0}, {&kLineGainB, 0},        {&kAutoClkEnd, 0},     {&kPixelOffsetSwitch, 1},
        {&kPixelGainSwitch, 1}, {&kPixelOffsetFSwitch, 1}, {&kFixGamma, 0}, {&kOffsetFactor, 240},
        {&kPreviewRes, 75}, {&kMotorSwitch, 1},      {&kTestCalib, 0},      {&kMainTestProgram, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, store.GetInt(*c.setting)) << c.setting->key;
    // The second argument takes the place of the setting's own default, for values that depend on
    // the engine.
    EXPECT_EQ(512, store.GetInt(kPixelOffsetLines, 512)) << "the engine's line count";
    char text[12];
    store.GetString(kStoreGeneralSection, "ModelName", "Pre Release", text, sizeof text);
    EXPECT_STREQ("Pre Release", text);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(Ini().c_str())) << "reading creates nothing";
}

// The same key is written through two stores that share one ini file. Each value must stay in its
// own section, so 35 and -3 do not overwrite each other, and a key written for one set still reads
// as its default in the other.
TEST_F(StoreTest, CalibrationKeysLiveInTheSetsSection)
{
    const CCalibrationStore store600 = Store600();
    const CCalibrationStore store300(m_Folder.c_str(), "Shadding 300", 3);
    ASSERT_EQ(1, store600.WriteInt(kLineOffsetR, 35));
    ASSERT_EQ(1, store300.WriteInt(kLineOffsetR, -3));
    ASSERT_EQ(1, store600.WriteInt(kAutoClkEnd, 5312));
    char text[32];
    // Read with the system call and not through the store, so that section and key names are
    // checked as they stand in the file.
    GetPrivateProfileStringA("Shadding 600", "Line Offset R", "", text, sizeof text, Ini().c_str());
    EXPECT_STREQ("35", text);
    GetPrivateProfileStringA("Shadding 300", "Line Offset R", "", text, sizeof text, Ini().c_str());
    EXPECT_STREQ("-3", text);
    EXPECT_EQ(35, store600.GetInt(kLineOffsetR));
    EXPECT_EQ(5312, store600.GetInt(kAutoClkEnd));
    EXPECT_EQ(0, store300.GetInt(kAutoClkEnd));

    // A stored value outside the range is moved to the nearer limit and not replaced by the
    // default: 70000 reads as 65535, and 0 reads as 1.
    WritePrivateProfileStringA("Main", "Fast Step Size", "70000", Ini().c_str());
    EXPECT_EQ(0xFFFF, store600.GetIntInRange(kFastStepSize, 1, 0xFFFF));
    WritePrivateProfileStringA("Main", "Fast Step Size", "0", Ini().c_str());
    EXPECT_EQ(1, store600.GetIntInRange(kFastStepSize, 1, 0xFFFF));
}

TEST_F(StoreTest, RowsAreBigEndianEntriesWithoutHeader)
{
    const unsigned pixels = 5;
    Bytes rows(3 * pixels * 2);
    // Entry i holds the sample i + 1 in its high byte. The last one, entry 14, starts at byte 28
    // and therefore has 0x0F there.
    for (unsigned i = 0; i < 3 * pixels; ++i)
        SetRowEntry(rows.data(), i, Calibration::DarkEntry(static_cast<unsigned char>(i + 1)));
    const CCalibrationStore store = Store600();
    ASSERT_EQ(1, store.WriteShadingRows(SHADING_DARK, rows.data(), 3 * pixels));
    Bytes file = ReadFile("PixOff6.dat");
    // Three rows of five entries at two bytes each make 30 bytes. A header or padding would change
    // the size.
    ASSERT_EQ(6u * pixels, file.size());
    EXPECT_EQ(0x01, file[0]);
    EXPECT_EQ(0x00, file[1]);
    EXPECT_EQ(0x03, file[4]) << "a dark sample of 3 is 03 00";
    EXPECT_EQ(0x00, file[5]);
    EXPECT_EQ(0x0F, file[28]);

    Bytes back(rows.size());
    // Counts are in entries, not bytes. The neutral entry plays no part here, since the file holds
    // all fifteen.
    ASSERT_EQ(1, store.ReadShadingRows(SHADING_DARK, back.data(), 3 * pixels, kNeutralGainEntry));
    EXPECT_EQ(rows, back);

    ASSERT_EQ(1, store.CopyShadingFile(SHADING_DARK, SHADING_GRAY_DARK));
    EXPECT_EQ(file, ReadFile("PixOffG6.dat"));
}

// A file that exists counts as read, even when it is empty, and the entries it lacks are filled
// with the caller's neutral value. Only a missing file gives 0, and the buffer is filled in that
// case too.
TEST_F(StoreTest, ShortAndMissingFilesReadAsNeutralEntries)
{
    const CCalibrationStore store = Store600();
    struct Case {
        const char* what;
        Bytes file;
        std::vector<unsigned> entries;  // what the read gives, 4 entries
    };
    // Only whole entries are taken from the file. With the three bytes 12 34 56, the first entry
    // is 0x1234, and the lone 56 is dropped, so the second is 0x4000 and not 0x5600.
    const std::vector<Case> cases = {
        {"whole", {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0}, {0x1234, 0x5678, 0x9ABC, 0xDEF0}},
        {"longer than asked", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0x0102, 0x0304, 0x0506, 0x0708}},
        {"short", {0x12, 0x34, 0x56, 0x78}, {0x1234, 0x5678, 0x4000, 0x4000}},
        {"half an entry at the end", {0x12, 0x34, 0x56}, {0x1234, 0x4000, 0x4000, 0x4000}},
        {"empty", {}, {0x4000, 0x4000, 0x4000, 0x4000}},
    };
    for (const Case& c : cases) {
        WriteFile("PixGan6.dat", c.file);
        // The 0xAA filling would show through in any entry that the read left alone.
        Bytes rows(8, 0xAA);
        EXPECT_EQ(1, store.ReadShadingRows(SHADING_GAIN, rows.data(), 4, kNeutralGainEntry)) << c.what;
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_EQ(c.entries[i], GetRowEntry(rows.data(), i)) << c.what << " entry " << i;
    }
    Bytes rows(8, 0xAA);
    // The result is 0, yet the rows must not keep their old content: the neutral dark entry turns
    // all eight bytes to zero.
    EXPECT_EQ(0, store.ReadShadingRows(SHADING_GRAY_GAIN, rows.data(), 4, kNeutralDarkEntry)) << "missing";
    EXPECT_EQ(Bytes(8, 0), rows);
}

// The answer depends on the length of the set's dark file and not on its values: 99 zero bytes are
// too few, 100 are enough.
TEST_F(StoreTest, CalibrationNeededBelowOneHundredBytes)
{
    const CCalibrationStore store = Store600();
    EXPECT_EQ(1, store.IsCalibrationNeeded()) << "no file";
    WriteFile("PixOff6.dat", Bytes(99));
    EXPECT_EQ(1, store.IsCalibrationNeeded());
    WriteFile("PixOff6.dat", Bytes(100));
    EXPECT_EQ(0, store.IsCalibrationNeeded());
    SetFileAttributesA((m_Folder + "PixOff6.dat").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(0, store.IsCalibrationNeeded()) << "a read-only file is there";
    // Needed for the clean-up, since TearDown could delete neither a read-only file nor the folder
    // that still held it.
    SetFileAttributesA((m_Folder + "PixOff6.dat").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(1, CCalibrationStore(m_Folder.c_str(), "Shadding 300", 3).IsCalibrationNeeded()) << "the other set";
}

// Covers two causes of failure, a file locked by another handle and a folder that does not exist.
// The caller sees 0 in both, and the old file keeps its content.
TEST_F(StoreTest, WritesThatFailAreReported)
{
    const CCalibrationStore store = Store600();
    WriteFile("PixGan6.dat", Bytes(40, 1));
    // Held open without sharing, the file cannot be replaced.
    HANDLE held = CreateFileA((m_Folder + "PixGan6.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    Bytes rows(40, 2);
    EXPECT_EQ(0, store.WriteShadingRows(SHADING_GAIN, rows.data(), 20));
    // The handle has to be closed before the check below: it shares nothing, so ReadFile could not
    // open the file and would return no bytes.
    CloseHandle(held);
    EXPECT_EQ(Bytes(40, 1), ReadFile("PixGan6.dat")) << "a file that cannot be replaced stays as it was";

    // The store does not create its folder, so both kinds of write, shading rows and ini keys,
    // must report failure.
    const CCalibrationStore missingFolder((m_Folder + "absent\\").c_str(), "Shadding 600", 6);
    EXPECT_EQ(0, missingFolder.WriteShadingRows(SHADING_GAIN, rows.data(), 20));
    EXPECT_EQ(0, missingFolder.WriteInt(kLineGainR, 1));
}

// A store without a usable path still answers: settings read as their defaults, writes return 0,
// and calibration counts as needed. Callers can therefore use it without testing IsUsable first.
TEST_F(StoreTest, NoStoreWithoutAModelOrWithAnOverlongFolder)
{
    // No model: g_IniPath is empty, so nothing may fall back to win.ini.
    g_IniPath[0] = '\0';
    const CCalibrationStore none;
    EXPECT_EQ(0, none.IsUsable());
    EXPECT_EQ(1, none.GetInt(kPixelGainSwitch));
    EXPECT_EQ(0, none.WriteInt(kLineGainR, 7));
    EXPECT_EQ(1, none.IsCalibrationNeeded());
    // The bytes start above zero so that the check proves the failed read cleared them.
    unsigned char rows[4] = {1, 2, 3, 4};
    EXPECT_EQ(0, none.ReadShadingRows(SHADING_DARK, rows, 2, kNeutralDarkEntry));
    EXPECT_EQ(0, rows[0] | rows[1] | rows[2] | rows[3]);

    // With 250 more characters the folder and a file name no longer fit into MAX_PATH, which is
    // 260. The store then gives no path at all instead of a shortened one that could name some
    // other file.
    const std::string longFolder = m_Folder + std::string(250, 'x') + "\\";
    const CCalibrationStore overlong(longFolder.c_str(), "Shadding 600", 6);
    EXPECT_EQ(0, overlong.IsUsable());
    char path[MAX_PATH];
    EXPECT_EQ(0, overlong.GetShadingPath(SHADING_DARK, path, sizeof path));
}

// A store made without arguments takes its folder from g_IniPath, and its section and file digit
// from the resolution selected in pSensorProfile. Both globals must be set before it is
// constructed.
TEST_F(StoreTest, TheCurrentStoreIsTheModelsFolderAndTheSelectedSet)
{
    std::snprintf(g_IniPath, kIniPathSize, "%svevazuz.ini", m_Folder.c_str());
    pSensorProfile = CreateSensorProfile(SENSOR_PROFILE_E);
    ASSERT_NE(nullptr, pSensorProfile);
    char path[MAX_PATH];
    {
        const CCalibrationStore store;
        EXPECT_STREQ("Shadding 600", store.GetSectionName());
        ASSERT_EQ(1, store.GetShadingPath(SHADING_GRAY_GAIN, path, sizeof path));
        EXPECT_EQ(m_Folder + "PixGanG6.dat", path);
        EXPECT_EQ(Ini(), store.GetIniPath());
    }
    // The switch changes section and digit together, from "Shadding 600" and 6 to "Shadding 300"
    // and 3, while the folder stays the same. A new store is made after it to pick up the
    // selection.
    pSensorProfile->Select300Dpi();
    const CCalibrationStore store;
    EXPECT_STREQ("Shadding 300", store.GetSectionName());
    ASSERT_EQ(1, store.GetShadingPath(SHADING_DARK, path, sizeof path));
    EXPECT_EQ(m_Folder + "PixOff3.dat", path);
}
