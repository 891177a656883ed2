/*
 * Repeats a dialog or prompt until the device stops asking for it or the user cancels, and posts a
 * key message to the host window.
 */
#include "transfer_helpers.h"

#include "../ui/calibration_dlg.h"
#include "../ui/calibration_res.h"
#include "../ui/localized_text.h"
#include "data_source_app.h"

bool CalibrateWhileNeeded()
{
    while (theApp.m_hDeviceLib && DeviceIsCalibrationNeeded()) {
        CCalibrationDlg dlg(nullptr, IDD_CALIBRATION);
        if (dlg.DoModal() == IDCANCEL)
            return false;
    }
    return true;
}

bool WaitForPaper()
{
    // The library test comes first, so the sensor is not queried without a library.
    while (!theApp.m_hDeviceLib || DeviceIsPaperOn() == 0) {
        if (MessageBoxA(nullptr, GetText(TextInsertItem), "", MB_OKCANCEL) == IDCANCEL)
            return false;
    }
    return true;
}

void PostTransferNotice()
{
    if (!theApp.IsHost("TwainTest"))
        PostMessageA(theApp.m_hParent, WM_KEYDOWN, 0x30, 2);
}
