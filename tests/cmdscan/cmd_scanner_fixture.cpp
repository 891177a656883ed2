/*
 * Prepares a simulated scanner on real files and a real DLL, then drives the DLL through the
 * exports it looks up by name. Setup runs in a fixed order: reset the simulator, add the device,
 * clear old output files, write the firmware, insert a sheet and load the library. A page scan
 * then passes the dimensions returned by the page start to each block read and collects the rows.
 * The call log and the message box list are read back afterwards, so a test can compare what was
 * sent and shown.
 */
#include "cmd_scanner_fixture.h"

#include <cstdio>

// Each name starts with a backslash because WindowsFile appends it to the Windows folder without a
// separator.
const char* const kCalibrationFiles[2] = {"\\RQ_Z9.oft", "\\RQ_Z9.gan"};

namespace {

const char* const kTextCopies[] = {"C:\\RQ_Z9_Oft.txt", "C:\\RQ_Z9_Gan.txt", "C:\\RQ_Z9line.txt"};
const char kFirmwareFolder1[] = "\\twain_32";
const char kFirmwareFolder2[] = "\\twain_32\\rq_z9";
const char kFirmwareFile[] = "\\twain_32\\rq_z9\\dravik.usb";

}  // namespace

// The calibration files go before the library loads, so a test starts uncalibrated whatever an
// earlier run left behind.
void CmdScannerTest::SetUp()
{
    SimReset(nullptr);
    const int members[] = {SIM_CMD_MEMBER_DEVICE};
    SimCmdSetMembers(members, 1);
    for (const char* file : kCalibrationFiles)
        DeleteFileA(WindowsFile(file).c_str());
    for (const char* file : kTextCopies)
        DeleteFileA(file);
    WriteFirmware(5000);
    Insert(0.875);
    m_Script.reset(new CDialogScript);
    m_Script->Always(nullptr, IDOK);
    Load();
}

void CmdScannerTest::TearDown()
{
    // The handle is null when loading failed. A test that frees the library itself must call Load
    // again, or this would free a stale handle.
    if (m_Library)
        FreeLibrary(m_Library);
    m_Library = nullptr;
    m_Script.reset();
    for (const char* file : kCalibrationFiles)
        DeleteFileA(WindowsFile(file).c_str());
    for (const char* file : kTextCopies)
        DeleteFileA(file);
    RemoveFirmware();
}

void CmdScannerTest::Load()
{
    m_Library = LoadLibraryA("VX_310sim.dll");
    ASSERT_NE(m_Library, nullptr);
// One name supplies both the type and the export: IO_StartScan gives PFN_IO_StartScan and the
// string "IO_StartScan".
#define BIND(member, name) member = reinterpret_cast<PFN_##name>(GetProcAddress(m_Library, #name))
    BIND(m_HasScanner, IO_HasScanner);
    BIND(m_IsCalibrationNeeded, IO_IsCalibrationNeeded);
    BIND(m_CalibrateScanner, IO_CalibrateScanner);
    BIND(m_StartScan, IO_StartScan);
    BIND(m_GetPageDimension, IO_GetPageDimension);
    BIND(m_IsPaperOn, IO_IsPaperOn);
    BIND(m_StartScanPage, IO_StartScanPage);
    BIND(m_GetImageBlock, IO_GetImageBlock);
    BIND(m_FeedPage, IO_FeedPage);
    BIND(m_EndScanPage, IO_EndScanPage);
    BIND(m_EndScan, IO_EndScan);
#undef BIND
    // GetProcAddress returns null for a missing export, so the gap is reported here rather than as
    // a crash in a later call.
    ASSERT_TRUE(m_HasScanner && m_IsCalibrationNeeded && m_CalibrateScanner && m_StartScan && m_GetPageDimension &&
                m_IsPaperOn && m_StartScanPage && m_GetImageBlock && m_FeedPage && m_EndScanPage && m_EndScan);
}

// The simulator and the file get the same bytes, so what the library reads from disk matches what
// the simulator was given.
void CmdScannerTest::WriteFirmware(int length)
{
    // CreateDirectoryA makes one level at a time, so the parent comes first. A folder that already
    // exists makes it fail, which does no harm here.
    CreateDirectoryA(WindowsFile(kFirmwareFolder1).c_str(), nullptr);
    CreateDirectoryA(WindowsFile(kFirmwareFolder2).c_str(), nullptr);
    Bytes image(length);
    SimCmdDefaultFirmware(image.data(), length);
    SimCmdSetFirmware(image.data(), length);
    FILE* file = std::fopen(WindowsFile(kFirmwareFile).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(image.data(), 1, image.size(), file);
    std::fclose(file);
}

void CmdScannerTest::RemoveFirmware() { DeleteFileA(WindowsFile(kFirmwareFile).c_str()); }

// Replaces the current sheet. The three equal channels make it a neutral grey.
void CmdScannerTest::Insert(double reflectance)
{
    SimRemoveSheet();
    SimSheetSpec spec = {};
    spec.kind = SIM_SHEET_UNIFORM;
    spec.reflectance[0] = spec.reflectance[1] = spec.reflectance[2] = reflectance;
    ASSERT_EQ(SimInsertSheet(&spec), 1);
}

// Leaves the white sheet in the feeder, so a caller inserts its own sheet afterwards.
void CmdScannerTest::Calibrate()
{
    ASSERT_EQ(m_HasScanner(kModelId), 1);
    Insert(0.875);
    ASSERT_EQ(m_CalibrateScanner(0), 1);
}

// The frame is in hundredths of an inch: right 200 is 2 inches. Fields not set here, such as the
// left and top edges, stay zero.
ScanSettings CmdScannerTest::Settings(int mode, int dpi, int right, int bottom) const
{
    ScanSettings settings = {};
    settings.scanMode = static_cast<int16_t>(mode);
    settings.res = static_cast<int16_t>(dpi);
    settings.right = static_cast<int16_t>(right);
    settings.bottom = static_cast<int16_t>(bottom);
    return settings;
}

// Checks use EXPECT because gtest's ASSERT macros need a void function. A page that does not start
// comes back with no rows.
Page CmdScannerTest::ScanPage(int mode, int dpi, int right, int bottom, int rowsPerBlock)
{
    Page page;
    ScanSettings settings = Settings(mode, dpi, right, bottom);
    EXPECT_EQ(m_StartScan(), 1);
    int width = 0, height = 0;
    m_GetPageDimension(&settings, &width, &height);
    EXPECT_NE(m_IsPaperOn(), 0);
    if (m_StartScanPage(&settings, &page.width, &page.height) != 1) {
        ADD_FAILURE() << "the page did not start";
        return page;
    }
    // For a width of 320 a row takes 960 bytes in mode 4, 40 in modes 2 and 3, and 320 otherwise.
    const long rowBytes = mode == 4 ? 3L * page.width : mode == 2 || mode == 3 ? page.width / 8 : page.width;
    for (int done = 0; done < page.height;) {
        // The last block takes what is left: 150 rows in blocks of 40 are read as 40, 40, 40 and
        // 30.
        const int rows = std::min(rowsPerBlock, page.height - done);
        Bytes block(rows * rowBytes + 64, 0xCD);
        short got = m_GetImageBlock(block.data(), static_cast<short>(rows), &settings, page.width, page.height);
        EXPECT_EQ(got, rows);
        // Nothing past rows x bytes per row.
        EXPECT_EQ(Bytes(block.end() - 64, block.end()), Bytes(64, 0xCD));
        // Drops the 64 guard bytes. A short block is still appended at full size, with 0xCD where
        // nothing was written.
        page.rows.insert(page.rows.end(), block.begin(), block.end() - 64);
        ++page.blocks;
        done += rows;
        if (got != rows)
            break;
    }
    EXPECT_EQ(m_FeedPage(), 1);
    EXPECT_EQ(m_EndScanPage(), 1);
    return page;
}

std::vector<Bytes> CmdScannerTest::Requests() const
{
    std::vector<Bytes> requests;
    for (int i = 0; i < SimGetCallCount(); ++i) {
        SimCall call;
        SimGetCall(i, &call);
        if (call.kind != SIM_CALL_IOCTL || call.size != 0x228040)
            continue;
        Bytes input(64);
        // Cuts the buffer to the logged length, so a request shorter than 64 bytes does not
        // compare equal to a full one.
        input.resize(SimGetCallInput(i, input.data(), 64));
        requests.push_back(input);
    }
    return requests;
}


std::vector<std::string> CmdScannerTest::Boxes() const { return MessageBoxesSeen(*m_Script); }

std::vector<std::string> CmdScannerTest::ProtocolErrors() const { return SimProtocolErrors(); }

SimCmdState CmdScannerTest::State() const { return SimCmdCurrentState(); }

std::string CmdScannerTest::WindowsFile(const char* name) const
{
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows) + name;
}

// A missing file and an empty one both give no bytes; Exists tells them apart.
Bytes CmdScannerTest::ReadWindowsFile(const char* name) const
{
    Bytes bytes;
    FILE* file = std::fopen(WindowsFile(name).c_str(), "rb");
    if (!file)
        return bytes;
    unsigned char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(file);
    return bytes;
}

bool CmdScannerTest::Exists(const std::string& path) const { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
