// The rulers as the page shows them: static controls subclassed as rulers
// in a window on the screen, their pixels read back. Each mark is a black
// line with a white line one pixel right of it and one pixel shorter at
// both ends (below it on the vertical ruler), on the grey face.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "source/ui/ruler_ctrl.h"

namespace {

const COLORREF kGrey = 0xC0C0C0;
const COLORREF kWhite = 0xFFFFFF;
const COLORREF kBlack = 0x000000;

// A copy of the pixels kept as a 24-bit BMP under artifacts/ui of the build.
void Keep(const std::string& name, const std::vector<COLORREF>& pixels, int width, int height)
{
    CreateDirectoryA("..\\artifacts", nullptr);
    CreateDirectoryA("..\\artifacts\\ui", nullptr);
    const int stride = (3 * width + 3) / 4 * 4;
    std::vector<BYTE> file(54 + static_cast<size_t>(stride) * height, 0);
    BITMAPFILEHEADER head = {0x4D42, static_cast<DWORD>(file.size()), 0, 0, 54};
    BITMAPINFOHEADER info = {40, width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    memcpy(file.data(), &head, 14);
    memcpy(file.data() + 14, &info, 40);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            BYTE* to = file.data() + 54 + static_cast<size_t>(height - 1 - y) * stride + 3 * x;
            const COLORREF c = pixels[static_cast<size_t>(y) * width + x];
            to[0] = GetBValue(c);
            to[1] = GetGValue(c);
            to[2] = GetRValue(c);
        }
    const std::string path = "..\\artifacts\\ui\\ruler_" + name + ".bmp";
    HANDLE out = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(out, file.data(), static_cast<DWORD>(file.size()), &written, nullptr);
    CloseHandle(out);
}

struct Probe {
    int x, y;
    COLORREF color;
};

// A top-level window that keeps the last help request it was sent.
LPARAM g_lastHelp = 0;

LRESULT CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HELP) {
        g_lastHelp = lParam;
        return TRUE;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class RulerCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = PageProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "RulerTestPage";
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        RegisterClassA(&wc);
        m_page = CreateWindowExA(WS_EX_TOPMOST, "RulerTestPage", "rulers", WS_POPUP | WS_VISIBLE, 0, 0, 760, 760,
                                 nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(m_page, nullptr);
    }
    void TearDown() override { DestroyWindow(m_page); }

    // A ruler of the given size, set and drawn, and its client pixels.
    std::vector<COLORREF> Draw(int width, int height, int unit, short zoom, short originX, short originY)
    {
        HWND item = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, width, height, m_page,
                                    reinterpret_cast<HMENU>(700), GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(item, nullptr);
        std::vector<COLORREF> pixels(static_cast<size_t>(width) * height, 0x123456);
        CRulerCtrl ruler;
        if (!ruler.SubclassWindow(item))
            return pixels;
        ruler.SetRuler(unit, zoom, originX, originY);
        ruler.UpdateWindow();

        HDC window = GetDC(item);
        HDC memory = CreateCompatibleDC(window);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, section);
        BitBlt(memory, 0, 0, width, height, window, 0, 0, SRCCOPY);
        GdiFlush();
        const DWORD* rgb = static_cast<const DWORD*>(bits);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = RGB((rgb[i] >> 16) & 0xFF, (rgb[i] >> 8) & 0xFF, rgb[i] & 0xFF);
        SelectObject(memory, old);
        DeleteObject(section);
        DeleteDC(memory);
        ReleaseDC(item, window);
        ruler.UnsubclassWindow();
        DestroyWindow(item);
        return pixels;
    }

    HWND m_page = nullptr;
};

// Marks of rulers 30 pixels across: long ones from 15, short ones from 22,
// up to the border at 29.
void LongAcross(std::vector<Probe>& p, int at, bool horizontal)
{
    const Probe probes[] = {{at, 15, kBlack}, {at, 28, kBlack}, {at + 1, 15, kGrey}, {at + 1, 16, kWhite},
                            {at + 1, 28, kWhite}, {at, 14, kGrey}};
    for (Probe q : probes)
        p.push_back(horizontal ? q : Probe{q.y, q.x, q.color});
}

void ShortAcross(std::vector<Probe>& p, int at, bool horizontal)
{
    const Probe probes[] = {{at, 21, kGrey}, {at, 22, kBlack}, {at, 28, kBlack}, {at + 1, 22, kGrey},
                            {at + 1, 23, kWhite}, {at + 1, 28, kWhite}};
    for (Probe q : probes)
        p.push_back(horizontal ? q : Probe{q.y, q.x, q.color});
}

void NoMark(std::vector<Probe>& p, int at, bool horizontal)
{
    p.push_back(horizontal ? Probe{at, 25, kGrey} : Probe{25, at, kGrey});
}

struct RulerCase {
    const char* name;
    int width, height, unit;
    short zoom, originX, originY;
    std::vector<int> longMarks, shortMarks, empty;
};

TEST_F(RulerCtrlTest, MarksAtEachUnitAndZoom)
{
    const int inch = CRulerCtrl::unitInch, cm = CRulerCtrl::unitCentimetre;
    // 425 pixels stand for 8.5 inches (21.59 cm) at zoom 1, 700 for 14 inches (35.56 cm).
    const RulerCase cases[] = {
        {"inch, across, zoom 1", 425, 30, inch, 1, 0, 0, {50, 100, 150, 200, 250, 300, 350, 400},
         {25, 75, 125, 175, 225, 275, 325, 375}, {10, 60, 410}},
        {"inch, across, zoom 2", 425, 30, inch, 2, 0, 0, {100, 200, 300, 400}, {50, 150, 250, 350},
         {25, 75, 125, 410}},
        {"inch, across, origin 1.5 inch", 425, 30, inch, 1, 150, 0, {25, 75, 125, 375}, {50, 100, 400},
         {5, 10, 15}},
        {"inch, across, origin 1.3 inch", 425, 30, inch, 1, 130, 0, {35, 85, 385}, {60, 110, 410}, {25, 45}},
        {"inch, down, zoom 1", 30, 700, inch, 1, 0, 0, {50, 100, 600, 650}, {25, 75, 625, 675}, {10, 690}},
        {"inch, down, zoom 2", 30, 700, inch, 2, 0, 0, {100, 200, 600}, {50, 150, 650}, {25, 75, 675}},
        {"cm, across, zoom 1", 425, 30, cm, 1, 0, 0, {98, 196, 295, 393}, {19, 39, 59, 78, 118, 216, 413},
         {10, 30, 108}},
        {"cm, across, zoom 2", 425, 30, cm, 2, 0, 0, {196, 393}, {39, 78, 118, 157, 236, 354}, {19, 59, 98, 413}},
        {"cm, down, zoom 1", 30, 700, cm, 1, 0, 0, {98, 196, 295, 393, 492, 590}, {19, 39, 216, 669}, {10, 690}},
        {"cm, down, zoom 2", 30, 700, cm, 2, 0, 0, {196, 393, 590}, {39, 78, 157, 669}, {19, 98, 690}},
        {"zoom 0 is drawn as zoom 1", 425, 30, inch, 0, 0, 0, {50, 100}, {25, 75}, {}},
        {"zoom 7 is drawn as zoom 4", 425, 30, inch, 7, 0, 0, {200, 400}, {100, 300}, {50, 150, 250}},
    };
    int index = 0;
    for (const RulerCase& c : cases) {
        SCOPED_TRACE(c.name);
        ++index;
        const bool across = c.width > c.height;
        std::vector<Probe> probes;
        for (int at : c.longMarks)
            LongAcross(probes, at, across);
        for (int at : c.shortMarks)
            ShortAcross(probes, at, across);
        for (int at : c.empty)
            NoMark(probes, at, across);
        const std::vector<COLORREF> pixels = Draw(c.width, c.height, c.unit, c.zoom, c.originX, c.originY);
        Keep(std::to_string(index), pixels, c.width, c.height);
        for (const Probe& p : probes)
            EXPECT_EQ(pixels[p.y * c.width + p.x], p.color) << "at " << p.x << ", " << p.y;
        // The black border around the face.
        EXPECT_EQ(pixels[0], kBlack);
        EXPECT_EQ(pixels[c.width - 1], kBlack);
        EXPECT_EQ(pixels[(c.height - 1) * c.width + c.width / 2], kBlack);
    }
}

TEST_F(RulerCtrlTest, HalfInchBeforeTheFirstInchIsNotEmbossed)
{
    // Origin 1.3 inch: 0.7 inch to the next inch, so a half-inch mark 0.2
    // inch (10 pixels) from the left edge, drawn in black only.
    const std::vector<COLORREF> pixels = Draw(425, 30, CRulerCtrl::unitInch, 1, 130, 0);
    EXPECT_EQ(pixels[22 * 425 + 10], kBlack);
    EXPECT_EQ(pixels[28 * 425 + 10], kBlack);
    EXPECT_EQ(pixels[21 * 425 + 10], kGrey);
    EXPECT_EQ(pixels[23 * 425 + 11], kGrey);
}

TEST_F(RulerCtrlTest, SquareRulerIsVertical)
{
    // 60 x 60 pixels for 14 inches: inch marks every 60 / 14 pixels down,
    // long from 30 and short from 45 across.
    const std::vector<COLORREF> pixels = Draw(60, 60, CRulerCtrl::unitInch, 1, 0, 0);
    EXPECT_EQ(pixels[17 * 60 + 40], kBlack);  // 4 x 60 / 14
    EXPECT_EQ(pixels[18 * 60 + 40], kWhite);
    EXPECT_EQ(pixels[19 * 60 + 40], kGrey);
    EXPECT_EQ(pixels[19 * 60 + 50], kBlack);  // its half inch
    EXPECT_EQ(pixels[40 * 60 + 35], kGrey);
}

// Whether any pixel of the box is not the face colour.
bool Drawn(const std::vector<COLORREF>& pixels, int width, int left, int right, int top, int bottom)
{
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (pixels[y * width + x] != kGrey)
                return true;
    return false;
}

TEST_F(RulerCtrlTest, NumbersNeedRoomBeforeTheFarEdge)
{
    // 200 pixels for 8.5 inches: inch 7 at 164 is numbered; inch 8 at 188
    // is closer than 14 pixels to the edge and keeps only its mark.
    const std::vector<COLORREF> across = Draw(200, 30, CRulerCtrl::unitInch, 1, 0, 0);
    EXPECT_TRUE(Drawn(across, 200, 162, 178, 1, 13));
    EXPECT_FALSE(Drawn(across, 200, 186, 198, 1, 13));
    EXPECT_EQ(across[20 * 200 + 188], kBlack);

    // Down: 190 pixels for 14 inches, inch 12 at 162 is numbered, inch 13
    // at 176 keeps only its mark.
    const std::vector<COLORREF> down = Draw(30, 190, CRulerCtrl::unitInch, 1, 0, 0);
    EXPECT_TRUE(Drawn(down, 30, 1, 14, 162, 175));
    EXPECT_FALSE(Drawn(down, 30, 1, 14, 177, 188));
    EXPECT_EQ(down[176 * 30 + 20], kBlack);

    // Centimetres: numbers at every fifth, none at the others.
    const std::vector<COLORREF> cm = Draw(425, 30, CRulerCtrl::unitCentimetre, 1, 0, 0);
    EXPECT_TRUE(Drawn(cm, 425, 98, 112, 1, 13));
    EXPECT_FALSE(Drawn(cm, 425, 118, 132, 1, 13));
}

TEST_F(RulerCtrlTest, HelpGoesToThePage)
{
    HWND item = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, m_page,
                                reinterpret_cast<HMENU>(1104), GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(item, nullptr);
    CRulerCtrl ruler;
    ASSERT_TRUE(ruler.SubclassWindow(item));
    HELPINFO help = {};
    help.cbSize = sizeof help;
    help.iContextType = HELPINFO_WINDOW;
    help.iCtrlId = 1104;
    help.hItemHandle = item;
    g_lastHelp = 0;
    EXPECT_EQ(SendMessageA(item, WM_HELP, 0, reinterpret_cast<LPARAM>(&help)), TRUE);
    EXPECT_EQ(g_lastHelp, reinterpret_cast<LPARAM>(&help));
    ruler.UnsubclassWindow();
    DestroyWindow(item);
}

}  // namespace
