// DAT_IMAGENATIVEXFER and DAT_IMAGEFILEXFER: the whole page through the page
// scanner into a BMP file, handed over as a packed DIB in global memory or
// left as the file.
#include "data_source_app.h"
#include "file_xfer_name.h"
#include "handlers.h"
#include "scanner.h"
#include "transfer_helpers.h"

namespace {

const char kNativeTempFile[] = "twain$74.bmp";

// The file from behind its file header into a new movable block: the packed
// DIB. TWCC_SUCCESS, or why it failed.
TW_UINT16 LoadPackedDib(const char* path, HGLOBAL* dib)
{
    // Share mode 0 makes the open fail while another handle to the file exists; ScanPageToFile has
    // closed its own by the time it returns.
    HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return TWCC_OPERATIONERROR;
    TW_UINT16 cc = TWCC_OPERATIONERROR;
    LARGE_INTEGER size;
    LARGE_INTEGER offset;
    offset.QuadPart = sizeof(BITMAPFILEHEADER);
    // The file must be longer than both headers, 14 + 40 = 54 bytes, and the upper bound keeps the
    // length within a DWORD. A 1,054-byte file gives a 1,040-byte block.
    if (GetFileSizeEx(file, &size) && size.QuadPart > offset.QuadPart + static_cast<LONGLONG>(sizeof(BITMAPINFOHEADER)) &&
        size.QuadPart <= 0x7fffffff && SetFilePointerEx(file, offset, nullptr, FILE_BEGIN)) {
        const DWORD length = static_cast<DWORD>(size.QuadPart - offset.QuadPart);
        HGLOBAL h = GlobalAlloc(GHND, length);
        void* p = h ? GlobalLock(h) : nullptr;
        DWORD read = 0;
        if (!p) {
            cc = TWCC_LOWMEMORY;
        } else if (ReadFile(file, p, length, &read, nullptr) && read == length) {
            // A short read keeps the TWCC_OPERATIONERROR set at the start, so a partly filled
            // block is freed below and never reaches the caller.
            cc = TWCC_SUCCESS;
        }
        if (p)
            GlobalUnlock(h);
        if (cc == TWCC_SUCCESS)
            *dib = h;
        else if (h)
            GlobalFree(h);
    }
    CloseHandle(file);
    return cc;
}

TW_UINT16 NativeTransfer(TW_MEMREF pData)
{
    char path[MAX_PATH];
    BuildScanFolderPath(path, kNativeTempFile);
    const int code = ScanPageToFile(theApp.m_hParent, path, &theApp.m_ScanSettings, g_Indicators != 0);
    // Set before the outcome is looked at, so a cancelled or failed scan also leaves the source in
    // state 7.
    theApp.m_TwainState = 7;
    // The abort code is 4, below SCAN_OK (10), so it has to be tested before the general failure
    // check.
    if (code == SCAN_USER_ABORT)
        return TWRC_CANCEL;
    if (code < SCAN_OK)
        return theApp.Fail(TWCC_OPERATIONERROR);

    HGLOBAL dib = nullptr;
    const TW_UINT16 cc = LoadPackedDib(path, &dib);
    // The block holds its own copy by now, so the file goes whether or not loading worked.
    DeleteFileA(path);
    if (cc != TWCC_SUCCESS)
        return theApp.Fail(cc);
    *static_cast<TW_HANDLE*>(pData) = dib;
    return TWRC_XFERDONE;
}

}  // namespace

TW_UINT16 ImageNativeXferGet(TW_MEMREF pData)
{
    const TW_UINT16 rc = NativeTransfer(pData);
    // Posted after every outcome, including cancel and failure.
    PostTransferNotice();
    return rc;
}

TW_UINT16 ImageFileXferGet(TW_MEMREF)
{
    char path[MAX_PATH];
    // Without a usable path no sheet is drawn in, yet the state still moves to 7.
    if (!BuildFileXferPath(path, g_FileXferName)) {
        theApp.m_TwainState = 7;
        return theApp.Fail(TWCC_OPERATIONERROR);
    }
    const int code = ScanPageToFile(theApp.m_hParent, path, &theApp.m_ScanSettings, g_Indicators != 0);
    theApp.m_TwainState = 7;
    if (code == SCAN_USER_ABORT)
        return TWRC_CANCEL;
    if (code < SCAN_OK)
        return theApp.Fail(TWCC_OPERATIONERROR);
    return TWRC_XFERDONE;
}
