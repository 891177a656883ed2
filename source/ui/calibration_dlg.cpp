/*
 * Puts the dialog's texts into the current language and turns its actions into device calls.
 * OnCalibrate, OnClean and OnOK share one course: WaitForPaper must succeed before the device is
 * called, and EndDialog(IDOK) follows whether it did or not. CalibrateAndReport serves both
 * calibrating actions.
 */
#include "calibration_dlg.h"

#include "../core/data_source_app.h"
#include "../core/device_library.h"
#include "calibration_res.h"
#include "localized_text.h"

BEGIN_MESSAGE_MAP(CCalibrationDlg, CDialog)
    ON_BN_CLICKED(IDC_CLEAN, OnClean)
    ON_BN_CLICKED(IDC_CALIBRATE, OnCalibrate)
END_MESSAGE_MAP()

CCalibrationDlg::CCalibrationDlg(CWnd* parent, UINT templateId) : CDialog(templateId, parent) {}

BOOL CCalibrationDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const int language = GetCurrentLanguage();
    // Text tables start at index 0 and languages at kFirstLanguage, so the first language takes
    // entry 0.
    auto text = [language](const LocalizedText& table) { return table.text[language - kFirstLanguage]; };
    SetWindowText(text(TextCalibrationPage));
    SetDlgItemText(IDCANCEL, text(TextCancel));
    SetDlgItemText(IDC_CALIBRATION_INTRO, text(TextCalibrationIntro));
    SetDlgItemText(IDC_CALIBRATE_TEXT, text(TextInsertCalibrationPaper));
    SetDlgItemText(IDC_CLEAN_TEXT, text(TextInsertCleanPaper));
    // The languages without their own button texts hold the template's.
    SetDlgItemText(IDC_CALIBRATE, text(TextCalibrateButton));
    SetDlgItemText(IDC_CLEAN, text(TextCleanButton));
    return TRUE;
}

BOOL CCalibrationDlg::WaitForPaper(const LocalizedText& prompt)
{
    // Without a device library the sensor is never asked: only Cancel ends
    // the prompts. A sensor that cannot be read (3) counts as paper.
    while (!theApp.m_hDeviceLib || DeviceIsPaperOn() == 0) {
        // OK does not count as paper by itself; it only leads to another reading of the sensor.
        if (MessageBox(GetText(prompt), "", MB_OKCANCEL) == IDCANCEL)
            return FALSE;
    }
    return TRUE;
}

void CCalibrationDlg::CalibrateAndReport()
{
    CString caption;
    GetWindowText(caption);
    if (DeviceCalibrateScanner(theApp.m_ScanSettings.paperSource))
        MessageBox(GetText(TextCalibrationDone), caption, MB_OK | MB_ICONINFORMATION);
    else
        MessageBox(GetText(TextCalibrationFailed), caption, MB_OK | MB_ICONSTOP);
}

void CCalibrationDlg::OnCalibrate()
{
    if (WaitForPaper(TextInsertCalibrationPaper)) {
        // The wait cursor begins after the prompts and ends with this block, before the dialog
        // closes.
        CWaitCursor wait;
        CalibrateAndReport();
    }
    EndDialog(IDOK);
}

void CCalibrationDlg::OnOK()
{
    CWaitCursor wait;
    if (WaitForPaper(TextInsertItem))
        CalibrateAndReport();
    EndDialog(IDOK);
}

void CCalibrationDlg::OnClean()
{
    if (WaitForPaper(TextInsertCleanPaper))
        DeviceClean();
    EndDialog(IDOK);
}
