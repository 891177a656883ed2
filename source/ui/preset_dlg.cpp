/*
 * Edits one preset: OnInitDialog reads it and sets the controls from it, and OnOK gathers the
 * controls and writes it back. Both ways of saving end with IDOK, which tells the caller that the
 * preset may have changed. Combo box positions stand for paper numbers, while resolutions are read
 * back from the entry's text.
 */
#include "preset_dlg.h"

#include <cstdio>
#include <cstdlib>

#include "../core/device_library.h"
#include "../core/presets.h"
#include "localized_text.h"
#include "paper_menu.h"
#include "resolution_list.h"
#include "sheet_res.h"

namespace {

const int kPaperItems = 8;

}  // namespace

UINT PresetBitmap(int preset)
{
    // In preset order, as preset - 1 is the index: preset 3 is OCR at index 2.
    static const UINT kBitmaps[kPresetCount] = {IDB_PRESET_FAX, IDB_PRESET_EMAIL, IDB_PRESET_OCR, IDB_PRESET_PHOTO,
                                                IDB_PRESET_MAGAZINE};
    return preset >= 1 && preset <= kPresetCount ? kBitmaps[preset - 1] : 0;
}

BEGIN_MESSAGE_MAP(CPresetDlg, CDialog)
    ON_BN_CLICKED(IDC_EDITOR_DEFAULT, OnDefault)
END_MESSAGE_MAP()

CPresetDlg::CPresetDlg(CWnd* parent, int preset)
    : CDialog(IDD_PRESET_EDITOR, parent), m_nPreset(preset), m_nStoredDpi(0)
{
}

BOOL CPresetDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    PresetValues v = {};
    ReadPreset(m_nPreset, &v);
    m_nStoredDpi = v.dpi;

    SetDlgItemText(IDC_EDITOR_BLACK_WHITE, GetText(TextBlackWhite));
    SetDlgItemText(IDC_EDITOR_GRAY, GetText(TextGray));
    SetDlgItemText(IDC_EDITOR_COLOR, GetText(TextColor));
    SetDlgItemText(IDC_EDITOR_RESOLUTION_LABEL, GetText(TextResolution));
    SetDlgItemText(IDC_EDITOR_SCAN_SIZE_LABEL, GetText(TextScanSize));
    SetDlgItemText(IDC_EDITOR_FILTER, GetText(TextApplyDescreenFilter));
    SetDlgItemText(IDC_EDITOR_DEFAULT, GetText(TextDefault));
    SetDlgItemText(IDOK, GetText(TextOK));
    SetDlgItemText(IDCANCEL, GetText(TextCancel));
    SetWindowText(GetText(TextPredefinedSetting));

    // The control shows the bitmap without owning it, so the bitmap is a member that lives as long
    // as the dialog object. When nothing can be loaded the picture is left out.
    if (m_Picture.LoadBitmap(PresetBitmap(m_nPreset)))
        static_cast<CStatic*>(GetDlgItem(IDC_EDITOR_PICTURE))->SetBitmap(m_Picture);

    CComboBox* sizes = static_cast<CComboBox*>(GetDlgItem(IDC_EDITOR_SCAN_SIZE));
    // Added in paper order so that position 0 is paper 1; OnOK relies on this when it adds 1 to
    // the position.
    for (int paper = 1; paper <= kPaperItems; ++paper) {
        char name[256];
        GetPaperName(paper, name, sizeof(name));
        sizes->AddString(name);
    }
    // A paper outside the menu selects nothing.
    sizes->SetCurSel(v.paper >= 1 && v.paper <= kPaperItems ? v.paper - 1 : -1);

    CComboBox* resolutions = static_cast<CComboBox*>(GetDlgItem(IDC_EDITOR_RESOLUTION));
    int selected = -1;
    // The choices depend on the highest resolution, so the stored one may have no entry; selected
    // then stays -1 and the box shows no selection.
    for (int dpi : ResolutionChoices(GetMaxResolution())) {
        char text[16];
        snprintf(text, sizeof(text), "%d", dpi);
        const int index = resolutions->AddString(text);
        if (dpi == v.dpi)
            selected = index;
    }
    resolutions->SetCurSel(selected);

    // A mode other than 1, 2 or 4 checks no button, and OK then writes mode 2 unless the user
    // picks one.
    const int radio = v.mode == 1 ? IDC_EDITOR_GRAY : v.mode == 2 ? IDC_EDITOR_BLACK_WHITE
                                                    : v.mode == 4 ? IDC_EDITOR_COLOR : 0;
    if (radio)
        CheckDlgButton(radio, BST_CHECKED);
    CheckDlgButton(IDC_EDITOR_FILTER, v.filter ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CPresetDlg::OnOK()
{
    const int filter = IsDlgButtonChecked(IDC_EDITOR_FILTER) == BST_CHECKED ? 1 : 0;
    // No entry selected (a stored resolution that no entry shows): the
    // stored one is kept.
    int dpi = m_nStoredDpi;
    CComboBox* resolutions = static_cast<CComboBox*>(GetDlgItem(IDC_EDITOR_RESOLUTION));
    const int index = resolutions->GetCurSel();
    if (index >= 0) {
        char text[16] = "";
        resolutions->GetLBText(index, text);
        dpi = atoi(text);
    }
    const int paper = static_cast<CComboBox*>(GetDlgItem(IDC_EDITOR_SCAN_SIZE))->GetCurSel() + 1;
    int mode = 2;
    if (IsDlgButtonChecked(IDC_EDITOR_BLACK_WHITE) == BST_CHECKED)
        mode = 2;
    else if (IsDlgButtonChecked(IDC_EDITOR_COLOR) == BST_CHECKED)
        mode = 4;
    else if (IsDlgButtonChecked(IDC_EDITOR_GRAY) == BST_CHECKED)
        mode = 1;
    WritePreset(m_nPreset, mode, dpi, paper, filter);
    EndDialog(IDOK);
}

void CPresetDlg::OnDefault()
{
    // -1 in place of each value asks for the preset's defaults. The dialog closes without reading
    // the controls, so unsaved edits are dropped.
    WritePreset(m_nPreset, -1, -1, -1, -1);
    EndDialog(IDOK);
}
