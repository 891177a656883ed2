#include "scanner.h"

#include <cstdlib>

#include "../ui/localized_text.h"
#include "../ui/scan_progress_dlg.h"
#include "../ui/scan_progress_res.h"
#include "bmp_file.h"
#include "data_source_app.h"
#include "transfer_helpers.h"

namespace {

// The messages of the codes 0 to 9; 2 is never produced and reads as 0.
const LocalizedText* const kScanErrorTexts[] = {
    &TextAbortNoScanner, &TextAbortNoScanner, &TextAbortNoScanner, &TextAbortBadFeed, &TextAbortByUser,
    &TextAbortNoPaper,   &TextAbortPaperJam,  &TextAbortDisk,      &TextAbortPortBusy, &TextAbortNoMemory,
};

// Bits per pixel of a page file; 0 for a scan mode the page scanner cannot
// write.
int PageBits(int scanMode)
{
    switch (scanMode) {
    case SCANMODE_GRAY:
    case SCANMODE_GRAY8:
        return 8;
    case SCANMODE_BW:
    case SCANMODE_HALFTONE:
        return 1;
    case SCANMODE_COLOR:
        return 24;
    default:
        return 0;
    }
}

// Strips of the page: with the progress dialog about a thirtieth of the page
// (60,000 to 2,000,000 bytes), else the whole page; never a strip that is a
// divisor of the page, and as many rows as one block call can ask for.
void PlanStrips(int32_t bpr, int32_t height, BOOL showProgress, int64_t* bufferSize, int32_t* rowsPerStrip)
{
    const int64_t page = static_cast<int64_t>(bpr) * height;
    int64_t size = page;
    if (showProgress) {
        size = page / 30;
        size = size < 60000 ? 60000 : size > 2000000 ? 2000000 : size;
    }
    int64_t rows = size / bpr;
    if (rows > 1 && height % rows == 0)
        --rows;
    rows = rows < 1 ? 1 : rows > 32767 ? 32767 : rows;
    if (size < rows * bpr)
        size = rows * bpr;
    *bufferSize = size;
    *rowsPerStrip = static_cast<int32_t>(rows);
}

class CPageWindow {
public:
    // Disables window and shows the page's progress dialog.
    CPageWindow(HWND window, const ScanSettings* settings, BOOL showProgress, int32_t width, int32_t height,
                int32_t rowsPerStrip)
        : m_hWindow(window), m_pDialog(nullptr)
    {
        if (m_hWindow)
            EnableWindow(m_hWindow, FALSE);
        m_pDialog = new CScanProgressDlg(CWnd::FromHandle(window), IDD_SCAN_PROGRESS, settings->scanMode,
                                         showProgress ? 1 : 0, width, height, rowsPerStrip);
        if (!m_pDialog->GetSafeHwnd()) {
            delete m_pDialog;
            m_pDialog = nullptr;
        }
    }
    ~CPageWindow()
    {
        if (m_hWindow)
            EnableWindow(m_hWindow, TRUE);
        if (m_pDialog)
            m_pDialog->DestroyWindow();
    }
    CPageWindow(const CPageWindow&) = delete;
    CPageWindow& operator=(const CPageWindow&) = delete;

    bool HasDialog() const { return m_pDialog != nullptr; }
    // FALSE once the user has cancelled.
    BOOL Update(int64_t percent, int rows, const void* strip)
    {
        return m_pDialog->Update(static_cast<int>(percent), rows, strip);
    }

private:
    HWND m_hWindow;
    CScanProgressDlg* m_pDialog;
};

// Writes the strips into the page file from its end toward the header, each
// block as delivered (its first row is the last one scanned).
int ReadStrips(HANDLE file, CPageWindow& page, const ScanSettings* settings, unsigned char* buffer, int32_t bpr,
               int32_t width, int32_t height, int32_t rowsPerStrip, int64_t fileLength, int32_t* rowsDone)
{
    int32_t done = 0;
    int code = SCAN_OK;
    while (done < height) {
        const int32_t rows = rowsPerStrip < height - done ? rowsPerStrip : height - done;
        const short r = DeviceGetImageBlock(buffer, static_cast<short>(rows), settings, width, height);
        if (r == DEVRES_SHEET_END) {
            page.Update(100, 0, buffer);
            break;
        }
        // More rows than asked for would not fit in the buffer: the device
        // is not telling the truth.
        if (r <= 0 || r > rows) {
            code = r <= 0 ? SetErroecode(r) : SCAN_DEVICE_ERROR;
            break;
        }
        const DWORD bytes = static_cast<DWORD>(r) * static_cast<DWORD>(bpr);
        LARGE_INTEGER offset;
        offset.QuadPart = fileLength - static_cast<int64_t>(done + r) * bpr;
        DWORD written = 0;
        if (!SetFilePointerEx(file, offset, nullptr, FILE_BEGIN) ||
            !WriteFile(file, buffer, bytes, &written, nullptr) || written != bytes) {
            code = SCAN_DISK_ERROR;
            break;
        }
        done += r;
        if (r < rows) {
            page.Update(100, r, buffer);
            break;
        }
        if (!page.Update(static_cast<int64_t>(done) * 100 / height, r, buffer)) {
            code = SCAN_USER_ABORT;
            break;
        }
    }
    *rowsDone = done;
    return code;
}

}  // namespace

BOOL GetScanErrorCode(int code, char* buffer, size_t bufferSize)
{
    if (code >= SCAN_OK)
        return FALSE;
    const char* text = code < 0 ? "coding error GetScanErrorCode()" : GetText(*kScanErrorTexts[code]);
    CopyText(buffer, bufferSize, text);
    return TRUE;
}

int SetErroecode(int /*blockResult*/)
{
    return SCAN_DEVICE_ERROR;
}

int ScanPageToFile(HWND window, const char* path, const ScanSettings* settings, BOOL showProgress)
{
    const int bits = PageBits(settings->scanMode);
    if (bits == 0)
        return SCAN_NOT_READY;

    if (!CalibrateWhileNeeded() || !WaitForPaper()) {
        theApp.SetConditionCode(TWCC_OPERATIONERROR);
        return SCAN_NOT_READY;
    }
    if (!theApp.m_hDeviceLib)
        return SCAN_NOT_READY;

    // From here on every way out ends the page. A file at path is replaced
    // only once the page has started and has a size that can be written.
    int width = 0, height = 0;
    const int started = DeviceStartScanPage(settings, &width, &height);
    int code = SCAN_OK;
    if (started == DEVRES_NOT_READY || started == DEVRES_PORT_BUSY)
        code = SCAN_NOT_READY;
    else if (started == DEVRES_NO_MEMORY)
        code = SCAN_NO_MEMORY;
    // Any other failure is the device's, after it may have drawn the sheet in.
    const bool deviceFailed = code == SCAN_OK && started < 0;
    if (deviceFailed)
        code = SCAN_DEVICE_ERROR;
    if (code == SCAN_OK && (width == 0 || height == 0)) {
        width = settings->res * (settings->right - settings->left) / 100;
        height = settings->res * (settings->bottom - settings->top) / 100;
    }
    if (code == SCAN_OK && (width <= 0 || height <= 0))
        code = SCAN_DEVICE_ERROR;
    if (code == SCAN_OK) {
        const int created = CreateBmpFile(path, bits, settings->res, width, height);
        code = created < 0 ? SCAN_NO_MEMORY : created == 0 ? SCAN_DISK_ERROR : SCAN_OK;
    }
    if (code != SCAN_OK) {
        if (deviceFailed)
            DeviceFeedPage();
        DeviceEndScanPage();
        return code;
    }

    const int32_t bpr = BytesPerRow(bits, width);
    const int64_t fileLength = BmpFileSize(bits, width, height);
    int64_t bufferSize = 0;
    int32_t rowsPerStrip = 0;
    PlanStrips(bpr, height, showProgress, &bufferSize, &rowsPerStrip);

    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    auto* buffer = file != INVALID_HANDLE_VALUE ? static_cast<unsigned char*>(calloc(static_cast<size_t>(bufferSize), 1))
                                                : nullptr;
    if (!buffer) {
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        DeleteFileA(path);
        DeviceEndScanPage();
        return file == INVALID_HANDLE_VALUE ? SCAN_DISK_ERROR : SCAN_NO_MEMORY;
    }

    int32_t rowsDone = 0;
    {
        CPageWindow page(window, settings, showProgress, width, height, rowsPerStrip);
        if (page.HasDialog())
            code = ReadStrips(file, page, settings, buffer, bpr, width, height, rowsPerStrip, fileLength, &rowsDone);
        else
            code = SCAN_NO_MEMORY;
        CloseHandle(file);

        if (code == SCAN_OK && rowsDone < 20)
            code = SCAN_BAD_FEED;
        // The sheet leaves the scanner whatever happened to it.
        if (DeviceFeedPage() == 0 && code == SCAN_OK)
            code = SCAN_PAPER_JAM;
        if (code == SCAN_OK && rowsDone < height &&
            !TruncateBmpFile(path, rowsDone, buffer, static_cast<uint32_t>(bufferSize)))
            code = SCAN_DISK_ERROR;
        free(buffer);
    }
    if (code < SCAN_OK)
        DeleteFileA(path);
    DeviceEndScanPage();
    return code;
}
