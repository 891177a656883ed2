/*
 * Scans a chart on the simulated scanner through the sheet's custom page and measures the result
 * in pixels. A test opens with OpenWithChart, queues ShowCustomPage and then Preview as sheet
 * steps, and reads positions from screen shots, ruler marks and brightness crossings. It can also
 * take the image with NativeTransfer and finish with EndSession. Controls are looked up on
 * whichever page is current at that moment, so the custom page must be showing first.
 */
#include "custom_page_fixture.h"

#include <cstdlib>

#include "source/ui/scan_progress_res.h"
#include "tools/host/simulated_scanner.h"

namespace {

const uint32_t kMarkDark = 0x000000;
const uint32_t kMarkLight = 0xFFFFFF;

}  // namespace

bool CScreenShot::Read(HWND hwnd)
{
    // The window's place on the screen is kept, so shots of different windows can be compared in
    // screen coordinates.
    origin = POINT{0, 0};
    ClientToScreen(hwnd, &origin);
    return hwnd && ReadWindowPixels(hwnd, true, pixels);
}

bool CScreenShot::Covers(int x, int y) const
{
    return x >= origin.x && y >= origin.y && x < origin.x + pixels.width && y < origin.y + pixels.height;
}

// A point outside gives 0, the same as black; ask Covers first where the difference matters.
uint32_t CScreenShot::At(int x, int y) const
{
    return Covers(x, y) ? pixels.At(x - origin.x, y - origin.y) : 0;
}

// Returns the screen positions of the long marks along the ruler's longer side, in rising order.
std::vector<int> LongMarks(const CScreenShot& ruler)
{
    const CPixels& p = ruler.pixels;
    const bool horizontal = p.width > p.height;
    const int length = horizontal ? p.width : p.height;
    const int across = horizontal ? p.height : p.width;
    auto at = [&](int along, int acrossAt) { return horizontal ? p.At(along, acrossAt) : p.At(acrossAt, along); };
    std::vector<int> marks;
    // Long marks run from the middle across to the far edge; short ones
    // start a quarter further.
    for (int along = 1; along + 1 < length - 1; ++along) {
        bool mark = true;
        // A mark is a dark line with light right after it, all the way across the outer half. On a
        // ruler 20 pixels across, rows 11 to 18 must be dark, and the light neighbour is not asked
        // for in row 11.
        for (int a = across / 2 + 1; a <= across - 2 && mark; ++a)
            mark = at(along, a) == kMarkDark && (a == across / 2 + 1 || at(along + 1, a) == kMarkLight);
        if (mark)
            marks.push_back((horizontal ? ruler.origin.x : ruler.origin.y) + along);
    }
    return marks;
}

int AtInches(const std::vector<int>& marks, int start, double inches)
{
    const int whole = static_cast<int>(inches);
    // The list begins at inch 1, so inch 0 comes from the start position.
    auto mark = [&](int i) { return i == 0 ? start : marks[static_cast<size_t>(i - 1)]; };
    // The mark after the position is needed too. With two marks, 1.9 works but 2.0 gives -1.
    if (whole < 0 || static_cast<size_t>(whole) + 1 > marks.size())
        return -1;
    // Interpolates between neighbouring marks and rounds. Start 10 with marks 110 and 210 puts 1.5
    // inches at 160.
    const double fraction = inches - whole;
    return static_cast<int>(mark(whole) + fraction * (mark(whole + 1) - mark(whole)) + 0.5);
}

// Finds the first index past the middle between the two end levels, walking in either direction.
// It gives -1 for an index out of range or too little contrast.
int Crossing(const std::vector<int>& levels, int from, int to, int contrast)
{
    if (from < 0 || to < 0 || static_cast<size_t>(from) >= levels.size() || static_cast<size_t>(to) >= levels.size())
        return -1;
    const int first = levels[static_cast<size_t>(from)], last = levels[static_cast<size_t>(to)];
    if (std::abs(first - last) < contrast)
        return -1;
    const int mid2 = first + last;  // twice the middle
    const int step = to > from ? 1 : -1;
    // Levels 200, 190, 90, 40 have a doubled middle of 240. 380 is still on the first side and 180
    // is not, so index 2 is returned. Doubling keeps an odd sum exact.
    for (int i = from + step; i != to + step; i += step) {
        const int level2 = 2 * levels[static_cast<size_t>(i)];
        if ((level2 > mid2) == (last > first))
            return i;
    }
    return -1;
}

uint8_t Red(uint32_t rgb) { return static_cast<uint8_t>(rgb >> 16); }
uint8_t Green(uint32_t rgb) { return static_cast<uint8_t>(rgb >> 8); }
uint8_t Blue(uint32_t rgb) { return static_cast<uint8_t>(rgb); }

// The darkest channel measures coloured ink as well as black: white gives 255, and pure yellow
// gives 0 through its blue.
int Ink(uint32_t rgb)
{
    int level = Red(rgb);
    if (Green(rgb) < level)
        level = Green(rgb);
    if (Blue(rgb) < level)
        level = Blue(rgb);
    return level;
}

uint32_t DibPixel(const DibImage& image, int x, int y)
{
    // Three bytes to a pixel, stored blue first, so this reads only 24-bit images. The position is
    // not checked.
    const uint8_t* p = image.TopRow(y) + 3 * x;
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

// Averages a square of 2 * half + 1 pixels a side, leaving out what lies off the image. At corner
// 0,0 with half 1, four of the nine pixels count.
uint32_t DibMean(const DibImage& image, int x, int y, int half)
{
    int sum[3] = {0, 0, 0}, n = 0;
    for (int j = y - half; j <= y + half; ++j) {
        for (int i = x - half; i <= x + half; ++i) {
            if (i < 0 || j < 0 || i >= image.width || j >= image.height)
                continue;
            const uint32_t v = DibPixel(image, i, j);
            sum[0] += Red(v);
            sum[1] += Green(v);
            sum[2] += Blue(v);
            ++n;
        }
    }
    if (!n)
        return 0;
    return static_cast<uint32_t>(sum[0] / n) << 16 | static_cast<uint32_t>(sum[1] / n) << 8 |
           static_cast<uint32_t>(sum[2] / n);
}

void CustomPageFixture::SetUp()
{
    SheetFixture::SetUp();
    ASSERT_TRUE(m_Paper.Loaded());
    // The same raw page every time, and no calibration asked for.
    CSimulatedScanner::SeedNeutralCalibration();
    // Files from an earlier test would pass for this one's results.
    for (const char* name : {"VX_210.bmp", "pvtmp$67.bmp", "default.src"})
        DeleteFileA(ScanFolderFile(name).c_str());
    m_Driver.LeaveAlone(IDC_PROGRESS_BAR);
}

void CustomPageFixture::OpenWithChart(int top, int left, int bottom, int right, int res)
{
    ProfileFixture::WriteInt("Untitle_SET", "scan mode", 4);
    ProfileFixture::WriteInt("Untitle_SET", "resolution", res);
    ProfileFixture::WriteInt("Untitle_SET", "Top", top);
    ProfileFixture::WriteInt("Untitle_SET", "Left", left);
    ProfileFixture::WriteInt("Untitle_SET", "Bottom", bottom);
    ProfileFixture::WriteInt("Untitle_SET", "Right", right);
    m_Paper.Insert();
    OpenOnSimulator();
    // State 4, open but not enabled, is set directly here.
    theApp.m_TwainState = 4;
}

void CustomPageFixture::ShowCustomPage(CSheetSteps& steps)
{
    WaitForSheet(steps, 0);
    // Posted to the sheet, so the step does not wait for the page change; the next wait does.
    steps.Do([] { PostMessageA(FindPropertySheet(), PSM_SETCURSEL, kCustomPageIndex, 0); });
    WaitForSheet(steps, kCustomPageIndex);
}

void CustomPageFixture::Preview(CSheetSteps& steps)
{
    // The image is moved into place after the scan, and shown at once; an
    // earlier one would pass for it.
    const std::string image = ScanFolderFile("VX_210.bmp");
    // The path is captured by copy, since a step may run after this function has returned.
    steps.Do([image] {
        DeleteFileA(image.c_str());
        PostClick(Page(), kPreviewButton);
    });
    steps.Add([image] {
        HWND sheet = FindPropertySheet();
        return sheet && IsWindowEnabled(sheet) && ProfileFixture::Exists(image);
    });
    steps.Wait(200);
}

POINT CustomPageFixture::PreviewPoint(double x, double y)
{
    // The preview shows 8.5 by 14 inches. In a client area of 170 by 280, the point 4.25, 7 lands
    // on 85, 140.
    const SIZE client = PreviewClientSize();
    return POINT{static_cast<int>(x * client.cx / 8.5), static_cast<int>(y * client.cy / 14.0)};
}

void CustomPageFixture::DragInPreview(POINT from, POINT to)
{
    HWND preview = PageItem(kPreviewWindow);
    POINT at = from;
    ClientToScreen(preview, &at);
    // Posted mouse messages do not move the cursor, so it is placed by hand for code that asks
    // where it is.
    SetCursorPos(at.x, at.y);
    PostDrag(preview, from, to);
}

HWND CustomPageFixture::Page()
{
    return CurrentPage(FindPropertySheet());
}

HWND CustomPageFixture::PageItem(int id)
{
    return GetDlgItem(Page(), id);
}

SIZE CustomPageFixture::PreviewClientSize()
{
    RECT r = {};
    GetClientRect(PageItem(kPreviewWindow), &r);
    return SIZE{r.right, r.bottom};
}

std::string CustomPageFixture::ScanFolderFile(const char* name)
{
    return ProfileFixture::ScanFolder() + name;
}

int CustomPageFixture::Selection(int id)
{
    return static_cast<int>(SendMessageA(PageItem(id), CB_GETCURSEL, 0, 0));
}

std::string CustomPageFixture::SelectedText(int id)
{
    const int index = Selection(id);
    if (index < 0)
        return "";
    char text[256] = "";
    // The length leaves out the final zero, so 255 characters fit and 256 do not. The copy below
    // takes no buffer size and would overrun.
    if (SendMessageA(PageItem(id), CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0) >= static_cast<LRESULT>(sizeof text))
        return "<too long>";
    SendMessageA(PageItem(id), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
}

TW_UINT16 CustomPageFixture::NativeTransfer(DibImage* image)
{
    TW_HANDLE dib = nullptr;
    const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
    // A handle is handed over only with this result, and the caller must free it. With other
    // results the image is left as it was.
    if (rc == TWRC_XFERDONE) {
        EXPECT_TRUE(ReadPackedDib(GlobalLock(dib), GlobalSize(dib), image)) << "not a packed DIB";
        GlobalUnlock(dib);
        GlobalFree(dib);
    }
    return rc;
}

void CustomPageFixture::EndSession()
{
    TW_PENDINGXFERS pending = {};
    // Ends the current transfer and then drops any others pending, because the source can be
    // disabled only when none is left.
    Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
    DisableSource();
    Notices();
}
