// The preview window on a page of the test's own: the preview image drawn
// at zoom 1 and 2 with its grid, edges and the red frame with its handles,
// the scroll ranges, palette images and tones, the frame drawn and tracked
// by mouse drags, the paper pop-up menu, and what the page is told.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "source/core/data_source_app.h"
#include "source/core/scan_folder.h"
#include "source/ui/preview_wnd.h"
#include "source/ui/ruler_ctrl.h"
#include "tests/bitmap/bmp_maker.h"
#include "tests/settings/temp_profile.h"
#include "tests/support/dialog_driver.h"
#include "tests/support/fake_device_table.h"
#include "tests/support/window_capture.h"

namespace {

const uint32_t kBackground = 0xCCCCCC;
const uint32_t kGrid = 0xE0E0E0;
const uint32_t kShadow = 0x808080;
const uint32_t kBlack = 0x000000;
const uint32_t kRed = 0xFF0000;  // as read back: 0x00RRGGBB
const uint32_t kWhite = 0xFFFFFF;

// 100 dpi as the page scanner stores it: truncated pixels per metre.
const int32_t k100Dpi = 100 * 10000 / 254;

// The window stands for 8.5 x 14 inches: 425 x 700 pixels are half a pixel
// per hundredth of an inch at zoom 1.
const int kW = 425, kH = 700;
const int kPreviewX = 30, kPreviewY = 30;

// The chart: blocks of 50 x 50 pixels (half an inch at 100 dpi), each its
// own colour; x and y from the image's top-left corner.
uint32_t ChartColor(int x, int y)
{
    const int bx = x / 50, by = y / 50;
    const int r = 20 + bx * 10, g = 20 + by * 8, b = (bx + by) % 2 ? 60 : 180;
    return static_cast<uint32_t>(r << 16 | g << 8 | b);
}

// 24-bit bottom-up pixels of width x height from a colour of each pixel.
std::vector<uint8_t> Pixels24(int width, int height, const std::function<uint32_t(int, int)>& color)
{
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> pixels(stride * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(height - 1 - y) * stride + 3 * x];
            const uint32_t c = color(x, y);
            p[0] = static_cast<uint8_t>(c);
            p[1] = static_cast<uint8_t>(c >> 8);
            p[2] = static_cast<uint8_t>(c >> 16);
        }
    return pixels;
}

// Palette pixels, bottom-up, from a colour index of each pixel.
std::vector<uint8_t> PixelsIndexed(int bits, int width, int height, const std::function<int(int, int)>& index)
{
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    std::vector<uint8_t> pixels(stride * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t bit = static_cast<size_t>(x) * bits;
            pixels[(height - 1 - y) * stride + bit / 8] |=
                static_cast<uint8_t>(index(x, y) << (8 - bits - bit % 8));
        }
    return pixels;
}

RGBQUAD Quad(uint32_t rgb)
{
    return RGBQUAD{static_cast<BYTE>(rgb), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb >> 16), 0};
}

std::string ScanFolderFile(const char* name)
{
    char folder[MAX_PATH] = "";
    GetScanFolder(folder);
    return std::string(folder) + name;
}

// The page the preview sits on: it counts the frame changes it is told of
// and keeps the last help request.
int g_frameChanges = 0;
LPARAM g_lastHelp = 0;

LRESULT CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == ID_FRAME_CHANGED) {
        ++g_frameChanges;
        return 0;
    }
    if (message == WM_HELP) {
        g_lastHelp = lParam;
        return TRUE;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The rulers' state, read from the controls themselves.
class CRulerProbe : public CRulerCtrl {
public:
    short Zoom() const { return m_nZoom; }
    short OriginX() const { return m_nOriginX; }
    short OriginY() const { return m_nOriginY; }
    int Unit() const { return m_nUnit; }
};

// The preview with its protected state in reach of the checks.
class CPreviewProbe : public CPreviewWnd {
public:
    CRect TrackerRect() const { return m_Tracker.m_rect; }
};

struct Probe {
    int x, y;
    uint32_t color;
};

// A drag on the preview from a frame of 1 to 3 inches, and what it leaves.
struct DragCase {
    const char* name;
    POINT from, to;
    int top, left, bottom, right;  // the frame after it
    int16_t scanSize;
    const char* width;  // the width label after it
};

class PreviewWndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Profile.WriteInt("MAIN", "Language", 1210);
        // The paper menus are this program's resources.
        m_hSavedInstance = theApp.m_hInstance;
        theApp.m_hInstance = GetModuleHandleA(nullptr);
        m_SavedSettings = theApp.m_ScanSettings;
        ScanSettings& s = theApp.m_ScanSettings;
        memset(&s, 0, sizeof s);
        s.scanMode = SCANMODE_COLOR;
        s.scanSize = 3;
        s.res = 300;
        for (ChannelTone& t : s.tone)
            t = ChannelTone{0, 0, 10, 255, 0};
        SetFrame(100, 100, 300, 300);

        char folder[MAX_PATH] = "";
        GetScanFolder(folder);
        std::string dir(folder);
        CreateDirectoryA(dir.substr(0, 9).c_str(), nullptr);  // X:\dravik
        CreateDirectoryA(dir.c_str(), nullptr);
        RemoveImages();

        WNDCLASSA wc = {};
        wc.lpfnWndProc = PageProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "PreviewTestPage";
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        RegisterClassA(&wc);
        m_hPage = CreateWindowExA(WS_EX_TOPMOST, "PreviewTestPage", "page", WS_POPUP | WS_VISIBLE, 0, 0, 700,
                                  800, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(m_hPage, nullptr);
        const struct {
            int id, x, y, w, h;
        } items[] = {{700, kPreviewX, 6, kW, 22},   {1104, 6, kPreviewY, 22, kH}, {1109, 470, 30, 80, 20},
                     {1105, 470, 60, 200, 20},      {1106, 470, 90, 200, 20},     {1107, 470, 120, 200, 20}};
        for (const auto& i : items)
            CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, i.x, i.y, i.w, i.h, m_hPage,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(i.id)), wc.hInstance, nullptr);
        m_RulerH.SubclassDlgItem(700, CWnd::FromHandle(m_hPage));
        m_RulerV.SubclassDlgItem(1104, CWnd::FromHandle(m_hPage));
        m_Unit.SubclassDlgItem(1109, CWnd::FromHandle(m_hPage));
        m_Width.SubclassDlgItem(1105, CWnd::FromHandle(m_hPage));
        m_Height.SubclassDlgItem(1106, CWnd::FromHandle(m_hPage));
        m_ImageSize.SubclassDlgItem(1107, CWnd::FromHandle(m_hPage));
        g_frameChanges = 0;
        g_lastHelp = 0;
    }
    void TearDown() override
    {
        m_pPreview.reset();
        m_RulerH.UnsubclassWindow();
        m_RulerV.UnsubclassWindow();
        for (CStatic* s : {&m_Unit, &m_Width, &m_Height, &m_ImageSize})
            s->UnsubclassWindow();
        DestroyWindow(m_hPage);
        RemoveImages();
        theApp.m_ScanSettings = m_SavedSettings;
        theApp.m_hInstance = m_hSavedInstance;
        EXPECT_EQ(0, m_Script.UnexpectedCount()) << m_Script.Describe();
    }

    static void RemoveImages()
    {
        DeleteFileA(ScanFolderFile("VX_210.bmp").c_str());
        DeleteFileA(ScanFolderFile("default.src").c_str());
    }
    static void SetFrame(int top, int left, int bottom, int right)
    {
        ScanSettings& s = theApp.m_ScanSettings;
        s.top = static_cast<int16_t>(top);
        s.left = static_cast<int16_t>(left);
        s.bottom = static_cast<int16_t>(bottom);
        s.right = static_cast<int16_t>(right);
    }
    static void ExpectFrame(int top, int left, int bottom, int right)
    {
        const ScanSettings& s = theApp.m_ScanSettings;
        EXPECT_EQ(top, s.top);
        EXPECT_EQ(left, s.left);
        EXPECT_EQ(bottom, s.bottom);
        EXPECT_EQ(right, s.right);
    }
    static void WriteImage(const BmpMaker& bmp, const char* name = "VX_210.bmp")
    {
        ASSERT_TRUE(WriteBytes(ScanFolderFile(name), bmp.Build()));
    }
    static BmpMaker Chart()
    {
        return BmpMaker().Bits(24).Size(850, 1400).Resolution(k100Dpi, k100Dpi).Pixels(Pixels24(850, 1400, ChartColor));
    }

    // The preview on the page, with its companions, in a tool mode.
    CPreviewProbe* Open(short tool = CPreviewWnd::toolFrame)
    {
        m_pPreview.reset(new CPreviewProbe);
        const CRect rect(kPreviewX, kPreviewY, kPreviewX + kW, kPreviewY + kH);
        EXPECT_TRUE(m_pPreview->Create(nullptr, "pvfm", WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, rect,
                                       CWnd::FromHandle(m_hPage), IDC_PREVIEW_WND));
        m_pPreview->SetCompanions(&m_RulerH, &m_RulerV, &m_Unit, &m_Width, &m_Height, &m_ImageSize);
        m_pPreview->Update(HINT_FRAME);
        m_pPreview->SetSize();
        m_pPreview->SetToolMode(tool);
        Pump();
        return m_pPreview.get();
    }
    static void Pump()
    {
        AfxPumpPendingMessages();
    }
    // What the preview shows now, its client area.
    CPixels Shot()
    {
        Pump();
        RedrawWindow(m_pPreview->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        CPixels pixels;
        EXPECT_TRUE(ReadWindowPixels(m_pPreview->m_hWnd, true, pixels));
        return pixels;
    }
    // The page with the preview and rulers, kept under artifacts/ui.
    void Keep(const char* name)
    {
        CreateDirectoryA("..\\artifacts", nullptr);
        CreateDirectoryA("..\\artifacts\\ui", nullptr);
        RedrawWindow(m_hPage, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        EXPECT_TRUE(CaptureWindowPng(m_hPage, std::string("..\\artifacts\\ui\\preview_") + name + ".png"));
    }
    static void ExpectPixels(const CPixels& shot, const std::vector<Probe>& probes)
    {
        for (const Probe& p : probes)
            EXPECT_EQ(p.color, shot.At(p.x, p.y)) << std::hex << "at " << std::dec << p.x << ", " << p.y;
    }
    static std::string Text(CStatic& label)
    {
        char text[128] = "";
        label.GetWindowText(text, sizeof text);
        return text;
    }
    static int ScrollMax(HWND hwnd, int bar)
    {
        int low = -1, high = -1;
        GetScrollRange(hwnd, bar, &low, &high);
        EXPECT_EQ(0, low);
        return high;
    }
    // The mouse is the user's again: no capture and no clip.
    static void ExpectMouseFree()
    {
        EXPECT_EQ(nullptr, GetCapture());
        RECT clip = {};
        GetClipCursor(&clip);
        EXPECT_EQ(0, clip.left);
        EXPECT_EQ(0, clip.top);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), clip.right);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), clip.bottom);
    }

    // The drag of the case from a fresh preview with its frame at 1 to 3
    // inches, and the checks every drag shares: the frame, the paper, one
    // frame change, the width label, the mouse set free.
    CPreviewProbe* DragAndExpect(const DragCase& c)
    {
        theApp.m_ScanSettings.scanSize = 3;
        SetFrame(100, 100, 300, 300);
        CPreviewProbe* preview = Open();
        g_frameChanges = 0;
        SetCursorPos(kPreviewX + c.from.x, kPreviewY + c.from.y);
        PostDrag(preview->m_hWnd, c.from, c.to);
        Pump();
        ExpectFrame(c.top, c.left, c.bottom, c.right);
        EXPECT_EQ(c.scanSize, theApp.m_ScanSettings.scanSize);
        EXPECT_EQ(1, g_frameChanges);
        EXPECT_EQ(c.width, Text(m_Width));
        ExpectMouseFree();
        return preview;
    }

    CTempProfile m_Profile;
    CDialogScript m_Script;
    ScanSettings m_SavedSettings;
    HINSTANCE m_hSavedInstance = nullptr;
    HWND m_hPage = nullptr;
    CRulerProbe m_RulerH, m_RulerV;
    CStatic m_Unit, m_Width, m_Height, m_ImageSize;
    std::unique_ptr<CPreviewProbe> m_pPreview;
};

// Block centres and the first pixels past the last half-inch boundaries,
// where an image laid out one dpi low (99 for 100) shows the block before.
TEST_F(PreviewWndTest, ChartAtZoomOneFillsThePageWithEdgesAndNoGrid)
{
    WriteImage(Chart());
    CPreviewProbe* preview = Open();
    EXPECT_EQ(100, preview->GetImageDpi());
    const CPixels shot = Shot();
    Keep("chart_zoom1");
    std::vector<Probe> probes = {
        {12, 12, ChartColor(25, 25)},       {412, 12, ChartColor(825, 25)},   {12, 687, ChartColor(25, 1375)},
        {412, 687, ChartColor(825, 1375)},  {212, 362, ChartColor(425, 725)}, {401, 12, ChartColor(802, 12)},
        {12, 677, ChartColor(12, 1354)},    {401, 677, ChartColor(802, 1354)},
        // No grid over the image: its line positions show the chart.
        {225, 12, ChartColor(450, 25)},     {12, 225, ChartColor(25, 450)},
        // The edges: black outside, grey inside, right and bottom.
        {424, 300, kBlack}, {423, 300, kShadow}, {300, 699, kBlack}, {300, 698, kShadow},
    };
    ExpectPixels(shot, probes);
    EXPECT_EQ(0, ScrollMax(preview->m_hWnd, SB_HORZ));
    EXPECT_EQ(0, ScrollMax(preview->m_hWnd, SB_VERT));
}

TEST_F(PreviewWndTest, SmallerImagesLeaveTheGridBesideAndBelow)
{
    const uint32_t image = 0x3060A0;
    const struct {
        const char* name;
        int width, height, pelsPerMetre;
        int shownWidth, shownHeight;  // screen pixels
    } cases[] = {
        {"4 x 3 inches at 100 dpi", 400, 300, k100Dpi, 200, 150},
        {"below 30 dpi is laid out as 30", 30, 30, 500, 50, 50},
        {"2 x 1 inches at 300 dpi", 600, 300, 300 * 10000 / 254, 100, 50},
    };
    // The frame out of the probes' way, below and right of every image.
    SetFrame(1200, 700, 1350, 800);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteImage(BmpMaker().Bits(24).Size(c.width, c.height).Resolution(c.pelsPerMetre, c.pelsPerMetre)
                       .Pixels(Pixels24(c.width, c.height, [&](int, int) { return image; })));
        Open();
        const CPixels shot = Shot();
        const int iw = c.shownWidth, ih = c.shownHeight;
        std::vector<Probe> probes = {{iw - 2, ih / 2, image}, {iw / 2, ih - 2, image}, {iw + 3, 3, kBackground},
                                     {3, ih + 3, kBackground}};
        // Grid lines every 25 pixels: beside the image from the top, below
        // it from the left, and a line at the image's edge only below it.
        for (int x = 25; x < kW - 2; x += 25) {
            if (x > iw) {
                probes.push_back({x, 3, kGrid});
            } else {
                probes.push_back({x, ih - 2, x < iw ? image : kBackground});
                probes.push_back({x, ih + 1, kGrid});
            }
        }
        for (int y = 25; y < kH - 2; y += 25)
            probes.push_back(y > ih ? Probe{3, y, kGrid} : Probe{iw + 1, y, kGrid});
        // They stop two pixels short of the right and bottom edges.
        probes.push_back({kW - 3, 350, kGrid});
        probes.push_back({kW - 2, 350, kShadow});
        probes.push_back({225, kH - 3, kGrid});
        probes.push_back({225, kH - 2, kShadow});
        ExpectPixels(shot, probes);
        if (c.width == 400)
            Keep("grid_4x3");
    }
}

// The frame's outline is dotted red and lies one pixel in from its corners
// in the settings; eight 3 x 3 handles sit inside it.
void ExpectFrameDrawn(const CPixels& shot, int L, int T, int R, int B, uint32_t inside)
{
    SCOPED_TRACE("frame " + std::to_string(L) + ", " + std::to_string(T) + ", " + std::to_string(R) + ", " +
                 std::to_string(B));
    const int mx = L + (R - 3 - L) / 2 + 1;
    const int my = T + 1 + (B - 3 - (T + 1)) / 2 + 1;
    const POINT handles[] = {{L + 1, T + 1}, {R - 3, T + 1}, {R - 3, B - 3}, {L + 1, B - 3},
                             {mx, T + 1},    {mx, B - 3},    {L + 1, my},    {R - 3, my}};
    for (const POINT& h : handles)
        for (int dy = 0; dy < 3; ++dy)
            for (int dx = 0; dx < 3; ++dx)
                EXPECT_EQ(kRed, shot.At(h.x + dx, h.y + dy)) << "handle at " << h.x << ", " << h.y;
    // Each side: dots of red, nothing but red and the gaps' white between.
    struct Side {
        int x0, y0, dx, dy, length;
    };
    const Side sides[] = {{L + 6, T, 1, 0, mx - L - 8}, {L + 6, B - 1, 1, 0, mx - L - 8},
                          {L, T + 6, 0, 1, my - T - 8}, {R - 1, T + 6, 0, 1, my - T - 8}};
    for (const Side& s : sides) {
        int red = 0;
        for (int i = 0; i < s.length; ++i) {
            const uint32_t c = shot.At(s.x0 + i * s.dx, s.y0 + i * s.dy);
            red += c == kRed;
            EXPECT_TRUE(c == kRed || c == kWhite) << std::hex << c << " at " << std::dec << s.x0 + i * s.dx
                                                  << ", " << s.y0 + i * s.dy;
        }
        EXPECT_GE(red, s.length / 4);
        EXPECT_LT(red, s.length);
    }
    EXPECT_EQ(inside, shot.At(L + 10, T + 10));
    EXPECT_NE(kRed, shot.At(L - 1, T + 10));
    EXPECT_NE(kRed, shot.At(L + 10, T - 1));
}

TEST_F(PreviewWndTest, FrameAndHandlesAtZoomOneAndTwo)
{
    WriteImage(Chart());
    CPreviewProbe* preview = Open(CPreviewWnd::toolZoom);
    // Frame 1 x 1 inch to 3 x 3 inches: at half a pixel per hundredth,
    // corners 50 and 150, drawn from 51 to 151.
    ExpectFrameDrawn(Shot(), 51, 51, 151, 151, ChartColor(2 * 61, 2 * 61));
    Keep("frame_zoom1");

    PostClickAt(preview->m_hWnd, WM_LBUTTONDOWN, {200, 200});
    Pump();
    EXPECT_EQ(2, preview->GetZoom());
    const CPixels shot = Shot();
    Keep("chart_zoom2");
    // At zoom 2 a pixel is a pixel of the 100-dpi chart.
    ExpectFrameDrawn(shot, 101, 101, 301, 301, ChartColor(111, 111));
    ExpectPixels(shot, {{20, 20, ChartColor(20, 20)}, {49, 360, ChartColor(49, 360)}, {50, 360, ChartColor(50, 360)},
                        {380, 99, ChartColor(380, 99)}, {380, 100, ChartColor(380, 100)}});
}

TEST_F(PreviewWndTest, ZoomSetsScrollRangesAndScrollingMovesTheOrigin)
{
    WriteImage(Chart());
    CPreviewProbe* preview = Open(CPreviewWnd::toolZoom);
    const HWND hwnd = preview->m_hWnd;
    // z x 850 - 850 and z x 1400 - 1400 hundredths, in units of 50.
    const struct {
        int zoom, maxX, maxY;
    } zooms[] = {{2, 17, 28}, {3, 34, 56}, {4, 51, 84}, {4, 51, 84}};
    for (const auto& z : zooms) {
        PostClickAt(hwnd, WM_LBUTTONDOWN, {100, 100});
        Pump();
        EXPECT_EQ(z.zoom, preview->GetZoom());
        EXPECT_EQ(z.maxX, ScrollMax(hwnd, SB_HORZ));
        EXPECT_EQ(z.maxY, ScrollMax(hwnd, SB_VERT));
        EXPECT_EQ(z.zoom, m_RulerH.Zoom());
        EXPECT_EQ(z.zoom, m_RulerV.Zoom());
    }
    // A double click zooms as a click does.
    PostClickAt(hwnd, WM_RBUTTONDOWN, {100, 100});
    PostMessageA(hwnd, WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(100, 100));
    Pump();
    ASSERT_EQ(2, preview->GetZoom());
    PostMessageA(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(100, 100));
    Pump();
    EXPECT_EQ(3, preview->GetZoom());
    PostClickAt(hwnd, WM_RBUTTONDOWN, {100, 100});
    Pump();
    ASSERT_EQ(2, preview->GetZoom());
    EXPECT_EQ(17, ScrollMax(hwnd, SB_HORZ));
    EXPECT_EQ(28, ScrollMax(hwnd, SB_VERT));

    // One unit is 50 hundredths at the current zoom: 25 at zoom 2.
    const struct {
        const char* name;
        UINT message, code;
        int thumb, position, origin;
    } steps[] = {
        {"line right", WM_HSCROLL, SB_LINERIGHT, 0, 1, 25},
        {"page right", WM_HSCROLL, SB_PAGERIGHT, 0, 9, 225},
        {"dragging the thumb", WM_HSCROLL, SB_THUMBTRACK, 3, 9, 225},
        {"thumb released past the end", WM_HSCROLL, SB_THUMBPOSITION, 30, 17, 425},
        {"line left", WM_HSCROLL, SB_LINELEFT, 0, 16, 400},
        {"page down", WM_VSCROLL, SB_PAGEDOWN, 0, 8, 200},
        {"thumb down", WM_VSCROLL, SB_THUMBPOSITION, 20, 20, 500},
        {"line up", WM_VSCROLL, SB_LINEUP, 0, 19, 475},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        SendMessageA(hwnd, s.message, MAKEWPARAM(s.code, s.thumb), 0);
        const int bar = s.message == WM_HSCROLL ? SB_HORZ : SB_VERT;
        EXPECT_EQ(s.position, GetScrollPos(hwnd, bar));
        EXPECT_EQ(s.origin, bar == SB_HORZ ? preview->GetOriginX() : preview->GetOriginY());
        EXPECT_EQ(s.origin, bar == SB_HORZ ? m_RulerH.OriginX() : m_RulerV.OriginY());
    }
    // Origin 4 x 4.75 inches: the chart's pixel (400, 475) at the corner.
    const CPixels shot = Shot();
    ExpectPixels(shot, {{10, 10, ChartColor(410, 485)}, {200, 300, ChartColor(600, 775)}});
    Keep("scrolled_zoom2");

    // Back at zoom 1 nothing is left to scroll.
    PostClickAt(hwnd, WM_RBUTTONDOWN, {100, 100});
    PostClickAt(hwnd, WM_RBUTTONDOWN, {100, 100});
    Pump();
    EXPECT_EQ(1, preview->GetZoom());
    EXPECT_EQ(0, ScrollMax(hwnd, SB_HORZ));
    EXPECT_EQ(0, ScrollMax(hwnd, SB_VERT));
    EXPECT_EQ(0, preview->GetOriginX());
    EXPECT_EQ(0, preview->GetOriginY());
    EXPECT_EQ(1, m_RulerH.Zoom());
}

TEST_F(PreviewWndTest, NewImageWhileZoomedReturnsToZoomOne)
{
    WriteImage(Chart());
    CPreviewProbe* preview = Open(CPreviewWnd::toolZoom);
    PostClickAt(preview->m_hWnd, WM_LBUTTONDOWN, {100, 100});
    Pump();
    SendMessageA(preview->m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    ASSERT_EQ(2, preview->GetZoom());
    preview->Update(HINT_IMAGE);
    EXPECT_EQ(1, preview->GetZoom());
    EXPECT_EQ(0, preview->GetOriginY());
    EXPECT_EQ(0, ScrollMax(preview->m_hWnd, SB_HORZ));
    EXPECT_EQ(0, ScrollMax(preview->m_hWnd, SB_VERT));
    EXPECT_EQ(1, m_RulerV.Zoom());
    EXPECT_EQ(0, m_RulerV.OriginY());
    ExpectPixels(Shot(), {{12, 12, ChartColor(25, 25)}, {412, 687, ChartColor(825, 1375)}});
}

TEST_F(PreviewWndTest, WithoutALayableImageTheWholeGridShows)
{
    const struct {
        const char* name;
        std::function<void()> write;
    } cases[] = {
        {"no preview file", [] {}},
        {"not a bitmap", [] { ASSERT_TRUE(WriteBytes(ScanFolderFile("VX_210.bmp"), {'t', 'e', 'x', 't'})); }},
        // 2 pixels at 600 dpi are no hundredth of an inch.
        {"too small to lay out", [] {
             WriteImage(BmpMaker().Bits(24).Size(2, 2).Resolution(600 * 10000 / 254, 600 * 10000 / 254));
         }},
        {"no width", [] { WriteImage(BmpMaker().Bits(24).Size(0, 100).Resolution(k100Dpi, k100Dpi)); }},
        // 60000 x 60000 pixels of colour: no bitmap or buffer can hold them.
        {"too large to hold", [] {
             WriteImage(BmpMaker().Bits(24).Size(60000, 60000).Resolution(k100Dpi, k100Dpi)
                            .Pixels(std::vector<uint8_t>(64, 0)));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveImages();
        c.write();
        CPreviewProbe* preview = Open(CPreviewWnd::toolZoom);
        EXPECT_FALSE(preview->HasImage());
        PostClickAt(preview->m_hWnd, WM_LBUTTONDOWN, {100, 100});
        Pump();
        EXPECT_EQ(1, preview->GetZoom());
        EXPECT_EQ(0, ScrollMax(preview->m_hWnd, SB_HORZ));
        ExpectPixels(Shot(), {{25, 3, kGrid}, {400, 3, kGrid}, {3, 25, kGrid}, {3, 675, kGrid}, {12, 12, kBackground},
                              {424, 300, kBlack}, {300, 698, kShadow}});
    }
    Keep("no_image");
}

TEST_F(PreviewWndTest, DefaultImageStandsInForAMissingPreview)
{
    WriteImage(Chart(), "default.src");
    CPreviewProbe* preview = Open();
    EXPECT_TRUE(preview->HasImage());
    ExpectPixels(Shot(), {{12, 12, ChartColor(25, 25)}, {412, 687, ChartColor(825, 1375)}});
}

// 100 x 100 pixels at 100 dpi, the left half one colour index and the right
// half another: 50 x 50 pixels on the screen.
TEST_F(PreviewWndTest, PaletteImagesShowTheirColourTable)
{
    std::vector<RGBQUAD> four, eight, grey;
    for (uint32_t i = 0; i < 16; ++i)
        four.push_back(Quad(i * 16 << 16 | (255 - i * 16) << 8 | i * 8));
    for (uint32_t i = 0; i < 256; ++i) {
        eight.push_back(Quad(i << 16 | (255 - i) << 8 | ((i * 3) & 255)));
        grey.push_back(Quad(i << 16 | i << 8 | i));
    }
    const struct {
        const char* name;
        int bits;
        std::vector<RGBQUAD> colours;
        int left, right;
        int16_t mode;
        uint32_t leftShown, rightShown;
    } cases[] = {
        {"1 bit", 1, {Quad(0x000080), Quad(0xFFFF00)}, 0, 1, SCANMODE_COLOR, 0x000080, 0xFFFF00},
        {"4 bits", 4, four, 3, 12, SCANMODE_COLOR, 0x30CF18, 0xC03F60},
        {"8 bits of colour", 8, eight, 10, 200, SCANMODE_COLOR, 0x0AF51E, 0xC83758},
        {"8-bit grey", 8, grey, 40, 220, SCANMODE_COLOR, 0x282828, 0xDCDCDC},
        // Grey mode shows each colour's green.
        {"1 bit in grey", 1, {Quad(0x000080), Quad(0xFFFF00)}, 0, 1, SCANMODE_GRAY, 0x000000, 0xFFFFFF},
        {"8 bits of colour in grey", 8, eight, 10, 200, SCANMODE_GRAY, 0xF5F5F5, 0x373737},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        theApp.m_ScanSettings.scanMode = c.mode;
        WriteImage(BmpMaker().Bits(static_cast<uint16_t>(c.bits)).Size(100, 100).Resolution(k100Dpi, k100Dpi)
                       .Colors(c.colours)
                       .Pixels(PixelsIndexed(c.bits, 100, 100, [&](int x, int) { return x < 50 ? c.left : c.right; })));
        CPreviewProbe* preview = Open();
        ASSERT_TRUE(preview->HasImage());
        ExpectPixels(Shot(), {{5, 25, c.leftShown}, {20, 45, c.leftShown}, {30, 25, c.rightShown},
                              {48, 5, c.rightShown}, {55, 30, kBackground}});
    }
}

// A device library whose tone table adds the brightness to every level.
int __cdecl AddBrightness(unsigned char* table, short bright, short, short, short, short)
{
    for (int i = 0; i < 256; ++i) {
        const int v = i + bright;
        table[i] = static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    return 1;
}

struct ToneCase {
    const char* name;
    bool library;
    int16_t mode, channel, inversion;
    short bright[4];  // master, red, green, blue
    bool greyImage;
    uint32_t left, right;  // as shown
};

TEST_F(PreviewWndTest, TonesModesAndInversionMapThePixels)
{
    // Left (100, 150, 200) and right (90, 100, 240) as red, green, blue; the
    // grey image 150 and 100.
    const ToneCase cases[] = {
        {"colour, identity", true, SCANMODE_COLOR, 0, 0, {0, 0, 0, 0}, false, 0x6496C8, 0x5A64F0},
        {"colour, master +20", true, SCANMODE_COLOR, 0, 0, {20, 0, 0, 0}, false, 0x78AADC, 0x6E78FF},
        {"colour, own channels", true, SCANMODE_COLOR, 2, 0, {99, 10, -50, 30}, false, 0x6E64E6, 0x6432FF},
        {"colour, inverted", true, SCANMODE_COLOR, 0, 1, {0, 0, 0, 0}, false, 0x9B6937, 0xA59B0F},
        {"grey shows green", true, SCANMODE_GRAY, 2, 0, {20, 10, -50, 30}, false, 0xAAAAAA, 0x787878},
        {"black and white at 128", true, SCANMODE_BW, 0, 0, {0, 0, 0, 0}, false, 0xFFFFFF, 0x000000},
        {"black and white, brighter", true, SCANMODE_BW, 0, 0, {28, 0, 0, 0}, false, 0xFFFFFF, 0xFFFFFF},
        {"black and white inverted", true, SCANMODE_BW, 0, 1, {0, 0, 0, 0}, false, 0x000000, 0xFFFFFF},
        {"grey image through three tables", true, SCANMODE_COLOR, 2, 0, {0, 10, -50, 30}, true, 0xA064B4, 0x6E3282},
        {"no library: identity", false, SCANMODE_COLOR, 0, 0, {20, 0, 0, 0}, false, 0x6496C8, 0x5A64F0},
    };
    std::vector<RGBQUAD> grey;
    for (uint32_t i = 0; i < 256; ++i)
        grey.push_back(Quad(i << 16 | i << 8 | i));
    for (const ToneCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFakeDeviceTable table;
        theApp.m_DeviceFunctions.IO_AdjustChannelValue = AddBrightness;
        if (!c.library)
            table.UnloadLibrary();
        ScanSettings& s = theApp.m_ScanSettings;
        s.scanMode = c.mode;
        s.channel = c.channel;
        s.inversion = c.inversion;
        for (int i = 0; i < 4; ++i)
            s.tone[i].bright = c.bright[i];
        if (c.greyImage)
            WriteImage(BmpMaker().Bits(8).Size(100, 100).Resolution(k100Dpi, k100Dpi).Colors(grey)
                           .Pixels(PixelsIndexed(8, 100, 100, [](int x, int) { return x < 50 ? 150 : 100; })));
        else
            WriteImage(BmpMaker().Bits(24).Size(100, 100).Resolution(k100Dpi, k100Dpi)
                           .Pixels(Pixels24(100, 100, [](int x, int) { return x < 50 ? 0x6496C8u : 0x5A64F0u; })));
        CPreviewProbe* preview = Open();
        ExpectPixels(Shot(), {{10, 25, c.left}, {40, 25, c.right}});
        // Tones change: the picture follows.
        s.inversion = !c.inversion;
        preview->Update(HINT_TONES);
        const CPixels inverted = Shot();
        EXPECT_EQ(c.left ^ 0xFFFFFF, inverted.At(10, 25));
        m_pPreview.reset();
    }
}

TEST_F(PreviewWndTest, DraggingOffTheFrameDrawsANewOne)
{
    WriteImage(Chart());
    // The frame starts at 1 to 3 inches, pixels 50 to 150.
    const DragCase cases[] = {
        {"down and right", {200, 400}, {300, 600}, 800, 400, 1200, 600, 3, "Width:  2.0 in"},
        {"up and left", {300, 600}, {200, 400}, 800, 400, 1200, 600, 3, "Width:  2.0 in"},
        {"out of the window", {200, 400}, {-50, 900}, 800, 0, 1400, 400, 3, "Width:  4.0 in"},
        {"40 x 300 hundredths is refused", {200, 400}, {220, 550}, 100, 100, 300, 300, 0, "Width:  2.0 in"},
        {"a click is refused", {200, 400}, {200, 400}, 100, 100, 300, 300, 0, "Width:  2.0 in"},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPreviewProbe* preview = DragAndExpect(c);
        // The tracker follows the frame: half a pixel per hundredth.
        EXPECT_EQ(CRect(c.left / 2, c.top / 2, c.right / 2, c.bottom / 2), preview->TrackerRect());
    }
    EXPECT_EQ("Height:  2.0 in", Text(m_Height));
}

TEST_F(PreviewWndTest, NewFrameShowsItsSizeTexts)
{
    WriteImage(Chart());
    CPreviewProbe* preview = Open();
    PostDrag(preview->m_hWnd, {200, 400}, {300, 600});
    Pump();
    ExpectFrame(800, 400, 1200, 600);
    EXPECT_EQ("Width:  2.0 in", Text(m_Width));
    EXPECT_EQ("Height:  4.0 in", Text(m_Height));
    // 600 pixels of colour at 300 dpi, 1800 bytes a row, 1200 rows.
    EXPECT_EQ("Image size: 2109 KB", Text(m_ImageSize));
    ExpectFrameDrawn(Shot(), 201, 401, 301, 601, ChartColor(2 * 211, 2 * 411));
    Keep("new_frame");

    preview->SetUnits(CPreviewWnd::unitCentimetre);
    EXPECT_EQ("Cm", Text(m_Unit));
    EXPECT_EQ("Width:  5.1 cm", Text(m_Width));
    EXPECT_EQ("Height: 10.2 cm", Text(m_Height));
    EXPECT_EQ(CRulerCtrl::unitCentimetre, m_RulerH.Unit());
    preview->SetUnits(CPreviewWnd::unitInch);
    EXPECT_EQ(" In", Text(m_Unit));
    EXPECT_EQ(CRulerCtrl::unitInch, m_RulerV.Unit());
}

TEST_F(PreviewWndTest, TrackerMovesAndResizesTheFrame)
{
    WriteImage(Chart());
    // Tracker 50 to 150 pixels; handles of 6 pixels inside it.
    const DragCase cases[] = {
        {"move", {100, 100}, {140, 130}, 160, 180, 360, 380, 3, "Width:  2.0 in"},
        {"bottom right", {147, 147}, {197, 247}, 100, 100, 500, 400, 3, "Width:  3.0 in"},
        {"top left", {53, 53}, {13, 23}, 40, 20, 300, 300, 3, "Width:  2.8 in"},
        {"top right", {147, 53}, {177, 33}, 60, 100, 300, 360, 3, "Width:  2.6 in"},
        {"bottom left", {53, 147}, {33, 197}, 100, 60, 400, 300, 3, "Width:  2.4 in"},
        {"top edge", {100, 53}, {130, 13}, 20, 100, 300, 300, 3, "Width:  2.0 in"},
        {"right edge", {147, 100}, {247, 130}, 100, 100, 300, 500, 3, "Width:  4.0 in"},
        {"bottom edge", {100, 147}, {130, 347}, 100, 100, 700, 300, 3, "Width:  2.0 in"},
        {"past the left edge", {53, 100}, {-100, 100}, 100, 0, 300, 300, 3, "Width:  3.0 in"},
        {"too narrow is refused", {147, 147}, {65, 147}, 100, 100, 300, 300, 0, "Width:  2.0 in"},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        DragAndExpect(c);
        const CPixels shot = Shot();
        const int L = c.left / 2 + 1, T = c.top / 2 + 1;
        ExpectFrameDrawn(shot, L, T, c.right / 2 + 1, c.bottom / 2 + 1, ChartColor(2 * (L + 10), 2 * (T + 10)));
    }
}

// The pointer on the screen, once the display has taken the move: the
// position reads back the same a few times in a row (a late event of the
// display can still put an earlier one back for a moment).
void MovePointer(int x, int y)
{
    SetCursorPos(x, y);
    int same = 0;
    for (int i = 0; i < 200 && same < 4; ++i) {
        AfxPumpPendingMessages();
        Sleep(5);
        POINT at = {};
        GetCursorPos(&at);
        if (at.x == x && at.y == y) {
            ++same;
        } else {
            same = 0;
            SetCursorPos(x, y);
        }
    }
}

TEST_F(PreviewWndTest, CursorShowsWhatTheTrackerWouldDo)
{
    CPreviewProbe* preview = Open();
    const struct {
        POINT at;
        LPCSTR cursor;  // null: the class cursor, not set here
    } cases[] = {
        {{52, 52}, IDC_SIZENWSE},   {{148, 148}, IDC_SIZENWSE}, {{148, 52}, IDC_SIZENESW}, {{52, 148}, IDC_SIZENESW},
        {{100, 52}, IDC_SIZENS},    {{100, 148}, IDC_SIZENS},   {{148, 100}, IDC_SIZEWE},  {{52, 100}, IDC_SIZEWE},
        {{100, 100}, IDC_SIZEALL},  {{120, 70}, IDC_SIZEALL},   {{200, 300}, nullptr},     {{40, 100}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.y));
        MovePointer(kPreviewX + c.at.x, kPreviewY + c.at.y);
        SetCursor(nullptr);
        const LRESULT handled = SendMessageA(preview->m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(preview->m_hWnd),
                                             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(c.cursor != nullptr, handled != 0);
        if (c.cursor) {
            EXPECT_EQ(LoadCursor(nullptr, c.cursor), GetCursor());
        }
    }
    // The zoom tool has no tracker.
    preview->SetToolMode(CPreviewWnd::toolZoom);
    MovePointer(kPreviewX + 52, kPreviewY + 52);
    SetCursor(nullptr);
    SendMessageA(preview->m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(preview->m_hWnd),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_NE(LoadCursor(nullptr, IDC_SIZENWSE), GetCursor());
}

TEST_F(PreviewWndTest, TrackingEndsWithTheFrameUnchangedOnEveryCancel)
{
    WriteImage(Chart());
    const struct {
        const char* name;
        std::function<void(HWND)> cancel;
    } ways[] = {
        {"Escape", [](HWND w) { PostMessageA(w, WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"right button", [](HWND w) { PostMessageA(w, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(130, 130)); }},
        {"capture taken", [](HWND w) { PostMessageA(w, WM_CANCELMODE, 0, 0); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        SetFrame(100, 100, 300, 300);
        CPreviewProbe* preview = Open();
        g_frameChanges = 0;
        const HWND w = preview->m_hWnd;
        MovePointer(kPreviewX + 130, kPreviewY + 130);
        PostMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 100));
        PostMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(130, 130));
        way.cancel(w);
        PostMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(130, 130));
        Pump();
        ExpectFrame(100, 100, 300, 300);
        EXPECT_EQ(1, g_frameChanges);
        ExpectMouseFree();
    }
}

TEST_F(PreviewWndTest, NewFrameDragThatLosesTheMouseKeepsTheOldFrame)
{
    WriteImage(Chart());
    CPreviewProbe* preview = Open();
    const HWND w = preview->m_hWnd;
    // A move the display makes up from the pointer lands where the posted one does.
    MovePointer(kPreviewX + 300, kPreviewY + 600);
    PostMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 400));
    PostMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 600));
    Pump();
    ExpectFrame(800, 400, 1200, 600);  // followed live
    EXPECT_EQ(w, GetCapture());
    SendMessageA(w, WM_CANCELMODE, 0, 0);
    ExpectFrame(100, 100, 300, 300);
    ExpectMouseFree();
    // The button coming up later draws nothing.
    PostMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(300, 600));
    Pump();
    ExpectFrame(100, 100, 300, 300);
    EXPECT_EQ(0, g_frameChanges);
}

TEST_F(PreviewWndTest, PaperMenuChoosesASizeAndTellsThePage)
{
    WriteImage(Chart());
    CPreviewProbe* preview = Open();
    g_frameChanges = 0;
    m_Script.AnswerMenu(1);  // the second paper: Legal, 8.5 x 14 inches
    PostClickAt(preview->m_hWnd, WM_RBUTTONDOWN, {100, 100});
    Pump();
    EXPECT_EQ(1, m_Script.MenusSeen());
    ExpectFrame(0, 0, 1400, 850);
    EXPECT_EQ(2, theApp.m_ScanSettings.scanSize);
    EXPECT_EQ(1, g_frameChanges);
    EXPECT_EQ("Width:  8.5 in", Text(m_Width));
    EXPECT_EQ("Height: 14.0 in", Text(m_Height));
    EXPECT_EQ(CRect(0, 0, 425, 700), preview->TrackerRect());
    Keep("legal_frame");
}

TEST_F(PreviewWndTest, HelpGoesToThePage)
{
    CPreviewProbe* preview = Open();
    HELPINFO help = {};
    help.cbSize = sizeof help;
    help.iContextType = HELPINFO_WINDOW;
    help.iCtrlId = IDC_PREVIEW_WND;
    help.hItemHandle = preview->m_hWnd;
    EXPECT_EQ(TRUE, SendMessageA(preview->m_hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&help)));
    EXPECT_EQ(reinterpret_cast<LPARAM>(&help), g_lastHelp);
}

TEST_F(PreviewWndTest, ToolModesSetTheClassCursor)
{
    CPreviewProbe* preview = Open(CPreviewWnd::toolZoom);
    const HCURSOR zoom = reinterpret_cast<HCURSOR>(GetClassLongPtrA(preview->m_hWnd, GCLP_HCURSOR));
    EXPECT_NE(nullptr, zoom);
    EXPECT_NE(LoadCursor(nullptr, IDC_ARROW), zoom);
    preview->SetToolMode(CPreviewWnd::toolFrame);
    EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW),
              reinterpret_cast<HCURSOR>(GetClassLongPtrA(preview->m_hWnd, GCLP_HCURSOR)));
}

}  // namespace
