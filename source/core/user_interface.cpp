// DAT_USERINTERFACE / MSG_ENABLEDS: the settings sheet, the start of the
// device library's scan session, the page size, and the host's notice.
#include "../ui/localized_text.h"
#include "data_source_app.h"
#include "handlers.h"
#include "scanner.h"
#include "settings_sheet.h"

namespace {

const int kSheetScanWithoutUi = 500;
const int kFirstLanguageResult = 1210;

// Hosts whose window class asks for black and white whatever was chosen.
bool WantsBlackAndWhite(HWND window)
{
    char className[64] = "";
    GetClassNameA(window, className, sizeof(className));
    return lstrcmpiA(className, "Vendix") == 0 || lstrcmpiA(className, "ServerW32Class") == 0;
}

int StartScanCode()
{
    switch (DeviceStartScan()) {
    case DEVRES_NOT_READY:
        return SCAN_NOT_READY;
    case DEVRES_PORT_BUSY:
        return SCAN_PORT_BUSY;
    case DEVRES_DEVICE_ERROR:
        return SCAN_DEVICE_ERROR;
    default:
        return SCAN_OK;
    }
}

// The page size for DAT_IMAGEINFO, from the device or else from the frame.
int FindPageSize(HWND parent)
{
    const int count = IsFeederCapable() || theApp.IsHost("PageManager") ? -1 : 1;
    g_XferCount = count;
    g_PendingXfers = static_cast<int16_t>(count);

    int width = 0, height = 0;
    if (!DeviceGetPageDimension(&theApp.m_ScanSettings, &width, &height))
        return SCAN_DEVICE_ERROR;
    const ScanSettings& s = theApp.m_ScanSettings;
    if (width == 0 || height == 0) {
        width = s.res * (s.right - s.left) / 100;
        height = s.res * (s.bottom - s.top) / 100;
    }
    SetImageSize(width, height);
    if (WantsBlackAndWhite(parent))
        theApp.m_ScanSettings.scanMode = SCANMODE_BW;
    return SCAN_OK;
}

// Everything waiting in the thread's queue is handled before the notice, so
// the host finds only the notice. A quit request stays for its own loop.
void DrainMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

TW_UINT16 UserInterfaceEnableDS(TW_MEMREF pData)
{
    auto* ui = static_cast<TW_USERINTERFACE*>(pData);
    const HWND parent = static_cast<HWND>(ui->hParent);
    theApp.m_TwainState = 5;
    ui->ModalUI = TRUE;
    theApp.m_hParent = parent;

    int result = kSheetScanWithoutUi;
    if (ui->ShowUI) {
        result = RunSettingsSheet(parent, kModelId, kSheetPresetPage);
        while (result >= kFirstLanguageResult)
            result = RunSettingsSheet(parent, kModelId, kSheetLanguagePage);
    }

    // The scan session starts even after a cancel, and MSG_DISABLEDS ends it.
    int code = StartScanCode();
    if (result >= kSheetScanWithoutUi && code == SCAN_OK)
        code = FindPageSize(parent);

    DrainMessages();

    if (result >= kSheetScanWithoutUi && code >= SCAN_OK) {
        PostMessageA(parent, WM_KEYUP, 0, 0);
        theApp.m_TwainState = 6;
        return TWRC_SUCCESS;
    }
    if (result >= kSheetScanWithoutUi) {
        char message[512];
        GetScanErrorCode(code, message, sizeof(message));
        AfxMessageBox(message, MB_ICONEXCLAMATION);
    }
    PostMessageA(parent, WM_CHAR, 0, 0);
    return TWRC_SUCCESS;
}
