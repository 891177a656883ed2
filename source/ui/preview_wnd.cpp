/*
 * Shows the preview image under a scan frame, and writes mouse edits of that frame straight into
 * the shared scan settings. LoadPreviewImage opens the bitmap and allocates a 24-bit work buffer,
 * ApplyToneCurves fills it, Render stretches it into a memory bitmap, and OnPaint copies that to
 * the screen and draws the frame on top. A frame change therefore needs just a repaint, while new
 * tones, zoom or scroll position need Render first. FrameToTracker and SelectionToFrame convert
 * between hundredths of an inch and client pixels with the size taken by SetSize, which must run
 * before the image can be painted or a frame drawn. Completed edits and paper choices reach the
 * parent as ID_FRAME_CHANGED, after the settings are written.
 */
#include "source/ui/preview_wnd.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "source/core/data_source_app.h"
#include "source/core/device_library.h"
#include "source/core/image_buffer.h"
#include "source/core/paper_sizes.h"
#include "source/core/scan_folder.h"
#include "source/ui/localized_text.h"
#include "source/ui/paper_menu.h"
#include "source/ui/ruler_ctrl.h"

namespace {

// The page at zoom 1, in hundredths of an inch.
const int kPageWidth = 850;
const int kPageHeight = 1400;
// One scroll unit, in hundredths of an inch at the current zoom.
const int kScrollUnit = 50;
// The smallest frame the mouse may leave, in hundredths of an inch.
const int kMinFrame = 50;
// Floor for the layout resolution; it also keeps the divisions by dpi away from zero when a bitmap
// stores no resolution.
const int kMinDpi = 30;

const COLORREF kBackground = 0xCCCCCC;
const COLORREF kGrid = 0xE0E0E0;
const COLORREF kEdgeShadow = 0x808080;
// A COLORREF holds its bytes as 0x00BBGGRR, so the low byte is red.
const COLORREF kFrameRed = 0x0000FF;

// Opened from the same folder when the preview image cannot be.
const char kFallbackFile[] = "default.src";

int Clamp(int v, int low, int high)
{
    return v < low ? low : v > high ? high : v;
}

// Equal ends mean there is nothing to scroll and Windows hides the bar; DrawEdges uses this to
// decide which borders to draw.
bool RangeEmpty(HWND hwnd, int bar)
{
    int low = 0, high = 0;
    ::GetScrollRange(hwnd, bar, &low, &high);
    return low == high;
}

}  // namespace

const char kPreviewImageFile[] = "VX_210.bmp";

BEGIN_MESSAGE_MAP(CPreviewWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_MOUSEMOVE()
    ON_WM_CREATE()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDBLCLK()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_DESTROY()
    ON_WM_SETCURSOR()
    ON_WM_HELPINFO()
    ON_COMMAND_RANGE(ID_PAPER_FIRST, ID_PAPER_LAST, OnPaperSize)
    ON_MESSAGE(WM_CAPTURECHANGED, OnCaptureChanged)
END_MESSAGE_MAP()

CPreviewWnd::CPreviewWnd()
    : m_pRulerH(nullptr), m_pRulerV(nullptr), m_pWidthLabel(nullptr), m_pHeightLabel(nullptr),
      m_pImageSizeLabel(nullptr), m_pUnitLabel(nullptr), m_nZoom(1), m_nToolMode(toolZoom), m_nOriginX(0),
      m_nOriginY(0), m_nUnit(unitInch), m_bImageLoaded(TRUE), m_pWork(nullptr), m_pSource(nullptr),
      m_WorkInfo(), m_bGreySource(FALSE), m_hCursor(nullptr), m_nFirstY(0), m_nFirstX(0), m_nSecondY(0),
      m_nSecondX(0), m_bDragging(FALSE), m_nSavedTop(0), m_nSavedBottom(0), m_nSavedRight(0), m_nSavedLeft(0),
      m_hOldBitmap(nullptr), m_pSettings(&theApp.m_ScanSettings), m_nWidth(0), m_nHeight(0)
{
    m_Tracker.m_nStyle = CRectTracker::dottedLine | CRectTracker::resizeInside;
    m_Tracker.m_nHandleSize = 6;
}

CPreviewWnd::~CPreviewWnd()
{
    // The window goes first, while its handlers are still this class's.
    if (m_hWnd && m_bCreatedHere)
        DestroyWindow();
    // m_MemBitmap is declared after m_MemDC and so is destroyed first. GDI does not delete a
    // bitmap that is still selected into a DC, so the original one goes back in here. After
    // OnDestroy has done this, m_hOldBitmap is null and the step is skipped.
    if (m_MemDC.m_hDC && m_hOldBitmap)
        ::SelectObject(m_MemDC.m_hDC, m_hOldBitmap);
    m_hOldBitmap = nullptr;
    delete[] m_pWork;
}

// Any pointer may be null, as each use checks first. The rulers are set at once; the labels get
// their text at the next UpdateTexts or SetUnits.
void CPreviewWnd::SetCompanions(CRulerCtrl* horizontal, CRulerCtrl* vertical, CStatic* unit, CStatic* width,
                                CStatic* height, CStatic* imageSize)
{
    m_pRulerH = horizontal;
    m_pRulerV = vertical;
    m_pUnitLabel = unit;
    m_pWidthLabel = width;
    m_pHeightLabel = height;
    m_pImageSizeLabel = imageSize;
    TellRulers();
}

// OnPaint creates the memory bitmap once, at the size read here, and does not recreate it when the
// size changes later. Until this has run, the width and height are 0 and OnPaint creates no
// bitmap.
void CPreviewWnd::SetSize()
{
    GetClientRect(&m_ClientRect);
    m_nWidth = m_ClientRect.Width();
    m_nHeight = m_ClientRect.Height();
    FrameToTracker();
    m_Tracker.m_nStyle = CRectTracker::dottedLine | CRectTracker::resizeInside;
    m_Tracker.m_nHandleSize = 6;
}

// Changes the display alone: the frame stays in hundredths of an inch whatever the unit.
void CPreviewWnd::SetUnits(int unit)
{
    m_nUnit = unit;
    if (m_pUnitLabel)
        m_pUnitLabel->SetWindowText(unit == unitInch ? " In" : "Cm");
    TellRulers();
    UpdateTexts();
}

void CPreviewWnd::SetToolMode(short mode)
{
    m_nToolMode = mode;
    if (mode == toolZoom) {
        m_hCursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_ZOOM_CURSOR));
        if (!m_hCursor)
            m_hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    } else {
        m_hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        // Back to zoom 1 with the scroll state recomputed.
        m_nZoom = 2;
        // Zoom returns early when the clamped level equals the current one. Starting from 2 makes
        // the step to 1 run in full even if the window was already at 1. The frame tool needs zoom
        // 1 because SelectionToFrame and FrameToTracker take no account of the zoom.
        Zoom(-1);
    }
    // The cursor is set on the window class, where the default WM_SETCURSOR handling looks for it.
    if (m_hWnd)
        ::SetClassLongPtrA(m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(m_hCursor));
}

// Does the least work each change needs: Render when the picture changes, UpdateTexts when the
// labels may, FrameToTracker when the frame may. Unknown hints are ignored.
void CPreviewWnd::Update(int hint)
{
    switch (hint) {
    // The scan mode affects both the tone mapping and the bytes per pixel in the size label.
    case HINT_MODE:
        UpdateTexts();
        Render();
        Repaint();
        break;
    case HINT_RESOLUTION:
        UpdateTexts();
        break;
    case HINT_TONES:
        Render();
        Repaint();
        break;
    case HINT_CHANNEL:
        UpdateTexts();
        Render();
        FrameToTracker();
        Repaint();
        break;
    // The frame is not part of the memory bitmap, so no Render is needed.
    case HINT_FRAME:
        UpdateTexts();
        FrameToTracker();
        Repaint();
        break;
    // Zoom, origin and scroll ranges are reset before Render, which reads the origin for the
    // visible part and the ranges for the borders.
    case HINT_IMAGE:
        m_nZoom = 1;
        m_nOriginX = 0;
        m_nOriginY = 0;
        SetScrollRange(SB_HORZ, 0, 0);
        SetScrollRange(SB_VERT, 0, 0);
        TellRulers();
        LoadPreviewImage();
        UpdateTexts();
        Render();
        Repaint();
        break;
    case HINT_REDRAW:
        Repaint();
        break;
    default:
        break;
    }
}

// Returns 0 when there is no image, whereas LayoutDpi never goes below 30.
int CPreviewWnd::GetImageDpi()
{
    return m_bImageLoaded ? LayoutDpi() : 0;
}

int CPreviewWnd::LayoutDpi()
{
    // Rounded: the page file stores its dpi truncated to pixels per metre,
    // and truncating again would lay a 100-dpi page out at 99.
    const long long perMetre = m_Image.GetBITMAPINFOHEADER()->biXPelsPerMeter;
    // Converts pixels per metre to dots per inch, rounding to the nearest. For 100 dpi the file
    // holds 3937: 3937 * 254 = 999998, plus 5000 is 1004998, which divides to 100; without the
    // 5000 it would be 99.
    const long long dpi = (perMetre * 254 + 5000) / 10000;
    return dpi < kMinDpi ? kMinDpi : static_cast<int>(dpi > 0x7FFFFFFF ? 0x7FFFFFFF : dpi);
}

// Reloads from disk and returns FALSE with m_bImageLoaded cleared on any failure. It needs an
// existing window for its DC, and leaves the drawing to the caller.
BOOL CPreviewWnd::LoadPreviewImage()
{
    m_bImageLoaded = TRUE;
    // The old pixel pointer belongs to the image about to be replaced, so it is dropped before
    // Open. With both pointers null, ApplyToneCurves does nothing if loading stops early.
    m_pSource = nullptr;
    delete[] m_pWork;
    m_pWork = nullptr;

    char folder[MAX_PATH] = "";
    GetScanFolder(folder);
    char path[MAX_PATH + 16];
    // No separator is added between the two parts, so the folder string has to end with its own.
    snprintf(path, sizeof path, "%s%s", folder, kPreviewImageFile);
    if (!m_Image.Open(path)) {
        snprintf(path, sizeof path, "%s%s", folder, kFallbackFile);
        if (!m_Image.Open(path)) {
            m_bImageLoaded = FALSE;
            return FALSE;
        }
    }

    // Anything that cannot be laid out or held shows as no image.
    m_bImageLoaded = FALSE;
    CClientDC dc(this);
    if (!m_Image.CreateCBitmap(&dc, 0) || !m_Image.GetBmpbit())
        return FALSE;
    const BITMAPINFOHEADER* header = m_Image.GetBITMAPINFOHEADER();
    const long long width = m_Image.GetWidth();
    const long long height = m_Image.GetHeight();
    const int dpi = LayoutDpi();
    // Render divides by the size in hundredths of an inch, so an image that rounds to zero there
    // is refused. For example, 5 pixels at 600 dpi give 500 / 600 = 0.
    if (width <= 0 || height <= 0 || width * 100 / dpi <= 0 || height * 100 / dpi <= 0)
        return FALSE;
    // 24-bit rows are padded to a multiple of four bytes: 101 pixels take 303 bytes, stored as
    // 304. The 64-bit product lets the next line test for an oversized image before anything is
    // allocated.
    const long long bytes = (3 * width + 3) / 4 * 4 * height;
    if (bytes > 0x7FFFFFFF)
        return FALSE;
    m_pWork = new (std::nothrow) unsigned char[static_cast<size_t>(bytes)];
    if (!m_pWork)
        return FALSE;
    m_pSource = static_cast<const unsigned char*>(m_Image.GetBmpbit());

    // Copies the header and one colour entry, which is all a BITMAPINFO holds. The orientation
    // comes along with it, so the work buffer keeps the row order of the source.
    memcpy(&m_WorkInfo, m_Image.GetBITMAPINFO(), sizeof m_WorkInfo);
    m_bGreySource = m_Image.IsGrayScale();
    if (header->biBitCount != 24) {
        // Palette images are expanded through their colour table into the
        // 24-bit work buffer.
        m_WorkInfo.bmiHeader.biBitCount = 24;
        // Zero is valid for uncompressed bitmaps; the source's value would describe rows of
        // another width.
        m_WorkInfo.bmiHeader.biSizeImage = 0;
        m_WorkInfo.bmiHeader.biClrUsed = 0;
        m_WorkInfo.bmiHeader.biClrImportant = 0;
    }
    // Set last, so that Render sees a loaded image only when the work buffer exists and the size
    // has been checked.
    m_bImageLoaded = TRUE;
    return TRUE;
}

// Builds one 256-entry table per colour and sends every source pixel through them into m_pWork.
// The source is left untouched, so each call starts from the original values and adjustments do
// not pile up.
void CPreviewWnd::ApplyToneCurves(int width, int height)
{
    if (!m_pWork || !m_pSource)
        return;
    // Identity until the device library maps them.
    unsigned char red[256], green[256], blue[256];
    for (int i = 0; i < 256; ++i)
        red[i] = green[i] = blue[i] = static_cast<unsigned char>(i);
    const ScanSettings& s = *m_pSettings;
    const bool colour = s.scanMode == SCANMODE_COLOR;
    // With a channel selected in colour mode, tone[1] to tone[3] shape red, green and blue
    // separately. In every other case tone[0] applies to all three.
    if (s.channel != 0 && colour) {
        const ChannelTone* t = s.tone;
        DeviceAdjustChannelValue(red, t[1].bright, t[1].contrast, t[1].gamma, t[1].highlight, t[1].shadow);
        DeviceAdjustChannelValue(green, t[2].bright, t[2].contrast, t[2].gamma, t[2].highlight, t[2].shadow);
        DeviceAdjustChannelValue(blue, t[3].bright, t[3].contrast, t[3].gamma, t[3].highlight, t[3].shadow);
    } else {
        const ChannelTone& t = s.tone[0];
        // The curve is computed once, in the green table, and copied to the other two.
        DeviceAdjustChannelValue(green, t.bright, t.contrast, t.gamma, t.highlight, t.shadow);
        memcpy(red, green, sizeof red);
        memcpy(blue, green, sizeof blue);
        // Black and white thresholds the adjusted value: 127 becomes 0 and 128 becomes 255.
        // Changing the green table is enough, because output outside colour mode reads no other.
        if (s.scanMode == SCANMODE_BW)
            for (unsigned char& v : green)
                v = v > 127 ? 255 : 0;
    }
    // Inversion comes after the curves and the threshold, so it flips the finished result: an
    // entry of 200 becomes 55.
    if (s.inversion != 0)
        for (int i = 0; i < 256; ++i) {
            red[i] = static_cast<unsigned char>(255 - red[i]);
            green[i] = static_cast<unsigned char>(255 - green[i]);
            blue[i] = static_cast<unsigned char>(255 - blue[i]);
        }

    const int bits = m_Image.GetBITMAPINFOHEADER()->biBitCount;
    const RGBQUAD* colours = m_Image.GetRGBQUAD();
    // Source rows are padded to 32 bits: a 1-bit row of 100 pixels takes (100 + 31) / 32 = 4
    // words, or 16 bytes.
    const size_t sourceStride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    // Must agree with the padded row size LoadPreviewImage used for the allocation, or the rows
    // would shear or run past the buffer.
    const size_t workStride = static_cast<size_t>(BytesPerRow(24, width));
    const unsigned mask = bits < 8 ? (1u << bits) - 1 : 0xFFu;
    for (int row = 0; row < height; ++row) {
        const unsigned char* from = m_pSource + row * sourceStride;
        unsigned char* to = m_pWork + row * workStride;
        for (int x = 0; x < width; ++x, to += 3) {
            unsigned char b, g, r;
            if (bits == 24) {
                // 24-bit pixels are stored blue, green, red, and the work buffer uses the same
                // order.
                b = from[3 * x];
                g = from[3 * x + 1];
                r = from[3 * x + 2];
            } else {
                const size_t bit = static_cast<size_t>(x) * bits;
                // The leftmost pixel sits in the highest bits of its byte. For 4-bit pixels and x
                // = 3, bit is 12, so byte 1 is shifted by 8 - 4 - 4 = 0 and the mask 0x0F keeps
                // its low half.
                const unsigned index = (from[bit / 8] >> (8 - bits - bit % 8)) & mask;
                b = colours[index].rgbBlue;
                g = colours[index].rgbGreen;
                r = colours[index].rgbRed;
            }
            if (colour) {
                to[0] = blue[b];
                to[1] = green[g];
                to[2] = red[r];
            } else {
                // Outside colour mode the green component alone stands for the brightness and is
                // written to all three bytes, giving a neutral grey.
                to[0] = to[1] = to[2] = green[g];
            }
        }
    }
}

// Redraws the whole memory bitmap from the settings, zoom and origin. The screen does not change
// until a Repaint follows.
void CPreviewWnd::Render()
{
    // The memory DC is created at the first paint, which calls Render itself, so earlier calls can
    // be dropped.
    if (!m_MemDC.m_hDC)
        return;
    const CRect all(0, 0, m_nWidth, m_nHeight);
    m_MemDC.FillSolidRect(&all, kBackground);
    if (!m_bImageLoaded) {
        // A zero image size makes the grid cover the whole area.
        DrawGrid(0, 0);
        DrawEdges();
        return;
    }
    const long long dpi = LayoutDpi();
    const long long w = m_Image.GetWidth();
    const long long h = m_Image.GetHeight();
    // The image size in hundredths of an inch: 1700 pixels at 200 dpi make 850, the full page
    // width.
    const long long w100 = w * 100 / dpi;
    const long long h100 = h * 100 / dpi;
    // Turns the scroll origin into source pixels to skip. With those 1700 pixels, an origin of 50
    // gives 50 * 1700 / 850 = 100.
    const long long xs = m_nOriginX * w / w100;
    const long long yc = m_nOriginY * h / h100;
    const long long sw = w - xs;
    const long long sh = h - yc;
    // Scales the remaining part to the client area. With 1600 pixels left at 200 dpi, a width of
    // 425 and zoom 2, it is 800 * 425 * 2 / 850 = 800 pixels; whatever exceeds the memory bitmap
    // is clipped.
    const long long dw = sw * 100 / dpi * m_nWidth * m_nZoom / kPageWidth;
    const long long dh = sh * 100 / dpi * m_nHeight * m_nZoom / kPageHeight;

    // The full image is mapped again on every call, scrolling included, which makes Render costly
    // for large images.
    ApplyToneCurves(static_cast<int>(w), static_cast<int>(h));
    m_MemDC.SetStretchBltMode(COLORONCOLOR);
    // A bottom-up image leaves out its top rows from the last stored ones.
    const long long sourceY = m_Image.IsUpSideDown() ? 0 : yc;
    m_MemDC.StretchDIBits(0, 0, static_cast<int>(dw), static_cast<int>(dh), static_cast<int>(xs),
                          static_cast<int>(sourceY), static_cast<int>(sw), static_cast<int>(sh), m_pWork,
                          &m_WorkInfo, DIB_RGB_COLORS, SRCCOPY);
    DrawGrid(static_cast<int>(dw), static_cast<int>(dh));
    DrawEdges();
}

// Draws 16 vertical and 27 horizontal lines, splitting the client area into 17 by 28 cells. At
// zoom 1 a cell is half an inch each way (8.5 / 17 and 14 / 28); the spacing does not follow the
// zoom.
void CPreviewWnd::DrawGrid(int imageWidth, int imageHeight)
{
    CPen pen(PS_SOLID, 1, kGrid);
    CGdiObject* old = m_MemDC.SelectObject(&pen);
    const int W = m_nWidth, H = m_nHeight;
    for (int k = 1; k <= 16; ++k) {
        const int x = k * W / 17;
        // A line to the right of the image runs from the top; one that crosses it starts at its
        // lower edge, so the picture stays clear.
        const int from = x > imageWidth ? 0 : imageHeight;
        // The last two pixels are left to the borders of DrawEdges. An image that reaches this far
        // leaves no room for a line.
        if (from < H - 2) {
            m_MemDC.MoveTo(x, from);
            m_MemDC.LineTo(x, H - 2);
        }
    }
    for (int k = 1; k <= 27; ++k) {
        const int y = k * H / 28;
        const int from = y > imageHeight ? 0 : imageWidth;
        if (from < W - 2) {
            m_MemDC.MoveTo(from, y);
            m_MemDC.LineTo(W - 2, y);
        }
    }
    // The local pen has to be out of the DC before it is destroyed on return.
    m_MemDC.SelectObject(old);
}

// Draws a black line with a grey one inside it along the right and bottom sides, leaving out a
// side that has a scroll bar.
void CPreviewWnd::DrawEdges()
{
    CPen shadow(PS_SOLID, 1, kEdgeShadow);
    const int W = m_nWidth, H = m_nHeight;
    CGdiObject* old = m_MemDC.SelectStockObject(BLACK_PEN);
    if (RangeEmpty(m_hWnd, SB_VERT)) {
        m_MemDC.SelectStockObject(BLACK_PEN);
        m_MemDC.MoveTo(W - 1, 0);
        m_MemDC.LineTo(W - 1, H - 1);
        m_MemDC.SelectObject(&shadow);
        m_MemDC.MoveTo(W - 2, 1);
        m_MemDC.LineTo(W - 2, H - 2);
    }
    if (RangeEmpty(m_hWnd, SB_HORZ)) {
        // The vertical part may have left the grey pen selected.
        m_MemDC.SelectStockObject(BLACK_PEN);
        m_MemDC.MoveTo(W - 1, H - 1);
        m_MemDC.LineTo(0, H - 1);
        m_MemDC.SelectObject(&shadow);
        m_MemDC.MoveTo(W - 2, H - 2);
        m_MemDC.LineTo(1, H - 2);
    }
    m_MemDC.SelectObject(old);
}

// Draws into the paint DC rather than the memory bitmap, so the old frame vanishes with the next
// copy. Unlike the tracker rectangle, this one follows zoom and origin.
void CPreviewWnd::DrawFrame(CDC* dc)
{
    CPen pen(PS_DOT, 1, kFrameRed);
    CGdiObject* oldPen = dc->SelectObject(&pen);
    CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
    const ScanSettings& s = *m_pSettings;
    const long long z = m_nZoom, W = m_nWidth, H = m_nHeight;
    // With left 100, origin 50, zoom 2 and width 425 the edge falls at 50 * 2 * 425 / 850 + 1 =
    // 51. A frame outside the visible part is simply clipped.
    const int L = static_cast<int>((s.left - m_nOriginX) * z * W / kPageWidth + 1);
    const int T = static_cast<int>((s.top - m_nOriginY) * z * H / kPageHeight + 1);
    const int R = static_cast<int>((s.right - m_nOriginX) * z * W / kPageWidth + 1);
    const int B = static_cast<int>((s.bottom - m_nOriginY) * z * H / kPageHeight + 1);
    dc->Rectangle(L, T, R, B);
    // Top-left corners of the 3-pixel handles halfway along the sides. Rectangle leaves out its
    // right and bottom coordinates, so handles starting at R - 3 and B - 3 end on the border
    // itself.
    const int mx = L + (R - 3 - L) / 2 + 1;
    const int my = T + 1 + (B - 3 - (T + 1)) / 2 + 1;
    const POINT handles[] = {{L + 1, T + 1}, {R - 3, T + 1}, {R - 3, B - 3}, {L + 1, B - 3},
                             {mx, T + 1},    {mx, B - 3},    {L + 1, my},    {R - 3, my}};
    for (const POINT& p : handles) {
        const CRect square(p.x, p.y, p.x + 3, p.y + 3);
        dc->FillSolidRect(&square, kFrameRed);
    }
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

// Recomputes the labels from the settings; labels that were not supplied are skipped.
void CPreviewWnd::UpdateTexts()
{
    const ScanSettings& s = *m_pSettings;
    const bool inch = m_nUnit == unitInch;
    const double scale = inch ? 1.0 : 2.54;
    const double width = (s.right - s.left) * 0.01 * scale;
    const double height = (s.bottom - s.top) * 0.01 * scale;
    const char* unit = inch ? "in" : "cm";
    char text[256];
    if (m_pWidthLabel) {
        snprintf(text, sizeof text, "%s: %4.1f %s", GetText(TextWidth), width, unit);
        m_pWidthLabel->SetWindowText(text);
    }
    if (m_pHeightLabel) {
        snprintf(text, sizeof text, "%s: %4.1f %s", GetText(TextHeight), height, unit);
        m_pHeightLabel->SetWindowText(text);
    }
    if (m_pImageSizeLabel) {
        // Pixels per scan line: 300 dpi over 850 hundredths gives 2550. Colour takes 3 bytes each,
        // black and white and halftone pack 8 pixels to a byte, and other modes take one byte per
        // pixel.
        const int pixels = s.res * (s.right - s.left) / 100;
        int bytes = pixels;
        if (s.scanMode == SCANMODE_COLOR)
            bytes = 3 * pixels;
        else if (s.scanMode == SCANMODE_BW || s.scanMode == SCANMODE_HALFTONE)
            bytes = (pixels + 7) / 8;
        // Lines are padded to four bytes, so 7650 bytes become 7652.
        bytes = (bytes + 3) / 4 * 4;
        // Multiplied as double because the product can exceed an int. For 300 dpi, 7652 bytes per
        // line and a height of 1400 it passes 3.2 billion before the scaling, and the result is
        // 31385 KB.
        const int kilobytes = static_cast<int>(static_cast<double>(s.res) * bytes * (s.bottom - s.top) * 0.01 / 1024);
        snprintf(text, sizeof text, "%s: %d KB", GetText(TextImageSize), kilobytes);
        m_pImageSizeLabel->SetWindowText(text);
    }
}

void CPreviewWnd::TellRulers()
{
    if (m_pRulerH)
        m_pRulerH->SetRuler(m_nUnit, m_nZoom, m_nOriginX, m_nOriginY);
    if (m_pRulerV)
        m_pRulerV->SetRuler(m_nUnit, m_nZoom, m_nOriginX, m_nOriginY);
}

// Steps the zoom by delta within 1 to 4, keeping the top-left point of the page where the new
// scroll range allows. Without an image it resets zoom, origin and bars instead.
void CPreviewWnd::Zoom(int delta)
{
    if (!m_bImageLoaded) {
        m_nZoom = 1;
        SetScrollRange(SB_HORZ, 0, 0);
        SetScrollRange(SB_VERT, 0, 0);
        m_nOriginX = 0;
        m_nOriginY = 0;
        TellRulers();
        Render();
        Repaint();
        return;
    }
    const int zoom = Clamp(m_nZoom + delta, 1, 4);
    if (zoom == m_nZoom)
        return;
    m_nZoom = static_cast<short>(zoom);
    const long long dpi = LayoutDpi();
    const long long w100 = m_Image.GetWidth() * 100 / dpi;
    const long long h100 = m_Image.GetHeight() * 100 / dpi;
    // What the enlarged image has beyond one page, in scroll units of 50. An image 850 wide at
    // zoom 2 gives (1700 - 850) * 0.02 = 17; a smaller image gives a negative value, raised to 0
    // below.
    int maxX = static_cast<int>((zoom * w100 - kPageWidth) * 0.02);
    int maxY = static_cast<int>((zoom * h100 - kPageHeight) * 0.02);
    maxX = maxX < 0 ? 0 : maxX;
    maxY = maxY < 0 ? 0 : maxY;
    // Converts the old origin to a position at the new zoom: origin 200 at zoom 3 becomes 600 / 50
    // = 12, and 12 * 50 / 3 below returns 200.
    const int posX = Clamp(m_nOriginX * zoom / kScrollUnit, 0, maxX);
    const int posY = Clamp(m_nOriginY * zoom / kScrollUnit, 0, maxY);
    SetScrollRange(SB_HORZ, 0, maxX);
    SetScrollPos(SB_HORZ, posX);
    // Taken back from the clamped position, so that origin and scroll bar agree even when the
    // division dropped a remainder.
    m_nOriginX = static_cast<short>(posX * kScrollUnit / zoom);
    SetScrollRange(SB_VERT, 0, maxY);
    SetScrollPos(SB_VERT, posY);
    m_nOriginY = static_cast<short>(posY * kScrollUnit / zoom);
    TellRulers();
    Render();
    Repaint();
}

// Moves one bar and redraws. Codes without a case, such as SB_THUMBTRACK, leave the position
// alone, so dragging the thumb redraws when it is released.
void CPreviewWnd::Scroll(int bar, UINT code, int thumb)
{
    const int current = GetScrollPos(bar);
    int pos = current;
    switch (code) {
    case SB_LINEUP:
        pos = current - 1;
        break;
    case SB_LINEDOWN:
        pos = current + 1;
        break;
    case SB_PAGEUP:
        // Eight units are 400 hundredths of the enlarged image: 4 inches of the page at zoom 1, 2
        // inches at zoom 2.
        pos = current - 8;
        break;
    case SB_PAGEDOWN:
        pos = current + 8;
        break;
    case SB_THUMBPOSITION:
        pos = thumb;
        break;
    default:
        break;
    }
    int low = 0, high = 0;
    GetScrollRange(bar, &low, &high);
    pos = Clamp(pos, low, high);
    // At the end of the range nothing moves, and the costly Render is spared.
    if (pos == current)
        return;
    // Back to unzoomed hundredths of an inch: position 17 at zoom 2 gives 17 * 50 / 2 = 425.
    const short origin = static_cast<short>(pos * kScrollUnit / m_nZoom);
    if (bar == SB_HORZ)
        m_nOriginX = origin;
    else
        m_nOriginY = origin;
    TellRulers();
    SetScrollPos(bar, pos);
    Render();
    Repaint();
}

void CPreviewWnd::OnHScroll(UINT code, UINT pos, CWnd* /*scrollBar*/)
{
    Scroll(SB_HORZ, code, static_cast<short>(pos));
}

void CPreviewWnd::OnVScroll(UINT code, UINT pos, CWnd* /*scrollBar*/)
{
    Scroll(SB_VERT, code, static_cast<short>(pos));
}

// Writes the two dragged corners into the settings as a frame. Callers run ClampCorners first,
// which keeps the result within the page.
void CPreviewWnd::SelectionToFrame()
{
    if (m_nWidth <= 0 || m_nHeight <= 0)
        return;
    const int x1 = static_cast<short>(m_nFirstX), x2 = static_cast<short>(m_nSecondX);
    const int y1 = static_cast<short>(m_nFirstY), y2 = static_cast<short>(m_nSecondY);
    ScanSettings& s = *m_pSettings;
    // The smaller coordinate becomes the left or top edge, so a drag may go in any direction. At
    // width 425, dragging from x = 300 to 100 gives left 200 and right 600.
    s.left = static_cast<int16_t>((x1 < x2 ? x1 : x2) * kPageWidth / m_nWidth);
    s.right = static_cast<int16_t>((x1 < x2 ? x2 : x1) * kPageWidth / m_nWidth);
    s.top = static_cast<int16_t>((y1 < y2 ? y1 : y2) * kPageHeight / m_nHeight);
    s.bottom = static_cast<int16_t>((y1 < y2 ? y2 : y1) * kPageHeight / m_nHeight);
}

// The reverse of SelectionToFrame, in whole pixels, so a round trip can lose a little: at width
// 400, left 101 becomes pixel 47, which converts back to 99. Call it after the frame changes, or
// hit tests use the old rectangle.
void CPreviewWnd::FrameToTracker()
{
    const ScanSettings& s = *m_pSettings;
    m_Tracker.m_rect.SetRect(m_nWidth * s.left / kPageWidth, m_nHeight * s.top / kPageHeight,
                             m_nWidth * s.right / kPageWidth, m_nHeight * s.bottom / kPageHeight);
}

// Captured mouse positions can lie outside the client area, even below zero. The full width and
// height are allowed, so that a frame can reach the far page edges.
void CPreviewWnd::ClampCorners()
{
    m_nFirstX = Clamp(m_nFirstX, 0, m_nWidth);
    m_nSecondX = Clamp(m_nSecondX, 0, m_nWidth);
    m_nFirstY = Clamp(m_nFirstY, 0, m_nHeight);
    m_nSecondY = Clamp(m_nSecondY, 0, m_nHeight);
}

// Compares right minus left and bottom minus top, so the frame must already be in order, and the
// saved edges must come from the current button press. One side below the minimum is enough: 49 by
// 400 is refused.
BOOL CPreviewWnd::RefuseSmallFrame()
{
    ScanSettings& s = *m_pSettings;
    if (s.right - s.left >= kMinFrame && s.bottom - s.top >= kMinFrame)
        return FALSE;
    s.scanSize = PAPER_USER_DEFINED;
    s.top = m_nSavedTop;
    s.bottom = m_nSavedBottom;
    s.right = m_nSavedRight;
    s.left = m_nSavedLeft;
    return TRUE;
}

// ReleaseCapture sends WM_CAPTURECHANGED before it returns. Clear m_bDragging before calling this,
// or OnCaptureChanged would take the release for a lost mouse and cancel the drag.
void CPreviewWnd::FreeMouse()
{
    ::ClipCursor(nullptr);
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

// Puts back the frame saved at the button press. The capture has already gone elsewhere, so just
// the cursor clip is lifted, and the parent is not told because the frame ends as it began.
void CPreviewWnd::CancelDrag()
{
    m_bDragging = FALSE;
    ::ClipCursor(nullptr);
    ScanSettings& s = *m_pSettings;
    s.top = m_nSavedTop;
    s.bottom = m_nSavedBottom;
    s.right = m_nSavedRight;
    s.left = m_nSavedLeft;
    m_nFirstX = m_nFirstY = m_nSecondX = m_nSecondY = 0;
    FrameToTracker();
    Repaint();
}

void CPreviewWnd::OnPaint()
{
    CPaintDC dc(this);
    // Creates the memory DC and bitmap at the first paint that has a size, and renders into them
    // at once.
    if (!m_MemDC.m_hDC && m_nWidth > 0 && m_nHeight > 0 && m_MemDC.CreateCompatibleDC(&dc)) {
        if (m_MemBitmap.CreateCompatibleBitmap(&dc, m_nWidth, m_nHeight)) {
            m_hOldBitmap = ::SelectObject(m_MemDC.m_hDC, m_MemBitmap.m_hObject);
            Render();
        } else {
            // Without its bitmap the DC is useless; deleting it lets the next paint try again.
            m_MemDC.DeleteDC();
        }
    }
    if (m_MemDC.m_hDC)
        dc.BitBlt(0, 0, m_nWidth, m_nHeight, &m_MemDC, 0, 0, SRCCOPY);
    DrawFrame(&dc);
}

// Keeps the settings in step during a drag, with no minimum size yet. The tracker, the labels and
// the parent wait for the button to go up.
void CPreviewWnd::OnMouseMove(UINT /*flags*/, CPoint point)
{
    if (m_nToolMode != toolFrame || !m_bDragging)
        return;
    m_nSecondX = point.x;
    m_nSecondY = point.y;
    ClampCorners();
    SelectionToFrame();
    Repaint();
}

int CPreviewWnd::OnCreate(LPCREATESTRUCTA cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // Runs after the base class has succeeded, since loading needs the window's DC.
    LoadPreviewImage();
    SetScrollRange(SB_HORZ, 0, 0);
    SetScrollRange(SB_VERT, 0, 0);
    m_nZoom = 1;
    m_nOriginX = 0;
    m_nOriginY = 0;
    return 0;
}

// Zooms in with the zoom tool. With the frame tool, a press outside the frame starts a new one
// that OnMouseMove and OnLButtonUp finish, while a press on the frame moves or resizes it entirely
// within this call.
void CPreviewWnd::OnLButtonDown(UINT /*flags*/, CPoint point)
{
    if (m_nToolMode == toolZoom) {
        Zoom(+1);
        return;
    }
    ScanSettings& s = *m_pSettings;
    // Saved before anything changes, for RefuseSmallFrame and CancelDrag to restore.
    m_nSavedTop = s.top;
    m_nSavedBottom = s.bottom;
    m_nSavedRight = s.right;
    m_nSavedLeft = s.left;
    const int hit = m_Tracker.HitTest(point);
    if (hit == CRectTracker::hitNothing) {
        // A new frame from here; the mouse stays with this window until the
        // button goes up.
        CRect screen;
        GetWindowRect(&screen);
        ::ClipCursor(&screen);
        ::SetCapture(m_hWnd);
        m_bDragging = TRUE;
        m_nFirstX = point.x;
        m_nFirstY = point.y;
        ClampCorners();
        return;
    }

    CRect clip = m_ClientRect;
    if (hit == CRectTracker::hitMiddle) {
        // The pointer keeps its place in the rectangle, which so stays inside.
        const CRect& r = m_Tracker.m_rect;
        // Shrinks the clip by the pointer's distance to each side. In a client area 425 wide, a
        // frame from 100 to 200 held at 130 limits the pointer to 30 to 355, which moves the frame
        // between 0 and 425.
        clip.DeflateRect(point.x - r.left, point.y - r.top, r.right - point.x, r.bottom - point.y);
    }
    ClientToScreen(&clip);
    ::ClipCursor(&clip);
    // Track runs its own message loop until the button is released, so m_bDragging stays FALSE and
    // OnLButtonUp takes no part.
    m_Tracker.Track(this, point, FALSE, nullptr);
    ::ClipCursor(nullptr);
    m_nFirstX = m_Tracker.m_rect.left;
    m_nFirstY = m_Tracker.m_rect.top;
    m_nSecondX = m_Tracker.m_rect.right;
    m_nSecondY = m_Tracker.m_rect.bottom;
    ClampCorners();
    m_Tracker.m_rect.SetRect(m_nFirstX, m_nFirstY, m_nSecondX, m_nSecondY);
    SelectionToFrame();
    // After a refusal the settings hold the earlier frame again, and the tracker has to follow
    // them.
    if (RefuseSmallFrame())
        FrameToTracker();
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, ID_FRAME_CHANGED, 0);
    if (hit != CRectTracker::hitMiddle)
        UpdateTexts();
    Repaint(TRUE);
}

void CPreviewWnd::OnLButtonUp(UINT /*flags*/, CPoint point)
{
    if (m_nToolMode != toolFrame || !m_bDragging)
        return;
    // Cleared before FreeMouse, whose release of the capture calls OnCaptureChanged straight away.
    m_bDragging = FALSE;
    m_nSecondX = point.x;
    m_nSecondY = point.y;
    ClampCorners();
    FreeMouse();
    SelectionToFrame();
    // The result is not needed here, because the tracker is set from the settings either way.
    RefuseSmallFrame();
    FrameToTracker();
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, ID_FRAME_CHANGED, 0);
    m_nFirstX = m_nFirstY = m_nSecondX = m_nSecondY = 0;
    UpdateTexts();
    Repaint();
}

LRESULT CPreviewWnd::OnCaptureChanged(WPARAM /*wParam*/, LPARAM lParam)
{
    // Another window took the mouse in the middle of a new frame.
    if (m_bDragging && reinterpret_cast<HWND>(lParam) != m_hWnd)
        CancelDrag();
    return 0;
}

// In a class that receives double clicks, the second quick press arrives as this message instead
// of a button-down, so it has to zoom too.
void CPreviewWnd::OnLButtonDblClk(UINT /*flags*/, CPoint /*point*/)
{
    if (m_nToolMode == toolZoom)
        Zoom(+1);
    Default();
}

// Zooms out with the zoom tool; otherwise offers the paper menu, whose commands come back to this
// window and reach OnPaperSize.
void CPreviewWnd::OnRButtonDown(UINT /*flags*/, CPoint point)
{
    if (m_nToolMode == toolZoom) {
        Zoom(-1);
        return;
    }
    HMENU menu = LoadPaperMenu();
    if (!menu)
        return;
    // TrackPopupMenu expects screen coordinates.
    POINT at = point;
    ClientToScreen(&at);
    if (HMENU popup = ::GetSubMenu(menu, 0))
        ::TrackPopupMenu(popup, TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
}

void CPreviewWnd::OnRButtonDblClk(UINT /*flags*/, CPoint /*point*/)
{
    if (m_nToolMode == toolZoom)
        Zoom(-1);
    Default();
}

void CPreviewWnd::OnDestroy()
{
    CWnd::OnDestroy();
    // A window destroyed in the middle of a drag must not leave the cursor clipped. The flag goes
    // first for the same reason as in OnLButtonUp.
    if (m_bDragging) {
        m_bDragging = FALSE;
        FreeMouse();
    }
    if (m_MemDC.m_hDC && m_hOldBitmap)
        ::SelectObject(m_MemDC.m_hDC, m_hOldBitmap);
    // Null tells the destructor that the bitmap is already out of the DC.
    m_hOldBitmap = nullptr;
}

BOOL CPreviewWnd::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    // The tracker supplies move and resize cursors over the frame; elsewhere, and with the zoom
    // tool, the class cursor set by SetToolMode applies.
    if (wnd == this && m_nToolMode == toolFrame && m_Tracker.SetCursor(this, hitTest))
        return TRUE;
    return CWnd::OnSetCursor(wnd, hitTest, message);
}

// Hands the request on to the parent with its data and reports it as handled.
BOOL CPreviewWnd::OnHelpInfo(HELPINFO* info)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(info));
    return TRUE;
}

void CPreviewWnd::OnPaperSize(UINT id)
{
    // Turns the command into a paper number from 1 to 8: 1191 - 1190 = 1 and 1198 - 1190 = 8.
    SetPaperSize(static_cast<int>(id) - (ID_PAPER_FIRST - 1));
    Update(HINT_FRAME);
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, ID_FRAME_CHANGED, 0);
}
