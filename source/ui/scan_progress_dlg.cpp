#include "scan_progress_dlg.h"

#include <cstring>

#include "../core/data_source_app.h"
#include "../core/image_buffer.h"
#include "localized_text.h"
#include "scan_progress_res.h"

namespace {

// This module has no manifest, so Windows draws its controls in the classic
// style. Wine themes them all the same, and its themed bar takes some twenty
// times as long to repaint, which it does at every strip: the bar is asked
// for the classic look that Windows gives it.
void DrawBarClassic(HWND bar)
{
    typedef HRESULT(WINAPI * SetWindowThemeProc)(HWND, LPCWSTR, LPCWSTR);
    HMODULE uxtheme = LoadLibraryA("uxtheme.dll");
    auto setTheme =
        uxtheme ? reinterpret_cast<SetWindowThemeProc>(GetProcAddress(uxtheme, "SetWindowTheme")) : nullptr;
    if (setTheme && bar)
        setTheme(bar, L" ", L" ");
}

}  // namespace

BEGIN_MESSAGE_MAP(CScanProgressDlg, CDialog)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CScanProgressDlg::CScanProgressDlg(CWnd* parent, UINT templateId, int16_t scanMode, int16_t preview,
                                   int imageWidth, int imageHeight, int /*rowsPerStrip*/)
    : CDialog(templateId, parent),
      m_nScanMode(scanMode),
      m_nPreview(preview),
      m_nImageWidth(imageWidth),
      m_nImageHeight(imageHeight),
      m_nRowsReceived(0),
      m_nPreviewWidth(0),
      m_nPreviewHeight(0),
      m_nRowsFilled(0),
      m_bCancelled(FALSE),
      m_hPreview(nullptr),
      m_pPreview(nullptr),
      m_pScratchRow(nullptr),
      m_PreviewHeader(),
      m_nPreviewStride(0)
{
    Create(templateId, parent);
}

CScanProgressDlg::~CScanProgressDlg()
{
    FreePreview();
}

void CScanProgressDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROGRESS_BAR, m_Progress);
}

BOOL CScanProgressDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(kModelId);
    SetDlgItemText(IDCANCEL, GetText(TextCancel));

    if (m_nScanMode == 4)
        MakeColorCubePalette(m_Palette);
    else
        MakeGrayPalette(m_Palette);

    if (m_nPreview == 1)
        SetUpPreview();

    m_Progress.SetRange(0, 100);
    DrawBarClassic(m_Progress.GetSafeHwnd());

    if (m_nPreview > 0) {
        GetDlgItem(IDC_PROGRESS_PREVIEW)->ShowWindow(SW_SHOW);
        CenterWindow();
        ShowWindow(SW_SHOW);
        UpdateWindow();
        return TRUE;
    }
    // Hidden, the dialog must not take the keyboard from the host either.
    ShowWindow(SW_HIDE);
    return FALSE;
}

void CScanProgressDlg::SetUpPreview()
{
    CRect area;
    GetDlgItem(IDC_PROGRESS_PREVIEW)->GetClientRect(&area);
    int w = area.Width() - 8;
    int h = area.Height() - 8;
    // Without an image size there is nothing to scale: no preview.
    if (m_nImageWidth <= 0 || m_nImageHeight <= 0 || w <= 0 || h <= 0)
        return;
    if (h > m_nImageHeight && w > m_nImageWidth)
        w = h = m_nImageHeight;
    if (static_cast<int64_t>(m_nImageWidth) * h > static_cast<int64_t>(m_nImageHeight) * w)
        h = static_cast<int>(static_cast<int64_t>(m_nImageHeight) * w / m_nImageWidth);
    else
        w = static_cast<int>(static_cast<int64_t>(m_nImageWidth) * h / m_nImageHeight);
    w = w / 4 * 4;
    if (w <= 0 || h <= 0)
        return;

    const int stride = BytesPerRow(24, w);
    m_hPreview = GlobalAlloc(GHND, static_cast<SIZE_T>(stride) * static_cast<SIZE_T>(h + 2));
    m_pPreview = m_hPreview ? static_cast<unsigned char*>(GlobalLock(m_hPreview)) : nullptr;
    if (!m_pPreview) {
        // No memory for the picture: the dialog goes on without it.
        FreePreview();
        return;
    }
    m_nPreviewWidth = w;
    m_nPreviewHeight = h;
    m_nPreviewStride = stride;
    m_pScratchRow = m_pPreview + static_cast<size_t>(stride) * static_cast<size_t>(h + 1);

    m_PreviewHeader.biSize = sizeof(BITMAPINFOHEADER);
    m_PreviewHeader.biWidth = w;
    m_PreviewHeader.biHeight = -h;  // top-down
    m_PreviewHeader.biPlanes = 1;
    m_PreviewHeader.biBitCount = 24;
    m_PreviewHeader.biCompression = BI_RGB;
    m_PreviewHeader.biSizeImage = 0;
    m_PreviewHeader.biXPelsPerMeter = 100;
    m_PreviewHeader.biYPelsPerMeter = 100;
    m_PreviewHeader.biClrUsed = 0;
    m_PreviewHeader.biClrImportant = 0;
}

BOOL CScanProgressDlg::Update(int percent, int rows, const void* strip)
{
    AfxPumpPendingMessages();
    if (m_bCancelled)
        return FALSE;

    m_Progress.SetPos(percent);
    ::SetDlgItemInt(m_hWnd, IDC_PROGRESS_PERCENT, static_cast<UINT>(percent), FALSE);

    if (m_nPreview == 1 && rows > 0 && strip && m_pPreview)
        AddRows(rows, static_cast<const unsigned char*>(strip));
    return TRUE;
}

void CScanProgressDlg::AddRows(int rows, const unsigned char* strip)
{
    m_nRowsReceived += rows;
    int64_t target = static_cast<int64_t>(m_nPreviewHeight) * m_nRowsReceived / m_nImageHeight;
    // A device that sends more rows than the page has must not run the
    // picture past its end.
    if (target > m_nPreviewHeight)
        target = m_nPreviewHeight;
    const int n = static_cast<int>(target) - m_nRowsFilled;
    if (n <= 0)
        return;

    unsigned char* first = m_pPreview + static_cast<size_t>(m_nRowsFilled) * static_cast<size_t>(m_nPreviewStride);
    if (m_nScanMode == 4)
        ShrinkRgb24ToRgb24(m_nPreviewWidth, n, first, m_nImageWidth, rows, strip);
    else if (m_nScanMode == 1 || m_nScanMode == 64)
        ShrinkGray8ToRgb24(m_nPreviewWidth, n, first, m_nImageWidth, rows, strip);
    else
        ShrinkBw1ToRgb24(m_nPreviewWidth, n, first, m_nImageWidth, rows, strip);

    // The strip came last row first: turn the new rows into page order.
    const size_t stride = static_cast<size_t>(m_nPreviewStride);
    for (int i = 0; i < n / 2; ++i) {
        unsigned char* a = first + static_cast<size_t>(i) * stride;
        unsigned char* b = first + static_cast<size_t>(n - 1 - i) * stride;
        memcpy(m_pScratchRow, a, stride);
        memcpy(a, b, stride);
        memcpy(b, m_pScratchRow, stride);
    }
    m_nRowsFilled += n;

    CClientDC dc(this);
    SendMessage(WM_PAINT, reinterpret_cast<WPARAM>(dc.GetSafeHdc()));
}

void CScanProgressDlg::OnPaint()
{
    CPaintDC paint(this);
    if (m_nPreview != 1)
        return;
    CWnd* area = GetDlgItem(IDC_PROGRESS_PREVIEW);
    CClientDC dc(area);
    CRect r;
    area->GetClientRect(&r);

    // A raised edge inside the black frame.
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    CPen grey(PS_SOLID, 1, RGB(128, 128, 128));
    CGdiObject* oldPen = dc.SelectObject(&white);
    dc.MoveTo(r.left + 1, r.bottom - 2);
    dc.LineTo(r.left + 1, r.top + 1);
    dc.LineTo(r.right - 1, r.top + 1);
    dc.SelectObject(&grey);
    dc.MoveTo(r.right, r.top + 1);
    dc.LineTo(r.right, r.bottom);
    dc.LineTo(r.left + 1, r.bottom);
    dc.SelectObject(oldPen);

    if (m_nRowsFilled <= 0 || !m_pPreview)
        return;
    // The rows filled so far, page order, the newest lowest, 4 pixels above
    // the bottom of the area.
    CPalette* oldPalette = m_Palette.GetSafeHandle() ? dc.SelectPalette(&m_Palette, FALSE) : nullptr;
    dc.RealizePalette();
    BITMAPINFOHEADER header = m_PreviewHeader;
    header.biHeight = -m_nRowsFilled;
    dc.StretchDIBits((r.Width() - m_nPreviewWidth) / 2, r.Height() - m_nRowsFilled - 4, m_nPreviewWidth,
                     m_nRowsFilled, 0, 0, m_nPreviewWidth, m_nRowsFilled, m_pPreview,
                     reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, SRCCOPY);
    if (oldPalette)
        dc.SelectPalette(oldPalette, FALSE);
}

void CScanProgressDlg::OnOK()
{
    m_bCancelled = TRUE;
}

void CScanProgressDlg::OnCancel()
{
    m_bCancelled = TRUE;
}

void CScanProgressDlg::FreePreview()
{
    if (m_hPreview) {
        if (m_pPreview)
            GlobalUnlock(m_hPreview);
        GlobalFree(m_hPreview);
    }
    m_hPreview = nullptr;
    m_pPreview = nullptr;
    m_pScratchRow = nullptr;
}

void CScanProgressDlg::PostNcDestroy()
{
    FreePreview();
    delete this;
}
