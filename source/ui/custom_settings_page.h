// The custom settings page: the user edits the scan settings directly
// (mode, resolution, scan size, filter, inversion, tones), frames the last
// preview image between two rulers, scans a new preview, calibrates, and
// starts the scan. Most controls write into theApp's settings as they
// change; the page reloads its controls whenever it becomes active and
// writes them back whenever it stops being active.
#pragma once

#include "preview_wnd.h"
#include "ruler_ctrl.h"
#include "sheet_page.h"

class CCustomSettingsPage : public CSheetPage {
public:
    explicit CCustomSettingsPage(UINT templateId);

    // Settings to controls, and back; the sheet saves through the second
    // when it is confirmed with this page active.
    void LoadControls();
    void SaveControls();
    // The free space of the scan folder's drive.
    void UpdateDiskSpace();
    void OnPreview();
    void OnScan();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    afx_msg void OnHScroll(UINT code, UINT pos, CWnd* scrollBar);
    afx_msg void OnResetSettings();
    afx_msg void OnFrameChanged();
    afx_msg void OnCalibrate();
    afx_msg void OnRange();
    afx_msg void OnZoom();
    afx_msg void OnInvert();
    afx_msg void OnResolutionSelected();
    afx_msg void OnResolutionTyped();
    afx_msg void OnScanSizeSelected();
    afx_msg void OnUnit();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnChannel(UINT id);
    afx_msg void OnMode(UINT id);

    DECLARE_MESSAGE_MAP()

private:
    // The resolution v brought to 50 .. the scanner's highest.
    static int LimitResolution(int v);
    CSliderCtrl* Slider(int id) const { return static_cast<CSliderCtrl*>(GetDlgItem(id)); }
    CComboBox* Combo(int id) const { return static_cast<CComboBox*>(GetDlgItem(id)); }
    // The tone set the sliders edit.
    ChannelTone& CurrentTone() const;
    void SetValueText(int id, const char* format, int value);
    void SetGammaText(int value);
    // Lays the rulers along the preview's client area, so their marks meet
    // the picture's inches.
    void AlignRulers();
    // Prompts until a sheet is sensed (TRUE) or the user cancels (FALSE).
    BOOL WaitForPaper();
    // Scans the preview into tempPath; the page scanner's result code.
    int ScanPreview(const char* tempPath);
    // The whole sheet waits while a preview is scanned: input and timers.
    void SuspendSheet();
    void ResumeSheet();
    void StartSensorTimer();
    void ReportScanError(int code);

    ScanSettings* m_pSettings;
    CPreviewWnd m_Preview;
    CStatic m_UnitLabel;
    CStatic m_ImageSizeLabel;
    CStatic m_HeightLabel;
    CStatic m_WidthLabel;
    CRulerCtrl m_RulerV;
    CRulerCtrl m_RulerH;
    CStatic m_Placeholder;
    int m_nUnit;  // 1 inch, 0 centimetre
    int m_nSavedAutoFeed;
    HWND m_hSavedFocus;
};
