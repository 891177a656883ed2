// How the two dialogs look in the system's language: the controls at the
// template's positions (in dialog units of the font in use), the language's
// texts, and a screenshot of each kept under artifacts/ui of the build.
// The same program runs on an English and on a Japanese system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/core/data_source_app.h"
#include "source/core/image_buffer.h"
#include "source/ui/calibration_dlg.h"
#include "source/ui/calibration_res.h"
#include "source/ui/localized_text.h"
#include "source/ui/scan_progress_dlg.h"
#include "source/ui/scan_progress_res.h"
#include "tests/settings/temp_profile.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/fake_device_table.h"
#include "tests/support/window_capture.h"

namespace {

// Code page 932 is the Japanese one (Shift-JIS). The texts are byte strings in the system's ANSI
// code page, so that page decides which of them can be expected.
bool IsJapaneseSystem()
{
    return GetACP() == 932;
}

std::string ArtifactPath(const char* dialog)
{
    // The tests run in bin/; the artefacts go beside it.
    CreateDirectoryA("..\\artifacts", nullptr);
    // CreateDirectory makes one level at a time, so the parent comes first. The results are not
    // looked at, because the directories may exist from an earlier run.
    CreateDirectoryA("..\\artifacts\\ui", nullptr);
    return std::string("..\\artifacts\\ui\\") + dialog + (IsJapaneseSystem() ? "_ja.png" : "_en.png");
}

// An expected control in the template's own units, which makes the check independent of the font's
// size in pixels. A width of 0 leaves out the check of the size.
struct Placement {
    int id;
    int x, y, width, height;  // dialog units; a size of 0: the icon's own
};

// The controls of dialog that have ids, where the template puts them.
void ExpectPlacements(HWND dialog, const std::vector<Placement>& placements)
{
    for (const Placement& p : placements) {
        HWND item = GetDlgItem(dialog, p.id);
        ASSERT_NE(nullptr, item) << p.id;
        // Position and size are converted each on its own, as the dialog
        // manager does.
        RECT at = {p.x, p.y, 0, 0};
        // Converting one whole rectangle could differ by a pixel through rounding. With a base
        // unit 6 pixels wide, the progress bar's x of 11 gives 16.5, so 17, and its width of 99
        // gives 148.5, so 149; its right edge of 110 gives 165, and 165 - 17 is only 148.
        RECT size = {0, 0, p.width, p.height};
        MapDialogRect(dialog, &at);
        MapDialogRect(dialog, &size);
        RECT actual;
        GetWindowRect(item, &actual);
        // GetWindowRect answers in screen coordinates, while the template counts from the dialog's
        // client area. The rectangle is passed as its two corner points.
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&actual), 2);
        EXPECT_EQ(at.left, actual.left) << p.id;
        EXPECT_EQ(at.top, actual.top) << p.id;
        if (p.width) {
            EXPECT_EQ(size.right, actual.right - actual.left) << p.id;
            EXPECT_EQ(size.bottom, actual.bottom - actual.top) << p.id;
        }
    }
}

// The template's size is that of the client area, without caption and frame, so it is compared
// with GetClientRect.
void ExpectDialogSize(HWND dialog, int width, int height)
{
    RECT expected = {0, 0, width, height};
    MapDialogRect(dialog, &expected);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(expected.right, client.right);
    EXPECT_EQ(expected.bottom, client.bottom);
}

// Each system's program has its own suite name (DialogLookEnglishTest,
// DialogLookJapaneseTest), so their tests stay apart.
class DIALOG_LOOK_SUITE : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Written before a test makes its dialog, so that the dialog's texts fit the system's code
        // page and fonts.
        m_Profile.WriteInt("MAIN", "Language", IsJapaneseSystem() ? LangJapanese : LangEnglish);
    }
    void TearDown() override { EXPECT_EQ(0, m_Script.UnexpectedCount()) << m_Script.Describe(); }

    CTempProfile m_Profile;
    CDialogScript m_Script;
    // Declared after the script it is built on, as members are constructed in the order of their
    // declaration.
    CDialogDriver m_Driver{m_Script};
};

TEST_F(DIALOG_LOOK_SUITE, ScanProgressDialog)
{
    m_Driver.LeaveAlone(IDC_PROGRESS_PREVIEW);
    // A colour page of 600 x 800 with a few bands, two thirds received.
    const int width = 600, height = 800, rows = 50;
    // The window exists as soon as the constructor returns, as the next line already uses its
    // handle.
    CScanProgressDlg* dialog = new CScanProgressDlg(nullptr, IDD_SCAN_PROGRESS, 4, 1, width, height, rows);
    // Puts the dialog above ordinary windows but leaves position and size alone, so the
    // measurements below still hold.
    SetWindowPos(dialog->m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // 600 pixels of 3 bytes make 1800 bytes, which is already a multiple of 4. One strip of 50
    // rows is reused for all the updates.
    const int stride = BytesPerRow(24, width);
    std::vector<unsigned char> strip(static_cast<size_t>(stride) * rows);
    for (int s = 0; s < 11; ++s) {
        for (int i = 0; i < rows; ++i) {
            // The strips run down the page, but the rows inside a strip run upwards. In the first
            // strip row 0 of the buffer is page row 49 and row 49 is page row 0; the second strip
            // holds page rows 99 to 50.
            const int y = s * rows + rows - 1 - i;
            for (int x = 0; x < width; ++x) {
                unsigned char* p = &strip[static_cast<size_t>(i) * stride + 3 * x];
                p[0] = static_cast<unsigned char>(255 * x / width);         // blue across
                p[1] = static_cast<unsigned char>(255 * y / height);        // green down
                // Bands of 100 rows: page rows 0 to 99 get 40, rows 100 to 199 get 220, and so on.
                // A strip in the wrong place or upside down would break the bands or the green
                // gradient.
                p[2] = static_cast<unsigned char>((y / 100) % 2 ? 220 : 40);  // red bands
            }
        }
        // The percentage counts the strip just handed over. The first gives 5000 / 800 = 6, the
        // eleventh 55000 / 800 = 68, both cut to whole numbers.
        ASSERT_TRUE(dialog->Update((s + 1) * rows * 100 / height, rows, strip.data()));
    }
    // No message loop runs in this test, so any painting still due is done here, before the
    // picture is taken.
    dialog->UpdateWindow();

    ExpectDialogSize(dialog->m_hWnd, 121, 181);
    ExpectPlacements(dialog->m_hWnd, {{IDCANCEL, 49, 9, 58, 16},
                                      {IDC_PROGRESS_PREVIEW, 12, 30, 98, 119},
                                      {IDC_PROGRESS_PERCENT, 19, 71, 18, 8},
                                      {IDC_PROGRESS_BAR, 11, 155, 99, 14}});
    char caption[64] = "";
    GetWindowTextA(dialog->m_hWnd, caption, sizeof(caption));
    EXPECT_STREQ("Norvl 210", caption);
    EXPECT_EQ(IsJapaneseSystem() ? "\x83\x4C\x83\x83\x83\x93\x83\x5A\x83\x8B" : "Cancel",
              ItemText(dialog->m_hWnd, IDCANCEL));
    EXPECT_TRUE(CaptureWindowPng(dialog->m_hWnd, ArtifactPath("scan_progress")));
    dialog->DestroyWindow();
}

// DoModal blocks until the dialog closes, so the checks run in a timer step from within its loop.
// The callback only notes the window, and the step measures, captures and then closes it.
TEST_F(DIALOG_LOOK_SUITE, CalibrationDialog)
{
    CFakeDeviceTable device;
    HWND shown = nullptr;
    m_Driver.OnDialogWith(IDC_CALIBRATE, [&](HWND d) {
        shown = d;
        SetWindowPos(d, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    });
    std::vector<std::string> buttons;
    bool captured = false;
    CTimerSteps steps;
    steps.Add([&] {
        ASSERT_NE(nullptr, shown);
        UpdateWindow(shown);
        ExpectDialogSize(shown, 286, 176);
        ExpectPlacements(shown, {{IDC_CALIBRATION_ICON, 17, 18, 0, 0},
                                 {IDC_CALIBRATION_INTRO, 52, 19, 219, 45},
                                 {IDC_CALIBRATE, 18, 72, 49, 29},
                                 {IDC_CALIBRATE_TEXT, 82, 72, 188, 32},
                                 {IDC_CLEAN, 18, 109, 50, 29},
                                 {IDC_CLEAN_TEXT, 82, 109, 188, 32},
                                 {IDCANCEL, 113, 154, 60, 18}});
        // Read while the controls exist and compared after DoModal has returned.
        buttons = {ItemText(shown, IDC_CALIBRATE), ItemText(shown, IDC_CLEAN)};
        captured = CaptureWindowPng(shown, ArtifactPath("calibration"));
        // Comes last, as the step still needs the window up to here.
        PostMessageA(shown, WM_COMMAND, IDCANCEL, 0);
    });
    steps.Start();
    CCalibrationDlg dialog(nullptr, IDD_CALIBRATION);
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    // Starts as false, so this also fails if the step never got as far as the capture.
    EXPECT_TRUE(captured);
    if (IsJapaneseSystem()) {
        EXPECT_EQ(std::vector<std::string>({"\x8F\x89\x8A\xFA\x90\xDD\x92\xE8", "\xB8\xD8\xB0\xC6\xDD\x83\x4F"}),
                  buttons);
    } else {
        EXPECT_EQ(std::vector<std::string>({"C&alibrate", "Cle&an"}), buttons);
    }
}

// The icons' pixels, drawn at 32 x 32 on white.
std::vector<uint32_t> IconPixels(UINT id)
{
    // Loaded without LR_SHARED, so the icon belongs to this function and is destroyed at its end.
    HICON icon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_ICON, 32, 32, 0));
    EXPECT_NE(nullptr, icon) << id;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 32;
    // A negative height makes the rows run from the top down. With 32 bits a pixel they have no
    // padding either, so the bitmap is one array of 32 * 32 values.
    info.bmiHeader.biHeight = -32;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The bitmap selected before is kept, because it has to go back into the device context before
    // the new one can be deleted.
    HGDIOBJ old = SelectObject(dc, dib);
    RECT all = {0, 0, 32, 32};
    // The background for the transparent parts of the icon. Without it they would keep the
    // bitmap's initial contents and not the white the test compares with.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
    // GDI may hold drawing back in a batch. It has to be finished before the bitmap's memory is
    // read directly.
    GdiFlush();
    // Copied now, since the memory behind bits goes away with the bitmap.
    std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + 32 * 32);
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
    DestroyIcon(icon);
    return pixels;
}

TEST(DialogIconsTest, EachIconHasItsOwnPicture)
{
    const std::vector<uint32_t> feed = IconPixels(IDI_SCAN_FEED);
    const std::vector<uint32_t> sheet = IconPixels(IDI_CALIBRATION_SHEET);
    // What an icon that draws nothing would leave behind. The two icons must differ from this as
    // well as from each other, so blank pictures cannot pass.
    const std::vector<uint32_t> white(32 * 32, 0xFFFFFF);
    EXPECT_NE(white, feed);
    EXPECT_NE(white, sheet);
    EXPECT_NE(feed, sheet);
}

}  // namespace
