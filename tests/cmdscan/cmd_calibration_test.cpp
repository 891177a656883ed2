// Calibration of the command-driven scanner: its dark and white strips on
// the wire, the two files it writes and their text copies.
#include "cmd_scanner_fixture.h"

#include <cstdio>
#include <fstream>

namespace {

// A file that cannot be opened gives an empty list, so a missing text copy fails the comparison
// instead of stopping the test.
std::vector<std::string> Lines(const char* path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// The text form of the levels, one per line and padded to three digits, so a level of 7 reads 007.
std::vector<std::string> LevelLines(double reflectance, int count)
{
    std::vector<std::string> lines;
    char text[8];
    for (int e = 0; e < count; ++e) {
        std::snprintf(text, sizeof text, "%03d", SimCmdElementLevel(e, reflectance));
        lines.push_back(text);
    }
    return lines;
}

// The binary form of the same levels, one byte for each sensor element, as the calibration files
// hold them.
Bytes Levels(double reflectance, int count)
{
    Bytes levels;
    for (int e = 0; e < count; ++e)
        levels.push_back(static_cast<unsigned char>(SimCmdElementLevel(e, reflectance)));
    return levels;
}

}  // namespace

TEST_F(CmdScannerTest, CalibrationStripsOnTheWire)
{
    ASSERT_EQ(m_HasScanner(kModelId), 1);
    // The search for the scanner sends traffic of its own, so the log is cleared before the
    // calibration starts.
    SimClearLogs();
    ASSERT_EQ(m_CalibrateScanner(0), 1);
    std::vector<Bytes> requests = Requests();
    std::vector<int> commands;
    for (const Bytes& request : requests)
        commands.push_back(request[0]);
    // Each strip is these six requests in this order, and a calibration makes three passes. The
    // strips therefore begin at requests 0, 6 and 12.
    const std::vector<int> strip = {0x20, 0x22, 0x76, 0x43, 0x35, 0x42};
    std::vector<int> expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), strip.begin(), strip.end());
    EXPECT_EQ(commands, expected);
    // Has to be fatal, because the checks below index up to request 12.
    ASSERT_EQ(requests.size(), expected.size());
    // The dark strip: 1,344 x 512 at 600 dpi with the lamp off, from pixel 0.
    Bytes dark(64, 0);
    // Sizes are little-endian: 0x00, 0x02 is 512 lines, 0x40, 0x05 is 1344 pixels and 0x58, 0x02
    // is 600 dpi. The bytes after these 26 stay zero up to the full 64 of a request.
    const int window[] = {0x20, 1, 0, 0, 0x00, 0x02, 0, 0, 0x40, 0x05, 0x83, 0xE0, 0x58, 0x02, 21, 0, 0x40, 0x05,
                          0x00, 0x02, 0, 1, 0x58, 0x02, 8, 0};
    for (size_t i = 0; i < sizeof window / sizeof window[0]; ++i)
        dark[i] = static_cast<unsigned char>(window[i]);
    EXPECT_EQ(requests[0], dark);
    // A lit line, then the white strip: the lamp bit clear, 1 and 512 lines.
    for (int i : {6, 12}) {
        Bytes lit = dark;
        lit[21] = 0;
        const int lines = i == 6 ? 1 : 512;
        // The line count appears twice in the window, at bytes 4 and 18 with their high bytes at 5
        // and 19, and both copies must agree.
        lit[4] = lit[18] = static_cast<unsigned char>(lines & 0xFF);
        lit[5] = lit[19] = static_cast<unsigned char>(lines >> 8);
        EXPECT_EQ(requests[i], lit) << "strip at " << i;
    }
    Bytes endScan(64, 0);
    endScan[0] = 0x42;
    endScan[1] = 1;
    endScan[2] = 4;
    EXPECT_EQ(requests[5], endScan);
    // Ten lines more than the window holds, in one read each.
    EXPECT_EQ(SimReadSizes(), (std::vector<unsigned>{522 * 1344, 11 * 1344, 522 * 1344}));
    EXPECT_EQ(ProtocolErrors(), std::vector<std::string>());
}

TEST_F(CmdScannerTest, CalibrationWritesTheSimulatedLevels)
{
    ASSERT_EQ(m_HasScanner(kModelId), 1);
    EXPECT_EQ(m_IsCalibrationNeeded(), 1);
    ASSERT_EQ(m_CalibrateScanner(0), 1);
    // -1 stands for the strip with the lamp off, and 0.875 is the reflectance of the white strip.
    // Each file holds one byte for each of the 1344 elements.
    EXPECT_EQ(ReadWindowsFile("\\RQ_Z9.oft"), Levels(-1, 1344));
    EXPECT_EQ(ReadWindowsFile("\\RQ_Z9.gan"), Levels(0.875, 1344));
    EXPECT_EQ(Lines("C:\\RQ_Z9_Oft.txt"), LevelLines(-1, 1344));
    EXPECT_EQ(Lines("C:\\RQ_Z9_Gan.txt"), LevelLines(0.875, 1344));
    EXPECT_EQ(Lines("C:\\RQ_Z9line.txt"), LevelLines(0.875, 1344));
    EXPECT_EQ(m_IsCalibrationNeeded(), 0);
    // A second calibration leaves one copy of each text.
    ASSERT_EQ(m_CalibrateScanner(0), 1);
    EXPECT_EQ(Lines("C:\\RQ_Z9_Oft.txt").size(), 1344u);
    EXPECT_EQ(Lines("C:\\RQ_Z9line.txt").size(), 1344u);
}

TEST_F(CmdScannerTest, CalibrationNeededWhileTheDarkFileIsShort)
{
    ASSERT_EQ(m_HasScanner(kModelId), 1);
    struct Case {
        size_t size;
        int needed;
    };
    // Only the size decides: 1343 bytes are one element short, 1344 are enough and a longer file
    // is accepted. The contents are all 7 and are not judged.
    for (const Case& c : {Case{0, 1}, Case{1343, 1}, Case{1344, 0}, Case{2000, 0}}) {
        SCOPED_TRACE(c.size);
        FILE* file = std::fopen(WindowsFile("\\RQ_Z9.oft").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        Bytes bytes(c.size, 7);
        // An empty vector may return a null pointer, so the write is skipped; the empty file
        // exists all the same.
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        EXPECT_EQ(m_IsCalibrationNeeded(), c.needed);
    }
}

TEST_F(CmdScannerTest, AFailedStripWritesNoFile)
{
    struct Case {
        const char* name;
        int fault;
        int k;
    };
    // The dark strip's fourth request is its start; its first read the strip.
    const Case cases[] = {
        {"the start fails", SIM_CMD_FAULT_STATUS_1, 4},
        {"a short strip", SIM_CMD_FAULT_READ_SHORT, 1},
        {"a failed read", SIM_CMD_FAULT_READ_FAILS, 1},
    };
    // The scanner is found once, so each later case also shows that calibration can be tried again
    // after a failure.
    ASSERT_EQ(m_HasScanner(kModelId), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last number picks which request or read the fault hits, counted from one.
        SimCmdInjectFault(c.fault, c.k);
        EXPECT_EQ(m_CalibrateScanner(0), 0);
        // All three faults hit the dark strip. Neither the binary files nor the text copy may
        // appear, since a partial file could pass for a valid calibration.
        for (const char* file : kCalibrationFiles)
            EXPECT_FALSE(Exists(WindowsFile(file))) << file;
        EXPECT_FALSE(Exists("C:\\RQ_Z9_Oft.txt"));
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CmdScannerTest, ADarkFileThatCannotBeCreatedShowsItsPath)
{
    ASSERT_EQ(m_HasScanner(kModelId), 1);
    const std::string path = WindowsFile("\\RQ_Z9.oft");
    // A directory with the file's name makes creating the file fail, whatever rights the test runs
    // with.
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));
    EXPECT_EQ(m_CalibrateScanner(0), 0);
    // Removed before the checks, so the path is free again for later calibrations.
    RemoveDirectoryA(path.c_str());
    EXPECT_EQ(Boxes(), std::vector<std::string>{"create oft File Error: " + path});
    // The failure on the dark file ends the calibration before the white file is written.
    EXPECT_FALSE(Exists(WindowsFile("\\RQ_Z9.gan")));
}
