// The modal dialog from which the user calibrates the scanner with the
// calibration sheet or cleans its rollers with the cleaning sheet. Each
// action waits, prompting, until the paper sensor reports a sheet, then
// calls the device library and closes the dialog.
#pragma once

#include "../../framework/afxwin.h"

struct LocalizedText;

class CCalibrationDlg : public CDialog {
public:
    // Run with DoModal: IDCANCEL only when the user cancels the dialog
    // itself; IDOK after Calibrate, Clean or Enter, whether or not the
    // action ran.
    CCalibrationDlg(CWnd* parent, UINT templateId);

protected:
    BOOL OnInitDialog() override;
    // Enter: calibrate, prompting for the item to be scanned.
    void OnOK() override;
    afx_msg void OnClean();
    afx_msg void OnCalibrate();

    DECLARE_MESSAGE_MAP()

private:
    // Prompts until a sheet is sensed (TRUE) or the user cancels (FALSE).
    BOOL WaitForPaper(const LocalizedText& prompt);
    // Calibrates and reports the outcome under the dialog's caption.
    void CalibrateAndReport();
};
