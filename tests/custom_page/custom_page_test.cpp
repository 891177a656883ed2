// The custom settings page as a TWAIN application's user meets it: the
// sheet enabled with its user interface on the simulated scanner, the test
// chart in the feeder, the page driven by the mouse. The preview is checked
// against the rulers drawn beside it, frames are dragged and chosen from
// the paper menu, and a scan of a framed area is transferred to the host.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "custom_page_fixture.h"

namespace {

// The simulator's letter chart, inches from the sheet's left and leading
// edges: a bar at the top left (0.25 to 2.25 across, 0.25 to 0.75 down), red,
// green and blue squares of an inch from 1, 3 and 5 inches across and 1 inch
// down, a grey ramp from 0.5 to 8 inches across, 2.5 to 3.5 down, dark to
// light, and a thin black border.
enum Feature { PAPER, INK, RED, GREEN, BLUE };

struct ChartPoint {
    const char* name;
    double x, y;
    Feature feature;
};

const ChartPoint kChartPoints[] = {
    {"paper", 4.25, 4.25, PAPER}, {"paper, low", 6.75, 9.75, PAPER}, {"bar", 1.25, 0.5, INK},
    {"red square", 1.5, 1.25, RED}, {"green square", 3.5, 1.25, GREEN}, {"blue square", 5.5, 1.25, BLUE},
};

// Whether a pixel shows the feature: paper light in every channel, ink
// dark in every one, a square bright in its own channel only.
bool Shows(uint32_t rgb, Feature feature)
{
    const int r = Red(rgb), g = Green(rgb), b = Blue(rgb);
    switch (feature) {
    case PAPER:
        return r > 150 && g > 150 && b > 150;
    case INK:
        return r < 80 && g < 80 && b < 80;
    case RED:
        return r > g + 80 && r > b + 80;
    case GREEN:
        return g > r + 80 && g > b + 80;
    case BLUE:
        return b > r + 80 && b > g + 80;
    }
    return false;
}

std::string Hex(uint32_t rgb)
{
    char text[16];
    snprintf(text, sizeof text, "%06X", rgb);
    return text;
}

// A frame the user drew, in hundredths of an inch.
struct Frame {
    int top, left, bottom, right;
};

// The frame a drag between two client points of the preview stands for:
// at zoom 1 the client area is 850 x 1400 hundredths of an inch.
Frame FrameOfDrag(POINT a, POINT b, SIZE client)
{
    auto across = [&](int x) { return x * 850 / client.cx; };
    auto down = [&](int y) { return y * 1400 / client.cy; };
    return Frame{down(a.y < b.y ? a.y : b.y), across(a.x < b.x ? a.x : b.x), down(a.y < b.y ? b.y : a.y),
                 across(a.x < b.x ? b.x : a.x)};
}

// The size texts of a frame at a resolution in colour, in inches.
std::vector<std::string> SizeTexts(const Frame& f, int res)
{
    char width[64], height[64], size[64];
    snprintf(width, sizeof width, "Width: %4.1f in", (f.right - f.left) * 0.01);
    snprintf(height, sizeof height, "Height: %4.1f in", (f.bottom - f.top) * 0.01);
    const int pixels = res * (f.right - f.left) / 100;
    const int rowBytes = (3 * pixels + 3) / 4 * 4;
    const int kilobytes = static_cast<int>(res * rowBytes * (f.bottom - f.top) * 0.01 / 1024);
    snprintf(size, sizeof size, "Image size: %d KB", kilobytes);
    return {width, height, size};
}

class CustomPageTest : public CustomPageFixture {
protected:
    std::vector<std::string> PageSizeTexts()
    {
        return {ItemText(Page(), kWidthText), ItemText(Page(), kHeightText), ItemText(Page(), kImageSizeText)};
    }
};

// The chart's edges at whole and half inches, to be found at the rulers'
// marks in the preview: along a row (alongX) or a column at `at` inches.
struct MarkedEdge {
    const char* name;
    bool alongX;
    double at;
    double inches;
    bool imageEnd;  // the image against the window's background, not ink against paper
};

const MarkedEdge kMarkedEdges[] = {
    {"red square, left", true, 1.25, 1.0, false},   {"red square, right", true, 1.25, 2.0, false},
    {"green square, left", true, 1.25, 3.0, false}, {"green square, right", true, 1.25, 4.0, false},
    {"blue square, left", true, 1.25, 5.0, false},  {"blue square, right", true, 1.25, 6.0, false},
    {"green square, top", false, 3.25, 1.0, false}, {"green square, bottom", false, 3.25, 2.0, false},
    {"ramp, top", false, 3.25, 2.5, false},         {"ramp, bottom", false, 3.25, 3.5, false},
    {"end of the sheet", false, 4.25, 11.0, true},
};

// Up to this many pixels from a mark the edge is looked for, and this far
// from it an edge may lie: the image's and the rulers' pixels are each
// rounded down. At zoom 1 an inch is some 25 pixels; a 75-dpi preview laid
// out 1 % or more too large (at 74 dpi) puts the blue square's right edge 2
// pixels and the sheet's end 3 pixels past their marks.
const int kSearch = 6;
const int kEdgeTolerance = 1;

TEST_F(CustomPageTest, PreviewOfTheChartLinesUpWithTheRulers)
{
    OpenWithChart(0, 0, 1100, 850);
    CScreenShot preview, rulerH, rulerV;
    bool read = false;
    CSheetSteps steps;
    ShowCustomPage(steps);
    Preview(steps);
    steps.Do([&] {
        read = preview.Read(PageItem(kPreviewWindow)) && rulerH.Read(PageItem(kRulerHorizontal)) &&
               rulerV.Read(PageItem(kRulerVertical));
    });
    Key(steps, VK_ESCAPE);
    EXPECT_EQ(std::vector<int>{-1}, EnableWithSheet(steps));
    EndSession();
    ASSERT_TRUE(read) << "the page's windows could not be read";

    // The preview image, at the store's preview resolution of 75 dpi: 637
    // pixels across, in whole steps of 8; 11 inches down.
    EXPECT_FALSE(ProfileFixture::Exists(ScanFolderFile("pvtmp$67.bmp")));
    DibImage file;
    ASSERT_TRUE(ReadBmpFile(ScanFolderFile("VX_210.bmp"), &file));
    EXPECT_EQ(632, file.width);
    EXPECT_EQ(825, file.height);
    ASSERT_EQ(24, file.bits);
    EXPECT_EQ(75 * 10000 / 254, file.xPelsPerMeter);

    // The rulers at zoom 1 from the page's corner: whole inches of the
    // 8.5 x 14 inches, over and beside the preview's client area.
    const std::vector<int> marksX = LongMarks(rulerH), marksY = LongMarks(rulerV);
    std::vector<int> inchesX, inchesY;
    for (int i = 1; i <= 8; ++i)
        inchesX.push_back(rulerH.origin.x + i * 100 * rulerH.pixels.width / 850);
    for (int i = 1; i <= 13; ++i)
        inchesY.push_back(rulerV.origin.y + i * 100 * rulerV.pixels.height / 1400);
    ASSERT_EQ(inchesX, marksX);
    ASSERT_EQ(inchesY, marksY);
    EXPECT_NEAR(preview.origin.x, rulerH.origin.x, 1) << "the horizontal ruler does not start at the preview";
    EXPECT_NEAR(preview.pixels.width, rulerH.pixels.width, 1) << "the horizontal ruler is not the preview's width";
    EXPECT_NEAR(preview.origin.y, rulerV.origin.y, 1) << "the vertical ruler does not start at the preview";
    EXPECT_NEAR(preview.pixels.height, rulerV.pixels.height, 1) << "the vertical ruler is not the preview's height";

    auto xAt = [&](double inches) { return AtInches(marksX, rulerH.origin.x, inches); };
    auto yAt = [&](double inches) { return AtInches(marksY, rulerV.origin.y, inches); };
    for (const MarkedEdge& e : kMarkedEdges) {
        const int mark = e.alongX ? xAt(e.inches) : yAt(e.inches);
        const int other = e.alongX ? yAt(e.at) : xAt(e.at);
        const int start = e.alongX ? preview.origin.x : preview.origin.y;
        const int length = e.alongX ? preview.pixels.width : preview.pixels.height;
        std::vector<int> levels;
        for (int i = 0; i < length; ++i) {
            const uint32_t rgb = e.alongX ? preview.At(start + i, other) : preview.At(other, start + i);
            // Where the image ends: the window's background and grid, and
            // the frame's dotted line at the page's end.
            const bool image = rgb != 0xCCCCCC && rgb != 0xE0E0E0 && rgb != 0xFF0000 && rgb != 0xFFFFFF;
            levels.push_back(e.imageEnd ? (image ? 255 : 0) : Ink(rgb));
        }
        const int found = Crossing(levels, mark - start - kSearch, mark - start + kSearch);
        ASSERT_GE(found, 0) << e.name << ": no edge within " << kSearch << " pixels of the " << e.inches
                            << " inch mark";
        EXPECT_NEAR(mark, start + found, kEdgeTolerance) << e.name << " against the " << e.inches << " inch mark";
    }

    // The features in their colours, through the identity tones: as the
    // preview file holds them.
    for (const ChartPoint& p : kChartPoints) {
        const uint32_t shown = preview.At(xAt(p.x), yAt(p.y));
        const uint32_t scanned = DibMean(file, static_cast<int>(p.x * 75), static_cast<int>(p.y * 75), 2);
        EXPECT_TRUE(Shows(shown, p.feature)) << p.name << " shows " << Hex(shown);
        EXPECT_TRUE(Shows(scanned, p.feature)) << p.name << " scanned as " << Hex(scanned);
        for (int shift : {16, 8, 0}) {
            EXPECT_NEAR(static_cast<int>(scanned >> shift & 0xFF), static_cast<int>(shown >> shift & 0xFF), 12)
                << p.name << ": shown " << Hex(shown) << ", scanned " << Hex(scanned);
        }
    }
    // The ramp lighter at every inch from left to right.
    int last = -1;
    for (double x = 0.75; x < 8.0; x += 1.0) {
        const int level = Green(preview.At(xAt(x), yAt(3.0)));
        EXPECT_GT(level, last) << "ramp at " << x << " inches";
        last = level;
    }
}

TEST_F(CustomPageTest, ADraggedFrameIsUserDefinedAndItsSizeIsShown)
{
    // A5 at the open; the drag starts right of it, off the frame.
    OpenWithChart(0, 0, 830, 580);
    POINT from = {}, to = {};
    SIZE client = {};
    ScanSettings after = {};
    int selection = -2;
    std::string selected, unit;
    std::vector<std::string> texts;
    CSheetSteps steps;
    ShowCustomPage(steps);
    steps.Do([&] {
        client = PreviewClientSize();
        from = PreviewPoint(7.0, 2.75);
        to = PreviewPoint(0.75, 0.85);
        DragInPreview(from, to);
    });
    steps.Wait(200);
    steps.Do([&] {
        after = theApp.m_ScanSettings;
        selection = Selection(kScanSizeList);
        selected = SelectedText(kScanSizeList);
        texts = PageSizeTexts();
        unit = ItemText(Page(), kUnitText);
    });
    Key(steps, VK_ESCAPE);
    EXPECT_EQ(std::vector<int>{-1}, EnableWithSheet(steps));
    EndSession();

    const Frame f = FrameOfDrag(from, to, client);
    EXPECT_EQ(f.top, after.top);
    EXPECT_EQ(f.left, after.left);
    EXPECT_EQ(f.bottom, after.bottom);
    EXPECT_EQ(f.right, after.right);
    EXPECT_EQ(0, after.scanSize);
    EXPECT_EQ(0, selection);
    EXPECT_EQ("User Defined", selected);
    EXPECT_EQ(SizeTexts(f, 100), texts);
    EXPECT_EQ(" In", unit);
}

TEST_F(CustomPageTest, ThePaperMenuOfThePreviewChoosesLegal)
{
    OpenWithChart(0, 0, 830, 580);
    ScanSettings after = {};
    int selection = -2;
    std::string selected;
    std::vector<std::string> texts;
    CSheetSteps steps;
    ShowCustomPage(steps);
    steps.Do([&] {
        m_Boxes.AnswerMenu(1);  // the second paper size
        PostClickAt(PageItem(kPreviewWindow), WM_RBUTTONDOWN, PreviewPoint(3.0, 5.0));
    });
    steps.Add([&] { return m_Boxes.MenusSeen() == 1; });
    steps.Wait(200);
    steps.Do([&] {
        after = theApp.m_ScanSettings;
        selection = Selection(kScanSizeList);
        selected = SelectedText(kScanSizeList);
        texts = PageSizeTexts();
    });
    Key(steps, VK_ESCAPE);
    EXPECT_EQ(std::vector<int>{-1}, EnableWithSheet(steps));
    EndSession();

    // Legal: 8.5 x 14 inches from the corner.
    EXPECT_EQ(1, m_Boxes.MenusSeen());
    EXPECT_EQ(0, after.top);
    EXPECT_EQ(0, after.left);
    EXPECT_EQ(1400, after.bottom);
    EXPECT_EQ(850, after.right);
    EXPECT_EQ(2, after.scanSize);
    EXPECT_EQ(2, selection);
    EXPECT_EQ("Legal size (8.5\" x 14.0\")", selected);
    EXPECT_EQ(SizeTexts(Frame{0, 0, 1400, 850}, 100), texts);
}

TEST_F(CustomPageTest, ScanAfterAPreviewTransfersTheFramedPartAtFullGeometry)
{
    const int res = 100;
    OpenWithChart(0, 0, 830, 580, res);
    POINT from = {}, to = {};
    SIZE client = {};
    CSheetSteps steps;
    ShowCustomPage(steps);
    Preview(steps);
    steps.Do([&] {
        client = PreviewClientSize();
        from = PreviewPoint(7.0, 2.75);
        to = PreviewPoint(0.75, 0.85);
        // A frame whose width is 4 to 7 pixels past a multiple of 8: a preview's
        // page (steps of 8 pixels) and a scan's (steps of 4) differ.
        for (int i = 0; i < 8; ++i, ++from.x) {
            const Frame f = FrameOfDrag(from, to, client);
            if (res * (f.right - f.left) / 100 % 8 >= 4)
                break;
        }
        DragInPreview(from, to);
    });
    steps.Wait(200);
    steps.Do([] { PostClick(Page(), kScanButton); });

    EXPECT_EQ(std::vector<int>{1000}, EnableWithSheet(steps));
    EXPECT_EQ(std::vector<std::string>{"XFERREADY"}, Notices());
    EXPECT_EQ(6, theApp.m_TwainState);

    // The settings in the profile, the frame as dragged.
    const Frame f = FrameOfDrag(from, to, client);
    EXPECT_EQ(std::to_string(f.top), ProfileFixture::Read("Untitle_SET", "Top"));
    EXPECT_EQ(std::to_string(f.left), ProfileFixture::Read("Untitle_SET", "Left"));
    EXPECT_EQ(std::to_string(f.bottom), ProfileFixture::Read("Untitle_SET", "Bottom"));
    EXPECT_EQ(std::to_string(f.right), ProfileFixture::Read("Untitle_SET", "Right"));
    EXPECT_EQ("0", ProfileFixture::Read("Untitle_SET", "scan size"));
    EXPECT_EQ(std::to_string(res), ProfileFixture::Read("Untitle_SET", "resolution"));

    // The page at the resolution, the width in whole steps of 4 pixels.
    const int width = res * (f.right - f.left) / 100 / 4 * 4;
    const int height = res * (f.bottom - f.top) / 100;
    TW_IMAGEINFO info = {};
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info));
    EXPECT_EQ(width, info.ImageWidth);
    EXPECT_EQ(height, info.ImageLength);
    DibImage image;
    ASSERT_EQ(TWRC_XFERDONE, NativeTransfer(&image));
    EndSession();
    ASSERT_EQ(24, image.bits);
    EXPECT_EQ(width, image.width);
    ASSERT_EQ(height, image.height);

    // The framed part of the chart: its features where the frame puts them,
    // the bar above the frame left out.
    auto pixelX = [&](double inches) { return static_cast<int>(inches * res) - f.left * res / 100; };
    auto pixelY = [&](double inches) { return static_cast<int>(inches * res) - f.top * res / 100; };
    const ChartPoint inside[] = {
        {"red square", 1.5, 1.5, RED},       {"green square", 3.5, 1.5, GREEN}, {"blue square", 5.5, 1.5, BLUE},
        {"paper between", 2.75, 1.25, PAPER}, {"paper below the bar", 1.25, 0.92, PAPER},
        {"ramp, dark end", 1.0, 2.6, INK},
    };
    for (const ChartPoint& p : inside) {
        const uint32_t rgb = DibMean(image, pixelX(p.x), pixelY(p.y), 2);
        EXPECT_TRUE(Shows(rgb, p.feature)) << p.name << " shows " << Hex(rgb);
    }
    std::vector<int> row, column;
    for (int x = 0; x < image.width; ++x)
        row.push_back(Ink(DibPixel(image, x, pixelY(1.25))));
    for (int y = 0; y < image.height; ++y)
        column.push_back(Ink(DibPixel(image, pixelX(1.25), y)));
    EXPECT_NEAR(pixelX(1.0), Crossing(row, pixelX(0.9), pixelX(1.1)), 2) << "red square, left";
    EXPECT_NEAR(pixelX(6.0), Crossing(row, pixelX(5.9), pixelX(6.1)), 2) << "blue square, right";
    EXPECT_NEAR(pixelY(1.0), Crossing(column, pixelY(0.9), pixelY(1.1)), 2) << "red square, top";
    EXPECT_NEAR(pixelY(2.5), Crossing(column, pixelY(2.4), pixelY(2.6)), 2) << "ramp, top";
}

}  // namespace
