// The data source's user interface: a modal property sheet with the preset,
// custom settings, information and language pages. The pages end it
// themselves (its own buttons are hidden); its result tells MSG_ENABLEDS
// what to do next. While it is open it nudges every newly inserted sheet of
// paper into the feeder.
#pragma once

#include "../../framework/afxwin.h"

class CPresetPage;
class CCustomSettingsPage;
class CInfoPage;
class language;

const int kSheetTitleSize = 64;

// Results of the modal run.
const int kSheetResultCustom = 1000;    // 1001 to 1005: preset 1 to 5
const int kSheetResultCancel = -1;
const int kSheetResultNone = 0;         // OK on the information page

class LumoPro : public CPropertySheet {
    DECLARE_DYNAMIC(LumoPro)
public:
    LumoPro(LPCSTR caption, CWnd* parent, UINT startPage);
    ~LumoPro() override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    afx_msg void OnShowWindow(BOOL show, UINT status);
    afx_msg void OnCalibrate();
    afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnOK();
    afx_msg void OnCancel();

    DECLARE_MESSAGE_MAP()

private:
    int m_nPaperLatch;  // 99 from creation, 1 after a nudge, 0 while no paper is sensed
    CPresetPage* m_pPresetPage;
    CCustomSettingsPage* m_pCustomPage;
    CInfoPage* m_pInfoPage;
    language* m_pLanguagePage;
    char m_szLanguageTitle[kSheetTitleSize];
    char m_szPresetTitle[kSheetTitleSize];
    char m_szInfoTitle[kSheetTitleSize];
    char m_szCustomTitle[kSheetTitleSize];
};

// Runs the sheet modally over parent, on page startPage; its result.
int RunLumoPro(HWND parent, const char* caption, int startPage);
