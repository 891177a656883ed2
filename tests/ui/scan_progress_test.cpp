// The scan progress dialog: progress and percent, cancel by button and by
// the dialog keys, the hidden mode, the preview's geometry and the pixels
// it draws for each kind of strip, and its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "source/core/image_buffer.h"
#include "source/ui/scan_progress_dlg.h"
#include "source/ui/scan_progress_res.h"
#include "tests/settings/temp_profile.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/window_capture.h"

namespace {

// Gives each test its own profile, script and driver. Tests open a dialog through Open, feed it
// with Update and end it with DestroyWindow, and TearDown then checks that nothing unplanned
// turned up.
class ScanProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The profile is written before a dialog is opened, since the constructor already creates
        // the window.
        m_Profile.WriteInt("MAIN", "Language", 1210);
        // Leaving the preview alone does not stop the driver from counting its activations, which
        // tests read back through Activations.
        m_Driver.LeaveAlone(IDC_PROGRESS_PREVIEW);
    }
    void TearDown() override
    {
        EXPECT_EQ(0, m_Driver.UnexpectedCount()) << m_Driver.Describe();
        EXPECT_EQ(0, m_Script.UnexpectedCount()) << m_Script.Describe();
    }

    // The window exists as soon as the constructor returns. The object belongs to its window:
    // DestroyWindow also deletes it, so callers must neither delete the pointer nor use it
    // afterwards.
    static CScanProgressDlg* Open(int16_t mode, int16_t preview, int width, int height)
    {
        return new CScanProgressDlg(nullptr, IDD_SCAN_PROGRESS, mode, preview, width, height, 10);
    }
    // The preview area's client size less the 4-pixel margins.
    static CSize Room(CScanProgressDlg* dialog)
    {
        CRect r;
        ::GetClientRect(::GetDlgItem(dialog->m_hWnd, IDC_PROGRESS_PREVIEW), &r);
        return CSize(r.Width() - 8, r.Height() - 8);
    }
    static int BarPosition(CScanProgressDlg* dialog)
    {
        return static_cast<int>(SendDlgItemMessageA(dialog->m_hWnd, IDC_PROGRESS_BAR, PBM_GETPOS, 0, 0));
    }

    CTempProfile m_Profile;
    CDialogScript m_Script;
    // Declared after m_Script because it is built from it; members are initialised in order of
    // declaration and destroyed in reverse.
    CDialogDriver m_Driver{m_Script};
};

TEST_F(ScanProgressTest, OpensShownWithTheModelAndItsTexts)
{
    CScanProgressDlg* dialog = Open(4, 1, 100, 100);
    ASSERT_TRUE(IsWindow(dialog->m_hWnd));
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog->m_hWnd, IDC_PROGRESS_PREVIEW)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog->m_hWnd, IDC_PROGRESS_PERCENT)));
    char caption[64] = "";
    GetWindowTextA(dialog->m_hWnd, caption, sizeof(caption));
    EXPECT_STREQ("Norvl 210", caption);
    EXPECT_EQ("Cancel", ItemText(dialog->m_hWnd, IDCANCEL));
    EXPECT_EQ(1, m_Driver.Activations(IDC_PROGRESS_PREVIEW));
    // PBM_GETRANGE returns the low limit for TRUE and the high one for FALSE, so the bar runs from
    // 0 to 100 and its position is the percent itself.
    const LRESULT range = SendDlgItemMessageA(dialog->m_hWnd, IDC_PROGRESS_BAR, PBM_GETRANGE, TRUE, 0);
    EXPECT_EQ(0, range);
    EXPECT_EQ(100, SendDlgItemMessageA(dialog->m_hWnd, IDC_PROGRESS_BAR, PBM_GETRANGE, FALSE, 0));
    dialog->DestroyWindow();
}

TEST_F(ScanProgressTest, UpdatesShowThePercentAndFillPreviewRowsInProportion)
{
    // A grey page of 1000 x 1000: the preview is as high as it is wide.
    const int width = 1000, height = 1000;
    // Sized for the largest update below, 300 rows, so one buffer can serve them all.
    std::vector<unsigned char> strip(static_cast<size_t>(BytesPerRow(8, width)) * 300, 128);
    CScanProgressDlg* dialog = Open(1, 1, width, height);
    const int previewHeight = dialog->GetPreviewHeight();
    ASSERT_GT(previewHeight, 0);

    const struct {
        // The percent and the row count are independent: the first goes to the bar and the text,
        // the second fills the preview. The rows add up to 1250, past the page's 1000.
        int percent, rows;
    } updates[] = {{0, 0}, {0, 3}, {1, 7}, {37, 300}, {64, 300}, {95, 300}, {100, 90}, {100, 250}};
    int received = 0;
    for (const auto& u : updates) {
        EXPECT_TRUE(dialog->Update(u.percent, u.rows, strip.data()));
        // The expected fill comes from the running total, not from adding up rounded strips. With
        // a preview of 200 rows, 3 and then 7 source rows give 200 x 10 / 1000 = 2, while rounding
        // strip by strip would give 0 + 1.
        received += u.rows;
        EXPECT_EQ(u.percent, BarPosition(dialog));
        EXPECT_EQ(std::to_string(u.percent), ItemText(dialog->m_hWnd, IDC_PROGRESS_PERCENT));
        // Rows beyond the page's height never run the picture past its end.
        const int expected = std::min(previewHeight, previewHeight * received / height);
        EXPECT_EQ(expected, dialog->GetRowsFilled()) << received << " rows received";
    }
    dialog->DestroyWindow();
}

TEST_F(ScanProgressTest, CancelStopsEveryLaterUpdate)
{
    const struct {
        const char* name;
        // The ways post their messages instead of sending them, so nothing happens until the next
        // Update pumps the queue.
        std::function<void(HWND)> cancel;
    } ways[] = {
        {"Cancel button", [](HWND d) { PostMessageA(GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0); }},
        {"Escape", [](HWND d) { PostKey(d, VK_ESCAPE); }},
        {"Enter", [](HWND d) { PostKey(d, VK_RETURN); }},
        {"close box", [](HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    const int width = 64, height = 64;
    std::vector<unsigned char> strip(static_cast<size_t>(BytesPerRow(24, width)) * 16, 200);
    for (const auto& way : ways) {
        CScanProgressDlg* dialog = Open(4, 1, width, height);
        EXPECT_TRUE(dialog->Update(25, 16, strip.data())) << way.name;
        // Kept to compare with after the cancel, when the fill must not have moved.
        const int filled = dialog->GetRowsFilled();
        way.cancel(dialog->m_hWnd);
        // The keys and the click are taken in the next update's pump.
        EXPECT_FALSE(dialog->Update(50, 16, strip.data())) << way.name;
        EXPECT_TRUE(dialog->IsCancelled()) << way.name;
        // No new cancel is posted here: the dialog remembers the first one and goes on refusing.
        EXPECT_FALSE(dialog->Update(75, 16, strip.data())) << way.name;
        // A refused update changes nothing, so bar, text and preview still show the state at 25
        // percent.
        EXPECT_EQ(25, BarPosition(dialog)) << way.name;
        EXPECT_EQ("25", ItemText(dialog->m_hWnd, IDC_PROGRESS_PERCENT)) << way.name;
        EXPECT_EQ(filled, dialog->GetRowsFilled()) << way.name;
        // Cancelling leaves the window in place; it is still the caller who ends it with
        // DestroyWindow.
        EXPECT_TRUE(IsWindow(dialog->m_hWnd)) << way.name;
        dialog->DestroyWindow();
    }
}

// Counts the messages it is sent, to see the pump work.
class CCounterWnd : public CWnd {
public:
    int m_nCount = 0;

protected:
    afx_msg LRESULT OnCount(WPARAM, LPARAM)
    {
        // Runs when a posted WM_APP is dispatched, so the count tells how many messages a pump has
        // let through.
        ++m_nCount;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCounterWnd, CWnd)
    ON_MESSAGE(WM_APP, OnCount)
END_MESSAGE_MAP()

TEST_F(ScanProgressTest, HiddenDialogPumpsAndCancelsWithoutEverShowing)
{
    CCounterWnd counter;
    ASSERT_TRUE(counter.CreateEx(0, nullptr, "counter", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    const int width = 80, height = 80;
    std::vector<unsigned char> strip(static_cast<size_t>(BytesPerRow(1, width)) * 20, 0xFF);

    // The preview argument of 0 hides the whole dialog and not just the preview area. The page has
    // a real size, so the missing preview handle comes from that argument.
    CScanProgressDlg* dialog = Open(2, 0, width, height);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(nullptr, dialog->GetPreviewHandle());
    // These go to another window of the same thread. They are counted only if Update dispatches
    // messages for windows other than the dialog, and the count of 2 shows that one update takes
    // both.
    counter.PostMessage(WM_APP);
    counter.PostMessage(WM_APP);
    EXPECT_TRUE(dialog->Update(25, 20, strip.data()));
    EXPECT_EQ(2, counter.m_nCount);
    EXPECT_EQ(0, dialog->GetRowsFilled());
    EXPECT_EQ(25, BarPosition(dialog));

    // Posts the command that a press of the button would produce, as there is no visible button to
    // click.
    dialog->PostMessage(WM_COMMAND, IDCANCEL);
    EXPECT_FALSE(dialog->Update(50, 20, strip.data()));
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(0, m_Driver.Activations(IDC_PROGRESS_PREVIEW));
    dialog->DestroyWindow();
}

TEST_F(ScanProgressTest, QuitDuringAnUpdateIsLeftForTheHost)
{
    CScanProgressDlg* dialog = Open(1, 0, 10, 10);
    // The quit message is waiting when Update pumps. Update must not swallow it, or the host's own
    // loop would never end, and must not take it for a cancel, so it still returns true.
    PostQuitMessage(3);
    EXPECT_TRUE(dialog->Update(10, 0, nullptr));
    MSG msg;
    // Taking the message out proves that it is still there, and also keeps it from reaching later
    // tests on this thread.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(3u, msg.wParam);
    dialog->DestroyWindow();
}

TEST_F(ScanProgressTest, PreviewKeepsThePagesProportionsInsideTheArea)
{
    // Opened just to measure the preview area, whose size is known only once the dialog exists.
    CScanProgressDlg* probe = Open(4, 1, 100, 100);
    const CSize room = Room(probe);
    probe->DestroyWindow();
    // The small pages further down are up to 100 x 100 and must fit inside the area to be shown at
    // full size.
    ASSERT_GT(room.cx, 100);
    ASSERT_GT(room.cy, 100);

    // Two of the pages are derived from the measured area, so they keep their relation to it
    // whatever its size.
    const struct {
        const char* name;
        int width, height;
    } pages[] = {
        {"letter at 300 dpi", 2550, 3300},
        {"as tall as the preview is wide", 4 * room.cx, room.cx},
        {"narrower than the area, taller", room.cx / 2, 3 * room.cy},
        {"business card lying", 1050, 660},
        {"long strip", 300, 9000},
    };
    for (const auto& page : pages) {
        CScanProgressDlg* dialog = Open(4, 1, page.width, page.height);
        const int w = dialog->GetPreviewWidth();
        const int h = dialog->GetPreviewHeight();
        // With a width that is a multiple of 4, a 24-bit row needs no padding: 48 pixels make 144
        // bytes.
        EXPECT_EQ(0, w % 4) << page.name;
        EXPECT_LE(w, room.cx) << page.name;
        EXPECT_LE(h, room.cy) << page.name;
        // One side fills the area (the width up to its multiple of 4) and
        // the other follows the page's proportions.
        EXPECT_TRUE(h == room.cy || w == room.cx / 4 * 4) << page.name << ": " << w << " x " << h;
        const double pageRatio = static_cast<double>(page.width) / page.height;
        const double previewRatio = static_cast<double>(w) / h;
        // Rounding may cost up to 4 pixels of width and 1 of height, so the allowed error is
        // relative to the preview's size. At 200 x 250 it is 4/200 + 1/250, or 2.4 percent of the
        // page's ratio.
        EXPECT_NEAR(pageRatio, previewRatio, pageRatio * (4.0 / w + 1.0 / h)) << page.name << ": " << w << " x " << h;
        dialog->DestroyWindow();
    }

    // Smaller than the area: shown at full size when at least as high as
    // wide, else fitted to a square of the page's height.
    const struct {
        // 50 x 100 keeps its height while the width drops to 48. 100 x 50 is fitted to a square of
        // 50: the height becomes 50 x 50 / 100 = 25, and the width is then cut to 48. The height
        // follows from the uncut 50, as 48 would give 24.
        int width, height, expectedWidth, expectedHeight;
    } small[] = {{50, 100, 48, 100}, {64, 64, 64, 64}, {100, 50, 48, 25}, {100, 100, 100, 100}};
    for (const auto& s : small) {
        CScanProgressDlg* dialog = Open(1, 1, s.width, s.height);
        EXPECT_EQ(s.expectedWidth, dialog->GetPreviewWidth()) << s.width << " x " << s.height;
        EXPECT_EQ(s.expectedHeight, dialog->GetPreviewHeight()) << s.width << " x " << s.height;
        dialog->DestroyWindow();
    }
}

TEST_F(ScanProgressTest, ZeroSizedPageShowsNoPreview)
{
    // A zero or negative side leaves no proportions to work with. The dialog must still open and
    // show progress, just without a preview.
    const int sizes[][2] = {{0, 100}, {100, 0}, {0, 0}, {-5, 40}};
    unsigned char strip[64] = {};
    for (const auto& s : sizes) {
        CScanProgressDlg* dialog = Open(1, 1, s[0], s[1]);
        EXPECT_TRUE(dialog->IsWindowVisible());
        EXPECT_EQ(nullptr, dialog->GetPreviewHandle());
        // Rows are handed over although there is no preview to fill: the update succeeds, moves
        // the bar and leaves the row count at 0.
        EXPECT_TRUE(dialog->Update(50, 4, strip));
        EXPECT_EQ(0, dialog->GetRowsFilled());
        EXPECT_EQ(50, BarPosition(dialog));
        dialog->DestroyWindow();
    }
}

// Counts destructor runs in an integer owned by the test, since the object itself is gone by the
// time the count is read.
class CCountedProgressDlg : public CScanProgressDlg {
public:
    CCountedProgressDlg(int* ends) : CScanProgressDlg(nullptr, IDD_SCAN_PROGRESS, 4, 1, 200, 200, 10), m_pEnds(ends) {}
    ~CCountedProgressDlg() override { ++*m_pEnds; }

private:
    int* m_pEnds;
};

TEST_F(ScanProgressTest, DestroyingTheWindowFreesThePreviewAndTheObject)
{
    int ends = 0;
    CCountedProgressDlg* dialog = new CCountedProgressDlg(&ends);
    HGLOBAL preview = dialog->GetPreviewHandle();
    ASSERT_NE(nullptr, preview);
    // The preview's memory holds two 24-bit rows more than the preview is high.
    const size_t expected = static_cast<size_t>(BytesPerRow(24, dialog->GetPreviewWidth())) *
                            static_cast<size_t>(dialog->GetPreviewHeight() + 2);
    EXPECT_EQ(expected, GlobalSize(preview));
    // The window handle is copied first because the dialog object no longer exists after
    // DestroyWindow.
    HWND hwnd = dialog->m_hWnd;
    dialog->DestroyWindow();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(1, ends);
    // GlobalSize gives 0 for a handle that is no longer valid, which shows that the memory was
    // released.
    EXPECT_EQ(0u, GlobalSize(preview));
}

// The drawn preview, read back from the screen: a page of 40 x 80 shows at
// full size, row for row, so every pixel is known.
class ScanProgressPixelsTest : public ScanProgressTest {
protected:
    // A width divisible by 4 and a page higher than wide keep the preview at full size, so no
    // scaling blurs the comparison. The 80 rows make 8 strips of 10.
    static constexpr int kWidth = 40;
    static constexpr int kHeight = 80;
    static constexpr int kStrip = 10;

    // The page's pixel (x, y) as the screen shows it (0xRRGGBB).
    typedef uint32_t (*PagePixel)(int x, int y);

    // Sends the page strip by strip, each strip last row first, and checks
    // after every one that the page's rows so far sit at the bottom of the
    // area, the newest lowest.
    void ScanAndCheck(int16_t mode, PagePixel pixel)
    {
        CScanProgressDlg* dialog = Open(mode, 1, kWidth, kHeight);
        ASSERT_EQ(kWidth, dialog->GetPreviewWidth());
        ASSERT_EQ(kHeight, dialog->GetPreviewHeight());
        // Nothing else on the desktop may cover what is read back.
        dialog->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        // Made topmost because the pixels are read from the screen, where a window lying above
        // would be read instead.
        SetWindowPos(dialog->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

        const int bits = BitsForMode(mode);
        const int stride = BytesPerRow(bits, kWidth);
        for (int s = 0; s < kHeight / kStrip; ++s) {
            std::vector<unsigned char> strip(static_cast<size_t>(stride) * kStrip, 0);
            for (int i = 0; i < kStrip; ++i) {
                // Row 0 of a strip holds its lowest page row: strip 0 runs from page row 9 down to
                // 0, strip 1 from 19 down to 10.
                const int y = s * kStrip + kStrip - 1 - i;
                for (int x = 0; x < kWidth; ++x)
                    Put(&strip[static_cast<size_t>(i) * stride], bits, x, pixel(x, y));
            }
            // Multiplied before dividing, so the percents run 12, 25, 37 and on to 100.
            ASSERT_TRUE(dialog->Update((s + 1) * 100 * kStrip / kHeight, kStrip, strip.data()));
            const int filled = (s + 1) * kStrip;
            ASSERT_EQ(filled, dialog->GetRowsFilled());

            CPixels shown;
            ASSERT_TRUE(ReadWindowPixels(GetDlgItem(dialog->m_hWnd, IDC_PROGRESS_PREVIEW), true, shown));
            const int left = (shown.width - kWidth) / 2;
            // The picture stands on the 4-pixel bottom margin and grows upwards. After the first
            // strip page row 0 is 14 pixels above the lower end of the area, after the second 24,
            // so older rows must have moved up.
            const int top = shown.height - filled - 4;
            // Counts the wrong pixels to report one failure per strip instead of one for each
            // pixel.
            int wrong = 0;
            for (int y = 0; y < filled; ++y)
                for (int x = 0; x < kWidth; ++x)
                    wrong += shown.At(left + x, top + y) == pixel(x, y) ? 0 : 1;
            EXPECT_EQ(0, wrong) << "after strip " << s << ", e.g. (0, 0) shows " << std::hex
                                << shown.At(left, top) << " for " << pixel(0, 0);
            // The raised edge: white on the left and top, inside the frame.
            EXPECT_EQ(0xFFFFFFu, shown.At(1, 1));
            EXPECT_EQ(0xFFFFFFu, shown.At(1, shown.height - 2));
            EXPECT_EQ(0xFFFFFFu, shown.At(shown.width - 2, 1));
        }
        dialog->DestroyWindow();
    }

private:
    static int BitsForMode(int16_t mode) { return mode == 4 ? 24 : mode == 1 || mode == 64 ? 8 : 1; }
    // Writes one page pixel in the strip's own layout: 24-bit pixels have blue first, 8-bit ones
    // take the low byte and so need a grey colour, and 1-bit ones set a bit for any colour but
    // black. Black bits are not cleared, so the strip must start as zeros.
    static void Put(unsigned char* row, int bits, int x, uint32_t rgb)
    {
        if (bits == 24) {
            row[3 * x] = static_cast<unsigned char>(rgb);
            row[3 * x + 1] = static_cast<unsigned char>(rgb >> 8);
            row[3 * x + 2] = static_cast<unsigned char>(rgb >> 16);
        } else if (bits == 8) {
            row[x] = static_cast<unsigned char>(rgb);
        } else if (rgb) {
            row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
    }
};

uint32_t Grey(int v)
{
    // Keeps the low 8 bits, so patterns may run past 255 and wrap: 432 becomes 176.
    const uint32_t g = static_cast<uint32_t>(v) & 0xFF;
    return g << 16 | g << 8 | g;
}

TEST_F(ScanProgressPixelsTest, BlackAndWhiteStrips)
{
    // Blocks 3 pixels wide do not line up with the bytes, so a mistake in bit order shows. The
    // lambda captures nothing, as it must to convert to the plain function pointer PagePixel.
    ScanAndCheck(2, [](int x, int y) { return ((x / 3 + y / 2) & 1) ? 0xFFFFFFu : 0u; });
}

TEST_F(ScanProgressPixelsTest, HalftoneStripsAreBitsToo)
{
    ScanAndCheck(3, [](int x, int y) { return (x + y) % 5 == 0 ? 0xFFFFFFu : 0u; });
}

TEST_F(ScanProgressPixelsTest, GreyStrips)
{
    ScanAndCheck(1, [](int x, int y) { return Grey(x * 5 + y * 3); });
    // The lowest value is 255 - 78 - 79 = 98, so this ramp falls without wrapping, unlike the one
    // above.
    ScanAndCheck(64, [](int x, int y) { return Grey(255 - x * 2 - y); });
}

TEST_F(ScanProgressPixelsTest, ColourStrips)
{
    // Red depends on both coordinates, green on y and blue on x, so swapped channels or a flipped
    // picture cannot pass. The largest values are 236, 237 and 234, so none wraps.
    ScanAndCheck(4, [](int x, int y) {
        return static_cast<uint32_t>((x + y) * 2 & 0xFF) << 16 | static_cast<uint32_t>(y * 3 & 0xFF) << 8 |
               static_cast<uint32_t>(x * 6 & 0xFF);
    });
}

}  // namespace
