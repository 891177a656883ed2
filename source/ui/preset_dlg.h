// The preset editor: mode, resolution, paper size and filter of one preset,
// written to the profile by OK, or the preset's defaults by Default.
#pragma once

#include "../../framework/afxwin.h"

class CPresetDlg : public CDialog {
public:
    CPresetDlg(CWnd* parent, int preset);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnDefault();

    DECLARE_MESSAGE_MAP()

private:
    int m_nPreset;
    int m_nStoredDpi;
    CBitmap m_Picture;
};

// The bitmap resource that pictures preset (1 to 5); 0 for another number.
UINT PresetBitmap(int preset);
