// Finding the command-driven scanner, its page start on the wire and the
// pages it delivers.
#include "cmd_scanner_fixture.h"

#include <algorithm>

namespace {

const int D = SIM_CMD_MEMBER_DEVICE;

// Box texts are compared character for character, so these must keep the library's exact wording.
const char kNotFound[] = "wanting: the scanner is not find";
const char kNoFirmwareFile[] = "HBX.LIB: ProcessDownloadFirmware().ReadFileFromAnyWhere() Fail!";

}  // namespace

// Each case starts from a fresh library and simulator. It checks the result, the boxes, the
// downloads per scanner and the pipes left open.
TEST_F(CmdScannerTest, HasScannerOpensTheScannerAndGivesItItsFirmware)
{
    struct Case {
        const char* name;
        std::vector<int> members;
        bool firmwareFile;
        // Number of pipe opens that fail before one succeeds: 3 lets the fourth try through, while
        // 200 is more than the library attempts.
        int pipeFailures;
        int found;
        std::vector<std::string> boxes;
        // Pipes still open after the search. A missing firmware file leaves one open although the
        // search returns 0.
        int openPipes;
    };
    const Case cases[] = {
        {"one scanner", {D}, true, 0, 1, {}, 1},
        {"two scanners: both loaded, the first closed", {D, D}, true, 0, 1, {}, 1},
        {"no scanner", {}, true, 0, 0, {}, 0},
        {"no firmware file", {D}, false, 0, 0, {kNoFirmwareFile}, 1},
        {"the pipe never opens", {D}, true, 200, 0, {kNotFound}, 0},
        {"the pipe opens at the fourth try", {D}, true, 3, 1, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The library lets go of the last case's scanner before the reset.
        FreeLibrary(m_Library);
        SimReset(nullptr);
        Load();
        SimCmdSetMembers(c.members.data(), static_cast<int>(c.members.size()));
        SimCmdFailPipeOpens(c.pipeFailures);
        if (c.firmwareFile)
            WriteFirmware(5000);
        else
            RemoveFirmware();
        // The dialog script lives through all the cases, so its list still holds earlier boxes.
        // Only those added after this point are compared.
        size_t before = Boxes().size();
        EXPECT_EQ(m_HasScanner(kModelId), c.found);
        std::vector<std::string> all = Boxes();
        EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), c.boxes);
        SimCmdState state = State();
        for (size_t m = 0; m < c.members.size(); ++m) {
            // With two scanners both entries must be 1, although one pipe stays open. A missing
            // file or 200 failed opens means no download at all.
            EXPECT_EQ(state.firmwareLoaded[m], c.firmwareFile && c.pipeFailures < 200 ? 1 : 0) << "member " << m;
            EXPECT_EQ(state.downloads[m], c.firmwareFile && c.pipeFailures < 200 ? 1 : 0) << "member " << m;
        }
        EXPECT_EQ(state.openPipes, c.openPipes);
        // Starting a scan depends on an open pipe and not on the search result: without the
        // firmware file the search gives 0 but this gives 1.
        EXPECT_EQ(m_StartScan(), c.openPipes ? 1 : 0);
        EXPECT_EQ(ProtocolErrors(), std::vector<std::string>());
    }
}

TEST_F(CmdScannerTest, PageStartAt300DpiOnTheWire)
{
    ASSERT_EQ(m_HasScanner(kModelId), 1);
    // Two busy answers make the library poll three times, which is why the expected list ends with
    // three equal polls.
    SimCmdSetBusyPolls(2);
    ScanSettings settings = Settings(1, 300, 200, 100);
    ASSERT_EQ(m_StartScan(), 1);
    int width = 0, height = 0;
    m_GetPageDimension(&settings, &width, &height);
    // Drops the requests of the search and the scan start, so the log holds the page start alone.
    SimClearLogs();
    ASSERT_EQ(m_StartScanPage(&settings, &width, &height), 1);
    // 600 x 300 positions at 600 dpi give 320 pixels (301, even, whole
    // packets) spanning 638 source pixels, and 150 of 300 lines.
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 150);
    // Numbers of several bytes stand low byte first: 0x40, 0x01 is the width 320 and 0x96, 0 the
    // height 150 checked above.
    const Bytes poll = CommandRequest({0x35, 1, 4, 0, 75, 0, 4, 0, 145, 0, 4, 0, 75, 0,
                                5, 0, 0x40, 0x01, 0x96, 0, 0, 0, 0x2C, 0x01, 8, 0});
    const std::vector<Bytes> expected = {
        CommandRequest({0x20, 1, 0, 0, 0x2C, 0x01, 10, 0, 0x7E, 0x02, 0x83, 0xE0, 0x2C, 0x01, 5, 0, 0x40, 0x01, 0x96, 0, 0, 0,
                 0x2C, 0x01, 8, 0}),
        CommandRequest({0x22, 1, 0, 1, 0, 1, 0, 1}),
        CommandRequest({0x76, 1, 4, 0, 75, 0, 4, 0, 145, 0, 4, 0, 75, 0}),
        CommandRequest({0x43, 1, 4, 0}),
        poll, poll, poll,
    };
    // Comparing whole vectors fixes the order and the number of requests as well as their bytes.
    EXPECT_EQ(Requests(), expected);
    // Starting a page reads no image data; that begins with the first block.
    EXPECT_TRUE(SimReadSizes().empty());
    // The window as the simulator took it from the request, an independent check of the bytes
    // above.
    SimCmdWindow window = State().window;
    EXPECT_EQ(window.resolution, 300u);
    EXPECT_EQ(window.outputPixels, 320u);
    EXPECT_EQ(window.outputLines, 150u);
    EXPECT_EQ(window.lampOff, 0);
    EXPECT_EQ(ProtocolErrors(), std::vector<std::string>());
}

// Shading against the white sheet must remove the differences between sensor elements, at full
// resolution and at half.
TEST_F(CmdScannerTest, UniformGreyIsFlatAfterCalibration)
{
    struct Case {
        int dpi;
        int width, height;
    };
    // 2 x 1 inches: 1,200 positions at 600 dpi (1,216 in whole packets); 600
    // positions taken as 600-dpi ones at 300 dpi (320 pixels).
    for (const Case& c : {Case{600, 1216, 600}, Case{300, 320, 150}}) {
        SCOPED_TRACE(c.dpi);
        Calibrate();
        Insert(0.4375);
        Page page = ScanPage(1, c.dpi, 200, 100);
        EXPECT_EQ(page.width, c.width);
        EXPECT_EQ(page.height, c.height);
        ASSERT_EQ(page.rows.size(), static_cast<size_t>(c.width) * c.height);
        // Half the white sheet's reflectance: 127.5 of 255.
        auto range = std::minmax_element(page.rows.begin(), page.rows.end());
        // The smallest and largest pixel of the page are checked, so one bad column is enough to
        // fail. The limits leave a step or two around 127.5.
        EXPECT_GE(*range.first, 126);
        EXPECT_LE(*range.second, 129);
        EXPECT_EQ(ProtocolErrors(), std::vector<std::string>());
    }
}

TEST_F(CmdScannerTest, UncalibratedScanIsLeftAsRead)
{
    // Calls HasScanner directly, because Calibrate would write the files whose absence is tested
    // here.
    ASSERT_EQ(m_HasScanner(kModelId), 1);
    EXPECT_EQ(m_IsCalibrationNeeded(), 1);
    Insert(0.5);
    Page page = ScanPage(1, 600, 100, 10);
    // Stops the test on an empty page, since the loop below indexes the first row.
    ASSERT_FALSE(page.rows.empty());
    // Without the files every pixel keeps its raw level: output pixel c of a
    // row is element width - 1 - c.
    for (int c = 0; c < page.width; ++c)
        ASSERT_EQ(page.rows[c], SimCmdElementLevel(page.width - 1 - c, 0.5)) << c;
}

TEST_F(CmdScannerTest, AGradientComesOutLeftToRight)
{
    // A sheet dark at its left edge and bright at its right, 3 inches wide.
    char folder[MAX_PATH], path[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    GetTempFileNameA(folder, "grd", 0, path);
    const int w = 300, h = 100;
    // BMP rows are padded to a multiple of four bytes. Here 300 x 3 = 900 already is one, so the
    // stride stays 900.
    const int stride = (w * 3 + 3) / 4 * 4;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = w;
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biXPelsPerMeter = info.biYPelsPerMeter = 3937;  // 100 dpi
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + stride * h;
    FILE* out = std::fopen(path, "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info, sizeof info, 1, out);
    Bytes row(stride, 0);
    // The grey level rises from 0 at x = 0 to 299 * 255 / 299 = 255 at the last column.
    for (int x = 0; x < w; ++x)
        row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = static_cast<unsigned char>(x * 255 / (w - 1));
    // The rows are identical, so the bottom-up order of a BMP makes no difference.
    for (int y = 0; y < h; ++y)
        std::fwrite(row.data(), 1, row.size(), out);
    // Closing flushes the file before the simulator is given its path.
    std::fclose(out);

    // Calibration puts in its own white sheet, so it has to come before the gradient sheet.
    Calibrate();
    SimRemoveSheet();
    SimSheetSpec spec = {};
    spec.kind = SIM_SHEET_BMP;
    spec.bmpPath = path;
    spec.bmpDpi = 100;
    ASSERT_EQ(SimInsertSheet(&spec), 1);
    Page page = ScanPage(1, 600, 200, 10);
    // Deleted before the width is asserted, so a failed assertion does not leave the temporary
    // file behind.
    DeleteFileA(path);
    ASSERT_EQ(page.width, 1216);
    // Eighths of the first row, each brighter than the one before.
    const unsigned char* first = page.rows.data();
    // 1,216 / 8 = 152 pixels, about a quarter inch or 25 columns of the sheet.
    const int part = page.width / 8;
    double last = -1;
    for (int i = 0; i < 8; ++i) {
        double sum = 0;
        for (int c = i * part; c < (i + 1) * part; ++c)
            sum += first[c];
        // Those 25 columns rise by about 21 grey levels, so a margin of 10 allows for rounding and
        // a mirrored row still fails. With last at -1 the first eighth must average above 9.
        EXPECT_GT(sum / part, last + 10) << "eighth " << i;
        last = sum / part;
    }
}

TEST_F(CmdScannerTest, BlocksFollowTheLayoutOfTheMode)
{
    struct Case {
        const char* name;
        int mode;
        double reflectance;
        unsigned char expected;  // every byte of the rows
    };
    // 0.625 of the white sheet's 0.875 shades to 182: white in one bit; 0.25 to 73: black.
    const Case cases[] = {
        {"black and white, light", 2, 0.625, 0xFF},
        {"black and white, dark", 2, 0.25, 0x00},
        {"halftone, light", 3, 0.625, 0xFF},
    };
    // One calibration serves all the sheets below; the cases change only the sheet and the mode.
    Calibrate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Insert(c.reflectance);
        Page page = ScanPage(c.mode, 300, 200, 40, 16);
        // Eight pixels share a byte in modes 2 and 3, so a width of 320 gives 40 bytes per row.
        ASSERT_EQ(page.rows.size(), static_cast<size_t>(page.width / 8) * page.height);
        EXPECT_EQ(page.rows, Bytes(page.rows.size(), c.expected));
    }
    Insert(0.4375);
    Page colour = ScanPage(4, 300, 200, 40, 16);
    ASSERT_EQ(colour.rows.size(), static_cast<size_t>(colour.width) * 3 * colour.height);
    // Steps one pixel of three bytes at a time. A neutral sheet must give three equal values, and
    // the asserts stop at the first bad pixel instead of reporting thousands.
    for (size_t i = 0; i < colour.rows.size(); i += 3) {
        ASSERT_EQ(colour.rows[i], colour.rows[i + 1]) << i;
        ASSERT_EQ(colour.rows[i], colour.rows[i + 2]) << i;
        ASSERT_GE(colour.rows[i], 126) << i;
        ASSERT_LE(colour.rows[i], 129) << i;
    }
}

TEST_F(CmdScannerTest, PageStartFailures)
{
    struct Case {
        const char* name;
        int dpi, right, bottom;
        int busy;
        int fault;
        size_t requests;  // sent by the page start
    };
    // The first four cases are refused before anything is sent. At 600 dpi a right edge of 2,500
    // hundredths is 25 x 600 = 15,000 positions, above 14,400. A failed window ends the start
    // after one request, and a scanner that stays busy is given up after 2,000 polls.
    const Case cases[] = {
        {"above 600 dpi", 1200, 200, 100, 0, 0, 0},
        {"0 dpi", 0, 200, 100, 0, 0, 0},
        {"an inverted frame", 300, -200, 100, 0, 0, 0},
        {"a frame beyond 14,400 positions", 600, 2500, 100, 0, 0, 0},
        {"the window fails", 300, 200, 100, 0, SIM_CMD_FAULT_STATUS_1, 1},
        {"never ready", 300, 200, 100, 100000, 0, 4 + 2000},
    };
    ASSERT_EQ(m_HasScanner(kModelId), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each case, including 0, so a busy count does not carry over from the case
        // before.
        SimCmdSetBusyPolls(c.busy);
        ScanSettings settings = Settings(1, c.dpi, c.right, c.bottom);
        int width = 0, height = 0;
        m_GetPageDimension(&settings, &width, &height);
        SimClearLogs();
        // Armed after the dimension call, so the fault meets the first request of the page start.
        if (c.fault)
            SimCmdInjectFault(c.fault, 1);
        EXPECT_EQ(m_StartScanPage(&settings, &width, &height), 0);
        EXPECT_EQ(Requests().size(), c.requests);
    }
}

// The return value counts the rows delivered, so 0 marks the failed block. A single failed read
// leaves the page usable, while an unplugged scanner fails from the second block on.
TEST_F(CmdScannerTest, AFailedReadIsADeviceErrorOfTheBlock)
{
    struct Case {
        const char* name;
        int fault;
        short first, second;  // rows of the two blocks after the fault is armed
    };
    const Case cases[] = {
        {"a failed read; the next block reads on", SIM_CMD_FAULT_READ_FAILS, 0, 10},
        {"unplugged after the first block", SIM_CMD_FAULT_UNPLUG_AFTER_READ, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The library is freed before the reset and loaded after it, as an unplugged simulator
        // must not reach the next case. The firmware file from SetUp is still in place.
        FreeLibrary(m_Library);
        SimReset(nullptr);
        Load();
        const int members[] = {SIM_CMD_MEMBER_DEVICE};
        SimCmdSetMembers(members, 1);
        ASSERT_EQ(m_HasScanner(kModelId), 1);
        ScanSettings settings = Settings(1, 300, 200, 100);
        int width = 0, height = 0;
        m_StartScan();
        m_GetPageDimension(&settings, &width, &height);
        ASSERT_EQ(m_StartScanPage(&settings, &width, &height), 1);
        // The page start reads no image data, so a fault armed here hits the first block.
        SimCmdInjectFault(c.fault, 1);
        Bytes block(10 * width, 0xCD);
        EXPECT_EQ(m_GetImageBlock(block.data(), 10, &settings, width, height), c.first);
        EXPECT_EQ(m_GetImageBlock(block.data(), 10, &settings, width, height), c.second);
    }
}

TEST_F(CmdScannerTest, UnpluggedOrWithoutFirmwareNoPageStartsAndNoFileIsWritten)
{
    struct Case {
        const char* name;
        bool unplug;
    };
    for (const Case& c : {Case{"unplugged", true}, Case{"without firmware", false}}) {
        SCOPED_TRACE(c.name);
        FreeLibrary(m_Library);
        SimReset(nullptr);
        Load();
        const int members[] = {D};
        SimCmdSetMembers(members, 1);
        if (c.unplug)
            WriteFirmware(5000);
        else
            RemoveFirmware();
        // The result is not checked because it differs: 1 before the unplugging, 0 without
        // firmware.
        m_HasScanner(kModelId);
        if (c.unplug)
            SimUnplug();
        ScanSettings settings = Settings(1, 300, 200, 100);
        int width = 0, height = 0;
        m_GetPageDimension(&settings, &width, &height);
        EXPECT_EQ(m_StartScanPage(&settings, &width, &height), 0);
        // Calibration must fail as well, and without leaving files behind. SetUp deleted them, so
        // a file found below would come from this call.
        EXPECT_EQ(m_CalibrateScanner(0), 0);
        for (const char* file : kCalibrationFiles)
            EXPECT_FALSE(Exists(WindowsFile(file))) << file;
        EXPECT_FALSE(Exists("C:\\RQ_Z9_Oft.txt"));
    }
}

TEST_F(CmdScannerTest, PageEndAndScanEnd)
{
    ASSERT_EQ(m_HasScanner(kModelId), 1);
    ScanSettings settings = Settings(1, 300, 200, 100);
    int width = 0, height = 0;
    ASSERT_EQ(m_StartScan(), 1);
    m_GetPageDimension(&settings, &width, &height);
    ASSERT_EQ(m_StartScanPage(&settings, &width, &height), 1);
    // Reads 20 of the 150 rows, so 130 are still unread when the next page starts.
    Bytes block(20 * width);
    ASSERT_EQ(m_GetImageBlock(block.data(), 20, &settings, width, height), 20);
    // A new page while this one is unread starts its data afresh.
    ASSERT_EQ(m_StartScanPage(&settings, &width, &height), 1);
    EXPECT_EQ(State().restartsUnread, 1);
    // The full page is waiting again: 320 x 150 = 48,000 bytes, not the 130 rows left from before.
    EXPECT_EQ(State().bytesLeft, static_cast<long>(width) * height);
    SimClearLogs();
    const double before = SimGetTime();
    // The sensor always reports paper: every round of the feed runs.
    EXPECT_EQ(m_FeedPage(), 1);
    EXPECT_GE(SimGetTime() - before, 30 * 1000 + 500);
    EXPECT_EQ(m_EndScanPage(), 1);
    // Feeding and ending the page send no request block; ending the scan sends exactly one.
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(m_EndScan(), 1);
    // Fatal on a wrong count, because the next line indexes the first request.
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests()[0][0], 0x42);
}
