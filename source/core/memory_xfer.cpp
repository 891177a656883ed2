// DAT_IMAGEMEMXFER: the page strip by strip into the host's buffers, one
// strip per call, top-down and in red, green, blue order.
#include "memory_xfer.h"

#include <cstring>

#include "../ui/scan_progress_dlg.h"
#include "../ui/scan_progress_res.h"
#include "data_source_app.h"
#include "handlers.h"
#include "image_buffer.h"
#include "scanner.h"
#include "transfer_helpers.h"

namespace {

// The page in transfer, kept from one call to the next.
int32_t g_FirstStrip = 1;
int32_t g_PageManagerToggle = 1;
CScanProgressDlg* g_XferProgressDlg = nullptr;
HWND g_XferDisabledWindow = nullptr;
int32_t g_RowsDone = 0;
int32_t g_XferWidth = 0;
int32_t g_XferHeight = 0;
int32_t g_XferBytesPerRow = 0;
int32_t g_PageActive = 0;
int32_t g_StartPageResult = 0;
int32_t g_RowsPerStrip = 0;

const int32_t kMaxBlockRows = 32767;

// The host's buffer, locked for the call when it is a handle.
class CHostBuffer {
public:
    explicit CHostBuffer(const TW_MEMORY& memory) : m_hMem(nullptr), m_pData(nullptr), m_nLength(memory.Length)
    {
        if (memory.Flags & TWMF_HANDLE) {
            m_hMem = static_cast<HGLOBAL>(memory.TheMem);
            // A handle smaller than the length the host claims is no buffer.
            if (m_hMem && GlobalSize(m_hMem) >= m_nLength)
                m_pData = static_cast<unsigned char*>(GlobalLock(m_hMem));
        } else {
            m_pData = static_cast<unsigned char*>(memory.TheMem);
        }
    }
    ~CHostBuffer()
    {
        if (m_hMem && m_pData)
            GlobalUnlock(m_hMem);
    }
    CHostBuffer(const CHostBuffer&) = delete;
    CHostBuffer& operator=(const CHostBuffer&) = delete;

    unsigned char* Data() const { return m_pData; }
    // Whole rows of bpr bytes that fit.
    int32_t Rows(int32_t bpr) const { return bpr > 0 ? static_cast<int32_t>(m_nLength / static_cast<TW_UINT32>(bpr)) : 0; }

private:
    HGLOBAL m_hMem;
    unsigned char* m_pData;
    TW_UINT32 m_nLength;
};

int32_t FrameWidth(const ScanSettings& s)
{
    return s.res * (s.right - s.left) / 100;
}

int32_t FrameHeight(const ScanSettings& s)
{
    return s.res * (s.bottom - s.top) / 100;
}

// The row length a new page will have, as far as it is known before the
// page starts: the size found at MSG_ENABLEDS, else the frame's.
int32_t ExpectedBytesPerRow()
{
    const ScanSettings& s = theApp.m_ScanSettings;
    const int32_t width = g_ImageWidth > 0 ? g_ImageWidth : FrameWidth(s);
    return BytesPerRow(BitsForScanMode(s.scanMode), width);
}

void EndPage()
{
    g_RowsDone = 0;
    g_FirstStrip = 1;
    g_PageActive = 0;
    if (theApp.m_hDeviceLib) {
        DeviceFeedPage();
        DeviceEndScanPage();
    }
    if (g_XferDisabledWindow)
        EnableWindow(g_XferDisabledWindow, TRUE);
    g_XferDisabledWindow = nullptr;
    if (g_XferProgressDlg)
        g_XferProgressDlg->DestroyWindow();
    g_XferProgressDlg = nullptr;
}

TW_UINT16 ErrorEndOfPage(TW_UINT16 conditionCode)
{
    EndPage();
    return theApp.Fail(conditionCode);
}

// The first strip of a page: paper, page start, size and strip plan.
void StartPage(const CHostBuffer& buffer)
{
    g_XferWidth = 0;
    g_XferHeight = 0;
    g_StartPageResult = theApp.m_hDeviceLib
                            ? DeviceStartScanPage(&theApp.m_ScanSettings, &g_XferWidth, &g_XferHeight)
                            : 0;
    g_PageActive = 1;
    const ScanSettings& s = theApp.m_ScanSettings;
    if (g_XferWidth == 0 || g_XferHeight == 0) {
        g_XferWidth = FrameWidth(s);
        g_XferHeight = FrameHeight(s);
    }
    g_XferBytesPerRow = BytesPerRow(BitsForScanMode(s.scanMode), g_XferWidth);
    int32_t rows = buffer.Rows(g_XferBytesPerRow);
    if (rows > 1 && g_XferHeight % rows == 0)
        --rows;
    g_RowsPerStrip = rows < 1 ? 1 : rows > kMaxBlockRows ? kMaxBlockRows : rows;

    g_XferDisabledWindow = theApp.m_hParent;
    if (g_XferDisabledWindow)
        EnableWindow(g_XferDisabledWindow, FALSE);
    g_XferProgressDlg = new CScanProgressDlg(nullptr, IDD_SCAN_PROGRESS, s.scanMode, g_Indicators != 0 ? 1 : 0,
                                             g_XferWidth, g_XferHeight, g_RowsPerStrip);
    if (!g_XferProgressDlg->GetSafeHwnd()) {
        delete g_XferProgressDlg;
        g_XferProgressDlg = nullptr;
    }
    g_FirstStrip = 0;
}

}  // namespace

void EndMemoryXferPage()
{
    if (!g_FirstStrip)
        EndPage();
}

TW_UINT16 ImageMemXferGet(TW_MEMREF pData)
{
    auto* xfer = static_cast<TW_IMAGEMEMXFER*>(pData);
    CHostBuffer buffer(xfer->Memory);
    const int32_t bpr = g_FirstStrip ? ExpectedBytesPerRow() : g_XferBytesPerRow;
    if (!buffer.Data() || buffer.Rows(bpr) < 1)
        return theApp.Fail(TWCC_BADVALUE);

    const bool photoEditor = theApp.IsHost("Microsoft Photo Editor");
    if (g_FirstStrip) {
        // Every second page is refused for this host.
        if (theApp.IsHost("PageManager")) {
            if (g_PageManagerToggle == 1) {
                g_PageManagerToggle = 0;
            } else {
                g_PageManagerToggle = 1;
                SetPendingXfers(0);
                PostTransferNotice();
                return TWRC_CANCEL;
            }
        }
        // Calibrating in the middle of a page would move the sheet under
        // it, so only a new page asks.
        if (!CalibrateWhileNeeded() || !WaitForPaper())
            return theApp.Fail(TWCC_OPERATIONERROR);
        StartPage(buffer);
    }
    if (g_StartPageResult <= 0 || !g_PageActive || !g_XferProgressDlg || g_XferWidth <= 0 || g_XferHeight <= 0)
        return ErrorEndOfPage(TWCC_OPERATIONERROR);
    // The device may make the rows longer than the host expected.
    if (buffer.Rows(g_XferBytesPerRow) < 1)
        return ErrorEndOfPage(TWCC_BADVALUE);

    int32_t rows = g_RowsPerStrip;
    if (g_XferHeight - g_RowsDone < rows)
        rows = g_XferHeight - g_RowsDone;
    if (buffer.Rows(g_XferBytesPerRow) < rows)
        rows = buffer.Rows(g_XferBytesPerRow);
    unsigned char* data = buffer.Data();
    const size_t rowBytes = static_cast<size_t>(g_XferBytesPerRow);
    int32_t r = DeviceGetImageBlock(data, static_cast<short>(rows), &theApp.m_ScanSettings, g_XferWidth,
                                    g_XferHeight);
    if (r == DEVRES_SHEET_END) {
        memset(data, 0, rowBytes);
        r = 1;
    }
    if (r <= 0 || r > rows)
        return ErrorEndOfPage(TWCC_OPERATIONERROR);

    // This host is given full strips, blank after the sheet's end.
    int32_t reported = r;
    if (photoEditor) {
        memset(data + static_cast<size_t>(r) * rowBytes, 0, static_cast<size_t>(rows - r) * rowBytes);
        reported = rows;
    }
    g_RowsDone += reported;
    const BOOL goOn =
        g_XferProgressDlg->Update(static_cast<int>(static_cast<int64_t>(g_RowsDone) * 100 / g_XferHeight), r, data);

    xfer->Compression = TWCP_NONE;
    xfer->BytesPerRow = static_cast<TW_UINT32>(g_XferBytesPerRow);
    xfer->Columns = static_cast<TW_UINT32>(g_XferWidth);
    xfer->Rows = static_cast<TW_UINT32>(reported);
    xfer->XOffset = 0;
    xfer->YOffset = static_cast<TW_UINT32>(g_RowsDone - reported);
    xfer->BytesWritten = static_cast<TW_UINT32>(reported) * static_cast<TW_UINT32>(g_XferBytesPerRow);

    FlipRows(data, r, g_XferBytesPerRow);
    if (theApp.m_ScanSettings.scanMode == SCANMODE_COLOR)
        SwapRedBlue(data, r, g_XferBytesPerRow);

    if (!goOn) {
        EndPage();
        SetPendingXfers(0);
        PostTransferNotice();
        return TWRC_CANCEL;
    }
    if (reported == rows && g_RowsDone < g_XferHeight)
        return TWRC_SUCCESS;
    EndPage();
    PostTransferNotice();
    return TWRC_XFERDONE;
}
