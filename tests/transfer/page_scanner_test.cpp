// The page scanner against a fake device: the page file it writes, the way
// every fault ends the page, the strip plan, the calibration and paper
// prompts, and the failure messages.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "source/core/scanner.h"
#include "source/ui/calibration_res.h"
#include "source/ui/localized_text.h"
#include "tests/support/own_window.h"
#include "open_source_fixture.h"
#include "transfer_support.h"

namespace {

const int32_t kWidth = 61;  // 183 colour bytes and one byte of padding
const int32_t kHeight = 100;

class PageScannerFixture : public OpenSourceTest {
protected:
    void SetUp() override
    {
        OpenSourceTest::SetUp();
        ScanSettings& s = theApp.m_ScanSettings;
        s.scanMode = SCANMODE_COLOR;
        s.res = 100;
        s.top = 0;
        s.left = 0;
        s.right = kWidth;
        s.bottom = kHeight;
        m_Path = ProfileFixture::ScanFolder() + "page_test.bmp";
        DeleteFileA(m_Path.c_str());
    }
    void TearDown() override
    {
        DeleteFileA(m_Path.c_str());
        OpenSourceTest::TearDown();
    }

    int Scan(BOOL showProgress)
    {
        return ScanPageToFile(m_hWindow, m_Path.c_str(), &theApp.m_ScanSettings, showProgress);
    }

    std::string m_Path;
};

struct FaultCase {
    const char* name;
    std::vector<std::pair<const char*, int>> script;
    BOOL showProgress;
    bool cancel;        // in the progress dialog, as soon as it shows
    int code;
    int32_t fileRows;   // rows of the file left behind; -1: none
    int feeds;          // IO_FeedPage calls
};

class PageScannerFaultTest : public PageScannerFixture, public testing::WithParamInterface<FaultCase> {};

TEST_P(PageScannerFaultTest, EndsThePageOnceAndLeavesOnlyACompleteFile)
{
    const FaultCase& c = GetParam();
    for (const auto& s : c.script)
        m_Fakes.Set("", s.first, s.second);
    HandleProgressDialog(m_Boxes, c.cancel);

    EXPECT_EQ(c.code, Scan(c.showProgress));

    EXPECT_EQ(1, Calls("IO_EndScanPage(")) << m_Fakes.DescribeLog();
    EXPECT_EQ(c.feeds, Calls("IO_FeedPage(")) << m_Fakes.DescribeLog();
    EXPECT_TRUE(IsWindowEnabled(m_hWindow));
    EXPECT_EQ(nullptr, FindOwnWindow("#32770", kModelId)) << "the progress dialog is still there";
    if (c.fileRows < 0) {
        EXPECT_FALSE(ProfileFixture::Exists(m_Path));
        return;
    }
    DibImage file;
    ASSERT_TRUE(ReadBmpFile(m_Path, &file));
    EXPECT_EQ("", file.Compare(FakePage(SCANMODE_COLOR, kWidth, c.fileRows)));
    EXPECT_EQ(100 * 10000 / 254, file.xPelsPerMeter);
}

const FaultCase kFaultCases[] = {
    {"CompletePage", {}, FALSE, false, SCAN_OK, kHeight, 1},
    {"CompletePageWithProgress", {}, TRUE, false, SCAN_OK, kHeight, 1},
    {"SheetEndsEarly", {{"sheetRows", 50}}, FALSE, false, SCAN_OK, 50, 1},
    {"SheetEndsAtTheLastFullStrip", {{"sheetRows", 99}}, FALSE, false, SCAN_OK, 99, 1},
    {"FewerThanTwentyRows", {{"sheetRows", 19}}, FALSE, false, SCAN_BAD_FEED, -1, 1},
    {"SheetEndAtOnce", {{"IO_GetImageBlock#1", -5}}, FALSE, false, SCAN_BAD_FEED, -1, 1},
    {"PageStartNotReady", {{"IO_StartScanPage", 0}}, FALSE, false, SCAN_NOT_READY, -1, 0},
    {"PageStartPortBusy", {{"IO_StartScanPage", -1}}, FALSE, false, SCAN_NOT_READY, -1, 0},
    {"PageStartOutOfMemory", {{"IO_StartScanPage", -9}}, FALSE, false, SCAN_NO_MEMORY, -1, 0},
    // The scanner missed a write of the page set-up; the sheet may be drawn in.
    {"PageStartDeviceError", {{"IO_StartScanPage", -2}}, FALSE, false, SCAN_DEVICE_ERROR, -1, 1},
    {"BlockError", {{"IO_GetImageBlock#2", -2}}, FALSE, false, SCAN_DEVICE_ERROR, -1, 1},
    {"BlockOfZeroRows", {{"IO_GetImageBlock#1", 0}}, FALSE, false, SCAN_DEVICE_ERROR, -1, 1},
    {"MoreRowsThanAsked", {{"IO_GetImageBlock#1", 120}}, FALSE, false, SCAN_DEVICE_ERROR, -1, 1},
    {"JamAtTheEnd", {{"IO_FeedPage", 0}}, FALSE, false, SCAN_PAPER_JAM, -1, 1},
    {"JamAfterAShortSheet", {{"sheetRows", 40}, {"IO_FeedPage", 0}}, FALSE, false, SCAN_PAPER_JAM, -1, 1},
    {"CancelInTheProgressDialog", {}, TRUE, true, SCAN_USER_ABORT, -1, 1},
    {"FailingDiskWrite", {{"closePageFileAtBlock", 1}}, FALSE, false, SCAN_DISK_ERROR, -1, 1},
    {"PageTooLargeForABmpFile", {{"width", 30000}, {"height", 30000}}, FALSE, false, SCAN_NO_MEMORY, -1, 0},
    {"DeviceReportsANegativeSize", {{"width", -5}, {"height", 10}}, FALSE, false, SCAN_DEVICE_ERROR, -1, 0},
};

INSTANTIATE_TEST_SUITE_P(Faults, PageScannerFaultTest, testing::ValuesIn(kFaultCases),
                         [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

TEST_F(PageScannerFixture, AnEarlierFileSurvivesAFailedStart)
{
    HANDLE h = CreateFileA(m_Path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, "host's page", 11, &written, nullptr);
    CloseHandle(h);
    m_Fakes.Set("", "IO_StartScanPage", 0);

    EXPECT_EQ(SCAN_NOT_READY, Scan(FALSE));
    const std::vector<uint8_t> bytes = FileBytes(m_Path);
    EXPECT_EQ("host's page", std::string(bytes.begin(), bytes.end()));
}

TEST_F(PageScannerFixture, EveryScanModeWritesItsBitDepthAndPalette)
{
    struct Case {
        int16_t mode;
        int bits;
        std::vector<uint32_t> palette;  // first and last entry
    };
    const Case cases[] = {
        {SCANMODE_GRAY, 8, {0x000000, 0xffffff}},
        {SCANMODE_GRAY8, 8, {0x000000, 0xffffff}},
        {SCANMODE_BW, 1, {0x000000, 0xffffff}},
        {SCANMODE_HALFTONE, 1, {0x000000, 0xffffff}},
        {SCANMODE_COLOR, 24, {}},
    };
    for (const Case& c : cases) {
        theApp.m_ScanSettings.scanMode = c.mode;
        ASSERT_EQ(SCAN_OK, Scan(FALSE)) << c.mode;
        DibImage file;
        ASSERT_TRUE(ReadBmpFile(m_Path, &file)) << c.mode;
        EXPECT_EQ("", file.Compare(FakePage(c.mode, kWidth, kHeight))) << c.mode;
        ASSERT_EQ(c.palette.empty(), file.palette.empty()) << c.mode;
        if (!c.palette.empty()) {
            EXPECT_EQ(c.palette.front(), file.palette.front()) << c.mode;
            EXPECT_EQ(c.palette.back(), file.palette.back()) << c.mode;
            EXPECT_EQ(c.bits == 8 ? 256u : 2u, file.palette.size()) << c.mode;
        }
    }
    // A mode without a bit depth is refused before the device is asked.
    theApp.m_ScanSettings.scanMode = 7;
    m_Fakes.ClearLog();
    EXPECT_EQ(SCAN_NOT_READY, Scan(FALSE));
    EXPECT_EQ(0, Calls("IO_StartScanPage("));
}

TEST_F(PageScannerFixture, StripsFollowTheProgressDialogAndNeverDivideThePage)
{
    struct Case {
        BOOL showProgress;
        int16_t mode;
        int width, height;
        int strip, last, count;  // rows asked per block, in the last block, blocks
    };
    const Case cases[] = {
        // 7,652 bytes a row: a buffer of 612,160 bytes holds 80 rows, a
        // divisor of 2,400, so 79 are asked.
        {TRUE, SCANMODE_COLOR, 2550, 2400, 79, 30, 31},
        {FALSE, SCANMODE_COLOR, kWidth, kHeight, 99, 1, 2},
        // Small pages fit the smallest buffer of 60,000 bytes at once.
        {TRUE, SCANMODE_GRAY, kWidth, kHeight, 100, 100, 1},
        // One block call asks for at most 32,767 rows.
        {FALSE, SCANMODE_BW, 40, 40000, 32767, 7233, 2},
    };
    for (const Case& c : cases) {
        theApp.m_ScanSettings.scanMode = c.mode;
        m_Fakes.Set("", "width", c.width);
        m_Fakes.Set("", "height", c.height);
        m_Fakes.ClearLog();
        HandleProgressDialog(m_Boxes, false);
        ASSERT_EQ(SCAN_OK, Scan(c.showProgress)) << c.width << "x" << c.height;
        std::vector<std::string> blocks;
        for (const std::string& line : m_Fakes.Log()) {
            if (line.find("IO_GetImageBlock(") != std::string::npos)
                blocks.push_back(line);
        }
        const std::string size = ", " + std::to_string(c.width) + ", " + std::to_string(c.height) + ")";
        ASSERT_EQ(static_cast<size_t>(c.count), blocks.size()) << m_Fakes.DescribeLog();
        for (size_t i = 0; i + 1 < blocks.size(); ++i)
            EXPECT_EQ("fake_a.dll: IO_GetImageBlock(" + std::to_string(c.strip) + size, blocks[i]);
        EXPECT_EQ("fake_a.dll: IO_GetImageBlock(" + std::to_string(c.last) + size, blocks.back());
    }
}

TEST_F(PageScannerFixture, CalibratesWhileTheScannerAsksThenPromptsForPaper)
{
    m_Fakes.Set("", "IO_IsCalibrationNeeded#1", 1);
    m_Fakes.Set("", "IO_IsPaperOn#2", 0);  // the first answer is the calibration dialog's
    m_Boxes.OnDialog([](HWND dialog) {
        if (!GetDlgItem(dialog, IDC_CALIBRATE))
            return false;
        PostMessageA(GetDlgItem(dialog, IDC_CALIBRATE), BM_CLICK, 0, 0);
        return true;
    });
    m_Boxes.Expect("Calibration Page", IDOK);  // calibration done
    m_Boxes.Expect("", IDOK);                  // insert the item, once

    EXPECT_EQ(SCAN_OK, Scan(FALSE));

    ASSERT_EQ(2u, m_Boxes.Seen().size()) << m_Boxes.Describe();
    EXPECT_EQ(TextCalibrationDone.text[0], m_Boxes.Seen()[0].text);
    EXPECT_EQ(TextInsertItem.text[0], m_Boxes.Seen()[1].text);
    EXPECT_TRUE(m_Boxes.Seen()[1].hasCancel);
    EXPECT_EQ(1, Calls("IO_CalibrateScanner("));
    EXPECT_EQ(2, Calls("IO_IsCalibrationNeeded("));
    EXPECT_EQ(3, Calls("IO_IsPaperOn("));
}

TEST_F(PageScannerFixture, CancelledCalibrationOrPaperPromptStartsNothing)
{
    for (bool inCalibration : {true, false}) {
        m_Fakes.Set("", "IO_IsCalibrationNeeded", inCalibration ? 1 : 0);
        m_Fakes.Set("", "IO_IsPaperOn", inCalibration ? 1 : 0);
        if (inCalibration) {
            m_Boxes.OnDialog([](HWND dialog) {
                if (!GetDlgItem(dialog, IDC_CALIBRATE))
                    return false;
                PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                return true;
            });
        } else {
            m_Boxes.Expect("", IDCANCEL);
        }
        m_Fakes.ClearLog();
        theApp.m_ConditionCode = 0;
        EXPECT_EQ(SCAN_NOT_READY, Scan(FALSE)) << inCalibration;
        EXPECT_EQ(TWCC_OPERATIONERROR, theApp.m_ConditionCode);
        EXPECT_EQ(0, Calls("IO_StartScanPage("));
        EXPECT_EQ(0, Calls("IO_EndScanPage("));
        EXPECT_EQ(0, Calls("IO_CalibrateScanner("));
    }
}

TEST_F(PageScannerFixture, NativeTransfersEndWithANoticeExceptForOneHost)
{
    theApp.m_hParent = m_hWindow;
    HandleProgressDialog(m_Boxes, false);
    const std::pair<const char*, size_t> hosts[] = {{"Scan Test Host", 1}, {"TwainTest", 0}, {"twaintest", 0}};
    for (const auto& host : hosts) {
        for (bool fails : {false, true}) {
            SetHostName(host.first);
            m_Fakes.Set("", "IO_StartScanPage", fails ? 0 : 1);
            theApp.m_TwainState = 6;
            Queue();
            TW_HANDLE dib = nullptr;
            EXPECT_EQ(fails ? TWRC_FAILURE : TWRC_XFERDONE, ImageNativeXferGet(&dib)) << host.first;
            EXPECT_EQ(7, theApp.m_TwainState);
            if (dib)
                GlobalFree(dib);
            const std::vector<MSG> posted = Queue();
            ASSERT_EQ(host.second, posted.size()) << host.first << (fails ? ", failed" : "");
            if (!posted.empty()) {
                EXPECT_EQ(static_cast<UINT>(WM_KEYDOWN), posted[0].message);
                EXPECT_EQ(m_hWindow, posted[0].hwnd);
            }
            // The file transfer posts nothing.
            theApp.m_TwainState = 6;
            ImageFileXferGet(nullptr);
            EXPECT_TRUE(Queue().empty()) << host.first;
        }
    }
    DeleteFileA((ProfileFixture::ScanFolder() + "TWAIN.BMP").c_str());
}

TEST(ScanErrorCodeTest, MessagesOfEveryCode)
{
    const struct {
        int code;
        const char* text;  // null: no message
    } cases[] = {
        {SCAN_DEVICE_ERROR, TextAbortNoScanner.text[0]},
        {SCAN_NOT_READY, TextAbortNoScanner.text[0]},
        {2, TextAbortNoScanner.text[0]},
        {SCAN_BAD_FEED, "Scanning is aborted due to paper not feed properly!"},
        {SCAN_USER_ABORT, "Scanning is aborted by user!"},
        {SCAN_NO_PAPER, "Scanning is aborted due to no paper detected!"},
        {SCAN_PAPER_JAM, "Scanning is aborted due to paper jammed!"},
        {SCAN_DISK_ERROR, "Scanning is aborted due to out of disk space or disk damaged!"},
        {SCAN_PORT_BUSY, "Scanning is aborted due to I/O port busy!"},
        {SCAN_NO_MEMORY, "Scanning is aborted due to out of memory!"},
        {-1, "coding error GetScanErrorCode()"},
        {SCAN_OK, nullptr},
        {11, nullptr},
    };
    for (const auto& c : cases) {
        char buffer[512] = "untouched";
        EXPECT_EQ(c.text != nullptr, GetScanErrorCode(c.code, buffer, sizeof(buffer)) != FALSE) << c.code;
        EXPECT_STREQ(c.text ? c.text : "untouched", buffer) << c.code;
    }
    // A short buffer gets the start of the message, terminated.
    char small[8];
    memset(small, 'x', sizeof(small));
    EXPECT_TRUE(GetScanErrorCode(SCAN_USER_ABORT, small, sizeof(small)));
    EXPECT_STREQ("Scannin", small);
}

}  // namespace
