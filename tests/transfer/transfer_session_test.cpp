// The transfers through PELTRADS.ds as a host drives them, on a device
// library given as the parameter: native, file and memory transfer of one
// page give the same image, memory strips for every kind of buffer, a page
// abandoned in its middle, and the states and pending counts around them.
// With the fake library the image is also checked against the page it
// delivers; with the simulator's library the same checks run on its page.
#include <windows.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/scan_settings.h"
#include "source/ui/calibration_res.h"
#include "source/ui/scan_progress_res.h"
#include "tests/support/fake_script.h"
#include "tests/support/own_window.h"
#include "tests/support/profile_fixture.h"
#include "sim/scansim.h"
#include "tools/host/simulated_scanner.h"
#include "tools/host/twain_host.h"
#include "tools/host/ui_automation.h"
#include "transfer_support.h"

namespace {

const char kFake[] = "fake_a.dll";
const char kSimulator[] = "VX_310sim.dll";

struct PageSettings {
    int16_t mode;
    int16_t res;
    int16_t right;   // frame, hundredths of an inch from the top left
    int16_t bottom;
};

class TransferSessionTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ProfileFixture::Reset();
        m_bFake = strcmp(GetParam(), kFake) == 0;
        m_Driver = m_bFake ? CFakeDevices::Path(kFake) : CTwainHost::ProgramDir() + GetParam();
        ASSERT_TRUE(ProfileFixture::Exists(m_Driver)) << m_Driver << " is not built";
        if (!m_bFake) {
            ASSERT_TRUE(m_Sim.Attach(m_Driver)) << "no simulator beside " << m_Driver;
            CSimulatedScanner::SeedNeutralCalibration();
        }
        ASSERT_TRUE(m_Host.Load());
        m_hWindow = m_Host.CreateHostWindow();
        m_Boxes.OnDialog([this](HWND dialog) {
            if (!GetDlgItem(dialog, IDC_PROGRESS_BAR))
                return false;
            if (m_bCancelProgress)
                PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return true;
        });
        // A scanner that asks for calibration gets it, with the sheet it
        // senses; the outcome is reported under the dialog's caption.
        m_Boxes.OnDialog([this](HWND dialog) {
            if (!GetDlgItem(dialog, IDC_CALIBRATE))
                return false;
            ++m_nCalibrationDialogs;
            PostMessageA(GetDlgItem(dialog, IDC_CALIBRATE), BM_CLICK, 0, 0);
            return true;
        });
        m_Boxes.Always("Calibration Page", IDOK);
        DeleteFileA(TempFile().c_str());
    }
    void TearDown() override
    {
        if (m_Host.IsLoaded()) {
            m_Host.CloseDS();
            m_Host.Unload();
        }
        EXPECT_EQ(0, m_Boxes.UnexpectedCount()) << m_Boxes.Describe();
    }

    static std::string TempFile() { return ProfileFixture::ScanFolder() + "twain$74.bmp"; }

    // The settings the source loads at the open, then the open.
    void Open(const PageSettings& page)
    {
        ProfileFixture::Write("Drivers", "Driver00", m_Driver.c_str());
        ProfileFixture::WriteInt("Untitle_SET", "scan mode", page.mode);
        ProfileFixture::WriteInt("Untitle_SET", "resolution", page.res);
        ProfileFixture::WriteInt("Untitle_SET", "Top", 0);
        ProfileFixture::WriteInt("Untitle_SET", "Left", 0);
        ProfileFixture::WriteInt("Untitle_SET", "Right", page.right);
        ProfileFixture::WriteInt("Untitle_SET", "Bottom", page.bottom);
        m_Page = page;
        ASSERT_EQ(TWRC_SUCCESS, m_Host.OpenDS());
    }

    // Enabled without user interface, as far as the host's notice.
    void EnableUntilReady()
    {
        if (m_Sim.IsAttached()) {
            ASSERT_TRUE(m_Sim.InsertChart(m_SheetLength, m_JamAt));
        }
        ASSERT_EQ(TWRC_SUCCESS, m_Host.EnableDS(FALSE, m_hWindow));
        bool ready = false;
        m_Host.Pump(true, 100, [&](const CTwainHost::Event& e) {
            ready = e.twMessage == MSG_XFERREADY;
            return e.twMessage == MSG_XFERREADY || e.twMessage == MSG_CLOSEDSREQ;
        });
        ASSERT_TRUE(ready) << "no MSG_XFERREADY";
        m_Info = TW_IMAGEINFO();
        ASSERT_EQ(TWRC_SUCCESS, m_Host.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &m_Info));
    }

    TW_UINT16 EndXfer(TW_UINT16* count = nullptr)
    {
        TW_PENDINGXFERS pending = {};
        const TW_UINT16 rc = m_Host.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        if (count)
            *count = pending.Count;
        return rc;
    }
    TW_INT16 PendingCount()
    {
        TW_PENDINGXFERS pending = {};
        m_Host.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending);
        return static_cast<TW_INT16>(pending.Count);
    }
    // From a finished page back to state 4.
    void Finish()
    {
        EndXfer();
        EXPECT_EQ(TWRC_SUCCESS, m_Host.DisableDS(m_hWindow));
    }

    TW_UINT16 Native(DibImage* image)
    {
        TW_HANDLE dib = nullptr;
        const TW_UINT16 rc = m_Host.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
        if (rc == TWRC_XFERDONE) {
            EXPECT_TRUE(ReadPackedDib(GlobalLock(dib), GlobalSize(dib), image)) << "not a packed DIB";
            GlobalUnlock(dib);
            GlobalFree(dib);
        }
        return rc;
    }

    // The file transfer, its file read from where the host expects it.
    TW_UINT16 File(DibImage* image, const std::string& path = ProfileFixture::ScanFolder() + "TWAIN.BMP")
    {
        const TW_UINT16 rc = m_Host.Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
        if (rc == TWRC_XFERDONE) {
            EXPECT_TRUE(ReadBmpFile(path, image)) << path << " is not a BMP file";
        }
        return rc;
    }
    TW_UINT16 SetFileName(const std::string& name)
    {
        TW_SETUPFILEXFER setup = {};
        strncpy(setup.FileName, name.c_str(), sizeof(setup.FileName) - 1);
        setup.Format = TWFF_BMP;
        return m_Host.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup);
    }
    std::string FileName()
    {
        TW_SETUPFILEXFER setup = {};
        m_Host.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &setup);
        return std::string(setup.FileName, strnlen(setup.FileName, sizeof(setup.FileName)));
    }

    // One memory transfer call into a buffer of `length` bytes, a handle or
    // a pointer.
    TW_UINT16 MemoryCall(std::vector<uint8_t>& buffer, HGLOBAL handle, TW_IMAGEMEMXFER* xfer)
    {
        memset(xfer, 0xcd, sizeof(*xfer));
        xfer->Memory.Flags = handle ? TWMF_APPOWNS | TWMF_HANDLE : TWMF_APPOWNS | TWMF_POINTER;
        xfer->Memory.Length = static_cast<TW_UINT32>(buffer.size());
        xfer->Memory.TheMem = handle ? static_cast<TW_MEMREF>(handle) : buffer.data();
        const TW_UINT16 rc = m_Host.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, xfer);
        if (handle) {
            memcpy(buffer.data(), GlobalLock(handle), buffer.size());
            GlobalUnlock(handle);
        }
        return rc;
    }

    // A whole page by memory transfer; every call's fields go to calls.
    TW_UINT16 Memory(uint32_t length, bool handle, DibImage* image, std::vector<TW_IMAGEMEMXFER>* calls = nullptr)
    {
        std::vector<uint8_t> buffer(length);
        HGLOBAL h = handle ? GlobalAlloc(GHND, length) : nullptr;
        CStripImage strips(m_Page.mode, m_Info.ImageWidth, m_Info.ImageLength);
        TW_UINT16 rc = TWRC_SUCCESS;
        for (int n = 0; rc == TWRC_SUCCESS && n <= m_Info.ImageLength; ++n) {
            TW_IMAGEMEMXFER xfer;
            rc = MemoryCall(buffer, h, &xfer);
            if (calls)
                calls->push_back(xfer);
            if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) {
                EXPECT_TRUE(strips.Add(buffer.data(), xfer.BytesPerRow, xfer.Rows, xfer.YOffset)) << "call " << n;
            }
        }
        if (h)
            GlobalFree(h);
        *image = strips.Image();
        return rc;
    }

    int Calls(const char* prefix) { return m_Fakes.Count("", prefix); }
    bool ProgressDialogShown() { return FindOwnWindow("#32770", "Norvl 210") != nullptr; }

    bool m_bFake = false;
    bool m_bCancelProgress = false;
    int m_nCalibrationDialogs = 0;
    // The simulator's next sheets: the chart, this long (0: whole), and
    // sticking this far past the line (0: never).
    double m_SheetLength = 0;
    double m_JamAt = 0;
    std::string m_Driver;
    CFakeDevices m_Fakes;
    CSimulatedScanner m_Sim;
    CDialogScript m_Boxes;
    CTwainHost m_Host;
    HWND m_hWindow = nullptr;
    PageSettings m_Page = {};
    TW_IMAGEINFO m_Info = {};
};

// The simulator's test chart as it must come out: the orientation bar dark
// at the top left only, and red, green and blue squares left to right.
void ExpectChart(const DibImage& image, int scanMode, int dpi)
{
    auto at = [&](double x, double y, int channel) {
        const int32_t px = static_cast<int32_t>(x * dpi), py = static_cast<int32_t>(y * dpi);
        const uint8_t* row = image.TopRow(py);
        if (image.bits == 1)
            return (row[px / 8] >> (7 - px % 8)) & 1 ? 255 : 0;
        return image.bits == 8 ? int(row[px]) : int(row[3 * px + 2 - channel]);  // blue, green, red
    };
    const double w = image.width / double(dpi), h = image.height / double(dpi);
    for (int c = 0; c < (scanMode == SCANMODE_COLOR ? 3 : 1); ++c) {
        EXPECT_LT(at(0.6, 0.6, c), 60) << "no orientation bar at the top left";
        EXPECT_GT(at(0.6, h - 0.6, c), 150) << "flipped top to bottom";
        EXPECT_GT(at(w - 0.6, 0.6, c), 150) << "mirrored";
    }
    if (scanMode == SCANMODE_COLOR) {
        const double squares[3] = {1.5, 3.5, 5.5};  // red, green, blue
        for (int square = 0; square < 3; ++square) {
            for (int c = 0; c < 3; ++c) {
                if (c != square) {
                    EXPECT_GT(at(squares[square], 1.5, square), at(squares[square], 1.5, c) + 80)
                        << "square " << square << " against channel " << c;
                }
            }
        }
    }
}

TEST_P(TransferSessionTest, EveryMechanismGivesTheSameUprightImage)
{
    const PageSettings pages[] = {
        {SCANMODE_GRAY, 100, 650, 220}, {SCANMODE_GRAY, 200, 650, 220}, {SCANMODE_BW, 100, 650, 220},
        {SCANMODE_BW, 200, 650, 220},   {SCANMODE_COLOR, 100, 650, 220}, {SCANMODE_COLOR, 200, 650, 220},
    };
    for (const PageSettings& page : pages) {
        SCOPED_TRACE(testing::Message() << "mode " << page.mode << " at " << page.res << " dpi");
        Open(page);
        DibImage native, file, memory;

        EnableUntilReady();
        ASSERT_EQ(TWRC_XFERDONE, Native(&native));
        EXPECT_FALSE(ProfileFixture::Exists(TempFile()));
        Finish();
        EnableUntilReady();
        ASSERT_EQ(TWRC_XFERDONE, File(&file));
        Finish();
        EnableUntilReady();
        ASSERT_EQ(TWRC_XFERDONE, Memory(64 * 1024, false, &memory));
        Finish();

        EXPECT_EQ(m_Info.ImageWidth, native.width);
        EXPECT_EQ(m_Info.ImageLength, native.height);
        EXPECT_EQ(m_Info.BitsPerPixel, native.bits);
        EXPECT_EQ(page.res * 10000 / 254, native.xPelsPerMeter);
        EXPECT_EQ("", native.Compare(file));
        EXPECT_EQ("", native.Compare(memory));
        if (m_bFake) {
            EXPECT_EQ(page.res * page.right / 100, native.width);
            EXPECT_EQ("", native.Compare(FakePage(page.mode, native.width, native.height)));
        } else {
            ExpectChart(native, page.mode, page.res);
        }
        m_Host.CloseDS();
    }
    EXPECT_TRUE(ProfileFixture::Exists(ProfileFixture::ScanFolder() + "TWAIN.BMP"));
}

// A host's own folder, empty, under the prefix's temporary folder.
std::string HostFolder()
{
    char temp[MAX_PATH] = "";
    GetTempPathA(sizeof(temp), temp);
    const std::string folder = std::string(temp) + "host scans " + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

TEST_P(TransferSessionTest, FileTransferWritesWhereTheHostNamesIt)
{
    const PageSettings page = {SCANMODE_COLOR, 100, 650, 220};
    const std::string folder = HostFolder();
    const std::string bare = "bare name " + std::to_string(GetCurrentProcessId()) + ".bmp";
    const struct {
        std::string name;  // as the host sets it
        std::string path;  // where the page must land; empty: nowhere
    } cases[] = {
        {folder + "page.bmp", folder + "page.bmp"},
        {folder + "missing\\page.bmp", ""},
        {bare, ProfileFixture::ScanFolder() + bare},
    };
    Open(page);
    DibImage native;
    EnableUntilReady();
    ASSERT_EQ(TWRC_XFERDONE, Native(&native));
    Finish();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(TWRC_SUCCESS, SetFileName(c.name));
        EXPECT_EQ(c.name, FileName());
        EnableUntilReady();
        DibImage file;
        if (c.path.empty()) {
            EXPECT_EQ(TWRC_FAILURE, File(&file));
            EXPECT_EQ(TWCC_OPERATIONERROR, m_Host.ConditionCode());
            EXPECT_FALSE(ProfileFixture::Exists(folder + "missing"));
        } else {
            ASSERT_EQ(TWRC_XFERDONE, File(&file, c.path));
            EXPECT_EQ("", native.Compare(file));
            DeleteFileA(c.path.c_str());
        }
        Finish();
    }
    EXPECT_TRUE(RemoveDirectoryA(folder.c_str())) << "something else was written to " << folder;
}

TEST_P(TransferSessionTest, AFailedFileTransferToAHostPathLeavesNoPageBehind)
{
    const std::string folder = HostFolder();
    const std::string path = folder + "page.bmp";
    const char kEarlier[] = "the host's earlier file";
    struct Case {
        const char* what;
        const char* function;  // the fake's
        int result;
        int fault;  // the simulator's, armed once the transfer is ready
        int k;
        bool earlierFileStays;  // replaced only once the page has started
    };
    const std::vector<Case> fakeCases = {
        {"page start", "IO_StartScanPage", 0, 0, 0, true},
        {"block", "IO_GetImageBlock", -2, 0, 0, false},
        {"jam", "IO_FeedPage", 0, 0, 0, false},
    };
    // The simulated scanner's second read after the ready notice is the
    // page's lines.
    const std::vector<Case> simCases = {
        {"page read fails", nullptr, 0, SIM_FAULT_READ_FAILS, 2, false},
    };
    for (const Case& c : m_bFake ? fakeCases : simCases) {
        SCOPED_TRACE(c.what);
        for (const char* function : {"IO_StartScanPage", "IO_GetImageBlock", "IO_FeedPage"})
            m_Fakes.Set("", function, kFakeDefault);
        if (c.function)
            m_Fakes.Set("", c.function, c.result);
        if (!m_bFake) {
            ASSERT_TRUE(m_Sim.Replug());
        }
        {
            std::ofstream earlier(path, std::ios::binary);
            earlier << kEarlier;
        }
        Open({SCANMODE_GRAY, 100, 85, 110});
        ASSERT_EQ(TWRC_SUCCESS, SetFileName(path));
        EnableUntilReady();
        if (c.fault) {
            ASSERT_TRUE(m_Sim.InjectFault(c.fault, c.k));
        }
        DibImage image;
        EXPECT_EQ(TWRC_FAILURE, File(&image));
        EXPECT_EQ(TWCC_OPERATIONERROR, m_Host.ConditionCode());
        std::ifstream left(path, std::ios::binary);
        const std::string contents((std::istreambuf_iterator<char>(left)), std::istreambuf_iterator<char>());
        left.close();
        if (c.earlierFileStays)
            EXPECT_EQ(kEarlier, contents);
        else
            EXPECT_FALSE(ProfileFixture::Exists(path)) << "a partial page is left behind";
        Finish();
        m_Host.CloseDS();
        DeleteFileA(path.c_str());
    }
    EXPECT_TRUE(RemoveDirectoryA(folder.c_str()));
}

TEST_P(TransferSessionTest, MemoryStripsForEveryBuffer)
{
    Open({SCANMODE_COLOR, 100, 850, 1100});
    EnableUntilReady();
    const uint32_t bpr = (3 * m_Info.ImageWidth + 3) / 4 * 4;
    const uint32_t height = static_cast<uint32_t>(m_Info.ImageLength);
    TW_SETUPMEMXFER setup = {};
    ASSERT_EQ(TWRC_SUCCESS, m_Host.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup));
    EXPECT_EQ(64000u, setup.MinBufSize);
    EXPECT_EQ(2000000u, setup.MaxBufSize);

    const uint32_t lengths[] = {bpr, 64 * 1024, setup.Preferred, 2000000, bpr * height + 1000};
    DibImage reference;
    for (uint32_t length : lengths) {
        for (bool handle : {false, true}) {
            SCOPED_TRACE(testing::Message() << length << " bytes as a " << (handle ? "handle" : "pointer"));
            if (length != lengths[0] || handle)
                EnableUntilReady();
            std::vector<TW_IMAGEMEMXFER> calls;
            DibImage image;
            ASSERT_EQ(TWRC_XFERDONE, Memory(length, handle, &image, &calls));

            // The strip is fixed by the first buffer; no strip divides the page.
            uint32_t strip = length / bpr;
            if (strip > 1 && height % strip == 0)
                --strip;
            uint32_t y = 0;
            for (size_t i = 0; i < calls.size(); ++i) {
                const TW_IMAGEMEMXFER& x = calls[i];
                const uint32_t rows = strip < height - y ? strip : height - y;
                EXPECT_EQ(TWCP_NONE, x.Compression) << "call " << i;
                EXPECT_EQ(bpr, x.BytesPerRow) << "call " << i;
                EXPECT_EQ(static_cast<uint32_t>(m_Info.ImageWidth), x.Columns) << "call " << i;
                EXPECT_EQ(rows, x.Rows) << "call " << i;
                EXPECT_EQ(0u, x.XOffset) << "call " << i;
                EXPECT_EQ(y, x.YOffset) << "call " << i;
                EXPECT_EQ(rows * bpr, x.BytesWritten) << "call " << i;
                y += x.Rows;
            }
            EXPECT_EQ(height, y);
            EXPECT_EQ((height + strip - 1) / strip, calls.size());
            if (reference.rows.empty())
                reference = image;
            EXPECT_EQ("", reference.Compare(image));
            if (m_bFake) {
                EXPECT_EQ("", image.Compare(FakePage(SCANMODE_COLOR, m_Info.ImageWidth, height)));
            }
            Finish();
        }
    }
}

TEST_P(TransferSessionTest, ABufferShorterThanARowIsRefusedBeforeTheDevice)
{
    Open({SCANMODE_GRAY, 100, 850, 1100});
    EnableUntilReady();
    const uint32_t bpr = (m_Info.ImageWidth + 3) / 4 * 4;
    m_Fakes.ClearLog();
    std::vector<uint8_t> buffer(bpr - 1);
    TW_IMAGEMEMXFER xfer;
    EXPECT_EQ(TWRC_FAILURE, MemoryCall(buffer, nullptr, &xfer));
    EXPECT_EQ(TWCC_BADVALUE, m_Host.ConditionCode());
    TW_IMAGEMEMXFER none = {};
    none.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    none.Memory.Length = 100000;
    EXPECT_EQ(TWRC_FAILURE, m_Host.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &none));
    EXPECT_EQ(TWCC_BADVALUE, m_Host.ConditionCode());
    if (m_bFake) {
        EXPECT_EQ(0, Calls("IO_StartScanPage(")) << m_Fakes.DescribeLog();
    }
    // The page is still to be had whole.
    DibImage image;
    EXPECT_EQ(TWRC_XFERDONE, Memory(64 * 1024, false, &image));
    EXPECT_EQ(m_Info.ImageLength, image.height);
}

TEST_P(TransferSessionTest, APageLeftInItsMiddleEndsAndTheNextStartsFresh)
{
    const struct {
        const char* what;
        std::function<void()> leave;
        bool closed;  // the session is gone afterwards
    } cases[] = {
        {"MSG_ENDXFER", [this] { EXPECT_EQ(TWRC_SUCCESS, EndXfer()); }, false},
        {"DAT_PENDINGXFERS / MSG_RESET",
         [this] {
             TW_PENDINGXFERS pending = {};
             EXPECT_EQ(TWRC_SUCCESS, m_Host.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending));
         },
         false},
        {"MSG_DISABLEDS", [this] { m_Host.DisableDS(m_hWindow); }, false},
        {"MSG_CLOSEDS", [this] { EXPECT_EQ(TWRC_SUCCESS, m_Host.CloseDS()); }, true},
        {"MSG_OPENDS", [this] { EXPECT_EQ(TWRC_FAILURE, m_Host.OpenDS()); }, false},
    };
    const PageSettings page = {SCANMODE_COLOR, 100, 850, 1100};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open(page);
        EnableUntilReady();
        std::vector<uint8_t> buffer(64 * 1024);
        TW_IMAGEMEMXFER xfer;
        ASSERT_EQ(TWRC_SUCCESS, MemoryCall(buffer, nullptr, &xfer));
        ASSERT_EQ(TWRC_SUCCESS, MemoryCall(buffer, nullptr, &xfer));
        EXPECT_FALSE(IsWindowEnabled(m_hWindow));
        EXPECT_TRUE(ProgressDialogShown());
        m_Fakes.ClearLog();

        c.leave();

        EXPECT_TRUE(IsWindowEnabled(m_hWindow));
        EXPECT_FALSE(ProgressDialogShown());
        if (m_bFake) {
            EXPECT_EQ(1, Calls("IO_FeedPage(")) << m_Fakes.DescribeLog();
            EXPECT_EQ(1, Calls("IO_EndScanPage(")) << m_Fakes.DescribeLog();
        }
        // Back to a ready transfer, then a whole new page.
        if (c.closed) {
            Open(page);
        } else {
            EndXfer();
            m_Host.DisableDS(m_hWindow);
        }
        EnableUntilReady();
        m_Fakes.ClearLog();
        std::vector<TW_IMAGEMEMXFER> calls;
        DibImage image;
        ASSERT_EQ(TWRC_XFERDONE, Memory(64 * 1024, false, &image, &calls));
        EXPECT_EQ(0u, calls.front().YOffset);
        if (m_bFake) {
            EXPECT_EQ(1, Calls("IO_StartScanPage("));
            EXPECT_EQ("", image.Compare(FakePage(page.mode, m_Info.ImageWidth, m_Info.ImageLength)));
        }
        Finish();
        m_Host.CloseDS();
    }
}

TEST_P(TransferSessionTest, StatesAndPendingCounts)
{
    const PageSettings page = {SCANMODE_GRAY, 100, 85, 110};
    struct Case {
        int16_t xferCount;  // CAP_XFERCOUNT before the enabling
        int feeder;
        int16_t pending;    // after the enabling
    };
    const std::vector<Case> fakeCases = {{-1, 1, -1}, {1, 1, -1}, {3, 1, -1}, {-1, 0, 1}, {1, 0, 1}, {3, 0, 1}};
    // The simulated scanner always has its feeder.
    const std::vector<Case> simCases = {{-1, 1, -1}, {1, 1, -1}, {3, 1, -1}};
    for (const Case& c : m_bFake ? fakeCases : simCases) {
        SCOPED_TRACE(testing::Message() << "count " << c.xferCount << ", feeder " << c.feeder);
        m_Fakes.Set("", "IO_IsCapableOf(1001)", c.feeder);
        Open(page);
        HGLOBAL h = MakeOneValue(TWTY_INT16, static_cast<TW_UINT16>(c.xferCount));
        TW_CAPABILITY cap = {CAP_XFERCOUNT, TWON_ONEVALUE, h};
        ASSERT_EQ(TWRC_SUCCESS, m_Host.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap));
        GlobalFree(h);
        EXPECT_EQ(c.xferCount, PendingCount());

        // No transfer before the notice: state 4.
        DibImage image;
        EXPECT_EQ(TWRC_FAILURE, Native(&image));
        EXPECT_EQ(TWCC_SEQERROR, m_Host.ConditionCode());

        EnableUntilReady();
        EXPECT_EQ(c.pending, PendingCount());
        // State 6: capabilities are read-only now, the native transfer runs.
        TW_CAPABILITY get = {CAP_XFERCOUNT, TWON_DONTCARE16, nullptr};
        EXPECT_EQ(TWRC_SUCCESS, m_Host.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &get));
        GlobalFree(get.hContainer);
        ASSERT_EQ(TWRC_XFERDONE, Native(&image));
        // State 7: a second native transfer, or disabling, is out of order.
        EXPECT_EQ(TWRC_FAILURE, Native(&image));
        EXPECT_EQ(TWCC_SEQERROR, m_Host.ConditionCode());
        EXPECT_EQ(c.pending, PendingCount());
        TW_UINT16 count = 0xbeef;
        EXPECT_EQ(TWRC_SUCCESS, EndXfer(&count));
        EXPECT_EQ(0, count);
        // State 5: no further transfer; disabling brings state 4.
        EXPECT_EQ(TWRC_FAILURE, File(&image));
        EXPECT_EQ(TWCC_SEQERROR, m_Host.ConditionCode());
        EXPECT_EQ(TWRC_SUCCESS, m_Host.DisableDS(m_hWindow));
        EXPECT_EQ(TWRC_FAILURE, m_Host.DisableDS(m_hWindow));
        m_Host.CloseDS();
    }
}

TEST_P(TransferSessionTest, PageManagerIsRefusedEveryOtherPage)
{
    m_Host.SetHostProductName("PageManager");
    Open({SCANMODE_GRAY, 100, 85, 110});
    const TW_UINT16 expected[] = {TWRC_XFERDONE, TWRC_CANCEL, TWRC_XFERDONE, TWRC_CANCEL};
    for (TW_UINT16 rc : expected) {
        EnableUntilReady();
        EXPECT_EQ(-1, PendingCount());
        DibImage image;
        EXPECT_EQ(rc, Memory(100000, false, &image));
        TW_UINT16 count = 0;
        EndXfer(&count);
        // The count stays for this host, but not after a refused page.
        EXPECT_EQ(rc == TWRC_CANCEL ? 0 : 0xffff, count);
        TW_PENDINGXFERS pending = {};
        EXPECT_EQ(TWRC_SUCCESS, m_Host.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending));
        EXPECT_EQ(TWRC_SUCCESS, m_Host.DisableDS(m_hWindow));
    }
}

TEST_P(TransferSessionTest, MemoryStripsOfASheetThatEndsEarly)
{
    struct Case {
        const char* host;
        const char* script;  // the fake's, nullptr for none
        int value;
        std::vector<uint32_t> rows;  // of each call; the last one ends the page
        uint32_t sheetEnd;           // rows from here on are past the sheet
    };
    // 110 rows of 88 bytes in buffers of 30 rows: strips of 30. The fake
    // says where its sheet ends; the rows after it are blank.
    const std::vector<Case> fakeCases = {
        {"Scan Test Host", "sheetRows", 75, {30, 30, 15}, 75},
        {"Microsoft Photo Editor", "sheetRows", 75, {30, 30, 30, 20}, 75},
        {"Scan Test Host", "IO_GetImageBlock#1", -5, {1}, 0},
        {"Scan Test Host", "IO_GetImageBlock#2", -5, {30, 1}, 30},
    };
    // The simulated sheet ends half an inch down, inside its orientation
    // bar; the scanner reads the frame on over the bright backing.
    const std::vector<Case> simCases = {
        {"Scan Test Host", nullptr, 0, {30, 30, 30, 20}, 50},
        {"Microsoft Photo Editor", nullptr, 0, {30, 30, 30, 20}, 50},
    };
    m_SheetLength = 0.5;
    for (const Case& c : m_bFake ? fakeCases : simCases) {
        SCOPED_TRACE(testing::Message() << c.host << ", " << (c.script ? c.script : "short sheet") << " " << c.value);
        m_Host.SetHostProductName(c.host);
        m_Fakes.Set("", "sheetRows", kFakeDefault);
        m_Fakes.Set("", "IO_GetImageBlock#1", kFakeDefault);
        m_Fakes.Set("", "IO_GetImageBlock#2", kFakeDefault);
        if (c.script)
            m_Fakes.Set("", c.script, c.value);
        Open({SCANMODE_GRAY, 100, 85, 110});
        EnableUntilReady();
        const uint32_t width = static_cast<uint32_t>(m_Info.ImageWidth), bpr = (width + 3) / 4 * 4;
        std::vector<uint8_t> buffer(30 * bpr);
        std::vector<TW_IMAGEMEMXFER> calls;
        std::vector<std::vector<uint8_t>> page;  // the rows delivered, from the top
        TW_UINT16 rc = TWRC_SUCCESS;
        while (rc == TWRC_SUCCESS && calls.size() < 10) {
            TW_IMAGEMEMXFER xfer;
            rc = MemoryCall(buffer, nullptr, &xfer);
            calls.push_back(xfer);
            for (uint32_t i = 0; i < xfer.Rows && rc != TWRC_FAILURE; ++i)
                page.emplace_back(buffer.begin() + i * bpr, buffer.begin() + i * bpr + width);
        }
        EXPECT_EQ(TWRC_XFERDONE, rc);
        std::vector<uint32_t> rows;
        uint32_t y = 0;
        for (const TW_IMAGEMEMXFER& x : calls) {
            rows.push_back(x.Rows);
            EXPECT_EQ(y, x.YOffset);
            EXPECT_EQ(x.Rows * bpr, x.BytesWritten);
            y += x.Rows;
        }
        EXPECT_EQ(c.rows, rows);
        if (m_bFake) {
            const DibImage image = FakePage(SCANMODE_GRAY, 85, 110);
            for (uint32_t r = 0; r < page.size(); ++r) {
                const uint8_t* expected = r < c.sheetEnd ? image.TopRow(static_cast<int32_t>(r)) : nullptr;
                for (uint32_t x = 0; x < width; ++x) {
                    if (page[r][x] != (expected ? expected[x] : 0)) {
                        ADD_FAILURE() << "row " << r << " byte " << x;
                        break;
                    }
                }
            }
        } else if (page.size() == 110) {
            // Half an inch in: the bar while the sheet lasts, the backing after it.
            for (uint32_t r = 30; r < 45; ++r)
                EXPECT_LT(page[r][50], 60) << "row " << r;
            for (uint32_t r = c.sheetEnd + 5; r < 110; ++r)
                EXPECT_GT(page[r][50], 150) << "row " << r;
        }
        Finish();
        m_Host.CloseDS();
    }
}

TEST_P(TransferSessionTest, MemoryTransferCalibratesOnlyBeforeAPage)
{
    // Asked again in the middle of the page, the scanner would want it: the
    // fake says so, the simulator's store loses its dark lines.
    m_Fakes.Set("", "IO_IsCalibrationNeeded#2", 1);
    Open({SCANMODE_GRAY, 100, 85, 110});
    EnableUntilReady();
    std::vector<uint8_t> buffer(20 * 88);
    TW_IMAGEMEMXFER xfer;
    ASSERT_EQ(TWRC_SUCCESS, MemoryCall(buffer, nullptr, &xfer));
    if (!m_bFake) {
        const std::string store = CSimulatedScanner::SeedNeutralCalibration();
        for (const char* digit : {"3", "6"}) {
            for (const char* name : {"PixOff", "PixOffG", "PixOffF", "PxOffGF"})
                DeleteFileA((store + name + digit + ".dat").c_str());
        }
    }
    TW_UINT16 rc = TWRC_SUCCESS;
    for (int n = 0; rc == TWRC_SUCCESS && n < 10; ++n)
        rc = MemoryCall(buffer, nullptr, &xfer);
    EXPECT_EQ(TWRC_XFERDONE, rc);
    EXPECT_EQ(0, m_nCalibrationDialogs);
    if (m_bFake) {
        EXPECT_EQ(1, Calls("IO_IsCalibrationNeeded("));
        EXPECT_EQ(1, Calls("IO_IsPaperOn("));
    }
}

TEST_P(TransferSessionTest, FailedTransfersTellTheHostWhy)
{
    struct Case {
        const char* what;
        const char* function;  // the fake's
        int result;
        int fault;  // the simulator's, armed once the transfer is ready
        int k;
        double jamAt;
        TW_UINT16 rc;
    };
    const std::vector<Case> fakeCases = {
        {"page start", "IO_StartScanPage", 0, 0, 0, 0, TWRC_FAILURE},
        {"block", "IO_GetImageBlock", -2, 0, 0, 0, TWRC_FAILURE},
        {"jam", "IO_FeedPage", 0, 0, 0, 0, TWRC_FAILURE},
    };
    // The simulated scanner's first read after the ready notice is the
    // paper sensor's, the second the page's lines.
    const std::vector<Case> simCases = {
        {"page read fails", nullptr, 0, SIM_FAULT_READ_FAILS, 2, 0, TWRC_FAILURE},
        {"unplugged before the page", nullptr, 0, SIM_FAULT_UNPLUG_AFTER_READ, 1, 0, TWRC_FAILURE},
        // The library's feed does not sense a sheet that sticks past the
        // frame: it gives up after its rounds, and the page is whole.
        {"jam after the frame", nullptr, 0, 0, 0, 3.0, TWRC_XFERDONE},
    };
    // No posts of DS_Entry for this host: only the transfer's own.
    m_Host.SetHostProductName("Twacker_32");
    for (const Case& c : m_bFake ? fakeCases : simCases) {
        SCOPED_TRACE(c.what);
        for (const char* function : {"IO_StartScanPage", "IO_GetImageBlock", "IO_FeedPage"})
            m_Fakes.Set("", function, kFakeDefault);
        if (c.function)
            m_Fakes.Set("", c.function, c.result);
        m_JamAt = c.jamAt;
        DibImage image;
        for (bool native : {true, false}) {
            // The simulated scanner comes back for a session of its own.
            if (!m_bFake) {
                ASSERT_TRUE(m_Sim.Replug());
                Open({SCANMODE_GRAY, 100, 85, 110});
            } else if (native) {
                Open({SCANMODE_GRAY, 100, 85, 110});
            }
            EnableUntilReady();
            if (c.fault) {
                ASSERT_TRUE(m_Sim.InjectFault(c.fault, c.k));
            }
            CTwainHost::TakeQueuedMessages();
            EXPECT_EQ(c.rc, native ? Native(&image) : File(&image));
            if (c.rc == TWRC_FAILURE) {
                EXPECT_EQ(TWCC_OPERATIONERROR, m_Host.ConditionCode());
            }
            const std::vector<MSG> posted = CTwainHost::TakeQueuedMessages();
            // The native transfer always ends with the notice, the file
            // transfer never.
            ASSERT_EQ(native ? 1u : 0u, posted.size());
            if (native) {
                EXPECT_EQ(static_cast<UINT>(WM_KEYDOWN), posted[0].message);
                EXPECT_EQ(0x30u, posted[0].wParam);
                EXPECT_EQ(2, posted[0].lParam);
                EXPECT_EQ(m_hWindow, posted[0].hwnd);
            }
            EXPECT_FALSE(ProfileFixture::Exists(TempFile()));
            Finish();
            if (!m_bFake)
                m_Host.CloseDS();
        }
        m_Host.CloseDS();
    }
    m_JamAt = 0;
}

TEST_P(TransferSessionTest, CancelInTheProgressDialog)
{
    Open({SCANMODE_GRAY, 100, 850, 1100});
    m_bCancelProgress = true;
    DibImage image;
    EnableUntilReady();
    EXPECT_EQ(TWRC_CANCEL, Native(&image));
    Finish();
    EnableUntilReady();
    EXPECT_EQ(TWRC_CANCEL, File(&image));
    Finish();
    EnableUntilReady();
    EXPECT_EQ(TWRC_CANCEL, Memory(64 * 1024, true, &image));
    EXPECT_EQ(0, PendingCount());
    EXPECT_TRUE(IsWindowEnabled(m_hWindow));
    EXPECT_FALSE(ProgressDialogShown());
    Finish();
}

INSTANTIATE_TEST_SUITE_P(Drivers, TransferSessionTest, testing::Values(kFake, kSimulator),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param == kFake ? "Fake" : "Simulator");
                         });

}  // namespace
