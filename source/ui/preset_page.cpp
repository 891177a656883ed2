/*
 * Lets the user pick or edit a preset by clicking its picture, and describes the one under the
 * cursor. The descriptions are built ahead into m_strTexts, one per preset with the general help
 * text in the slot after them, so a mouse move just chooses a string. A left click stores the
 * preset number and posts IDOK to the sheet; a right click opens CPresetDlg and rebuilds the texts
 * after a save.
 */
#include "preset_page.h"

#include <cstdio>

#include "../core/presets.h"
#include "localized_text.h"
#include "paper_menu.h"
#include "preset_dlg.h"
#include "sheet_res.h"

namespace {

// The pictures in preset order (fax, e-mail, OCR, photo, magazine).
const int kPresetPictures[kPresetCount] = {IDC_PRESET_FAX, IDC_PRESET_EMAIL, IDC_PRESET_OCR, IDC_PRESET_PHOTO,
                                           IDC_PRESET_MAGAZINE};
// Same order as the pictures above, since both are indexed by preset number - 1.
const LocalizedText* const kPresetPurpose[kPresetCount] = {&TextPresetFax, &TextPresetEmail, &TextPresetOcr,
                                                           &TextPresetPhoto, &TextPresetMagazine};
const DWORD kPresetHelpContext = 17056;

const char* ModeName(int mode)
{
    switch (mode) {
    case SCANMODE_GRAY:
    case SCANMODE_GRAY8:
        return GetText(TextGray);
    case SCANMODE_BW:
        return GetText(TextBlackWhite);
    case SCANMODE_COLOR:
        return GetText(TextColor);
    default:
        return "";
    }
}

}  // namespace

std::string FormatPresetDescription(int preset, int mode, int dpi, int paper, int filter)
{
    if (preset < 1 || preset > kPresetCount)
        return std::string();
    char paperName[256];
    GetPaperName(paper, paperName, sizeof(paperName));
    char text[1024];
    // Each language's format must take a string, an int and three strings in this order, or the
    // arguments are misread. Text beyond 1023 characters is cut.
    snprintf(text, sizeof(text), GetText(TextPresetFormat), GetText(*kPresetPurpose[preset - 1]), dpi,
             ModeName(mode), paperName, filter ? GetText(TextDescreenApplied) : "");
    return text;
}

BEGIN_MESSAGE_MAP(CPresetPage, CSheetPage)
    ON_WM_HELPINFO()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_PAINT()
    ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

CPresetPage::CPresetPage(UINT templateId)
    : CSheetPage(templateId),
      m_nSelection(-1),
      m_hHand(AfxGetApp()->LoadCursor(IDC_HAND_CURSOR)),
      m_hArrow(AfxGetApp()->LoadStandardCursor(IDC_ARROW))
{
}

BOOL CPresetPage::OnInitDialog()
{
    CSheetPage::OnInitDialog();
    m_Frames.Collect(this, kPresetPictures, kPresetCount);
    BuildDescriptions();
    SetDlgItemText(IDC_PRESET_DESCRIPTION, m_strTexts[kPresetCount].c_str());
    return TRUE;
}

void CPresetPage::BuildDescriptions()
{
    for (int n = 1; n <= kPresetCount; ++n) {
        PresetValues v = {};
        ReadPreset(n, &v);
        m_strTexts[n - 1] = FormatPresetDescription(n, v.mode, v.dpi, v.paper, v.filter);
    }
    m_strTexts[kPresetCount] = GetText(TextPresetHelp);
}

void CPresetPage::OnPaint()
{
    CPaintDC dc(this);
    m_Frames.Paint(&dc);
}

void CPresetPage::OnMouseMove(UINT flags, CPoint point)
{
    // Track returns the old highlight and Highlighted gives the new one. From picture 1 to none
    // the help text returns; from 1 to 2 the text of 2 appears; staying on 1 sets nothing, which
    // spares the control a redraw at each move.
    const int previous = m_Frames.Track(this, point, m_hHand, m_hArrow);
    const int hit = m_Frames.Highlighted();
    if (hit < 0 && previous >= 0)
        SetDlgItemText(IDC_PRESET_DESCRIPTION, m_strTexts[kPresetCount].c_str());
    else if (hit >= 0 && hit != previous)
        SetDlgItemText(IDC_PRESET_DESCRIPTION, m_strTexts[hit].c_str());
    CSheetPage::OnMouseMove(flags, point);
}

void CPresetPage::OnLButtonDown(UINT flags, CPoint point)
{
    const int hit = m_Frames.HitTest(point);
    if (hit >= 0) {
        m_nSelection = hit + 1;
        // Posted rather than sent, so the base class call below is done before the sheet acts on
        // it.
        GetParent()->PostMessage(WM_COMMAND, IDOK);
    }
    CSheetPage::OnLButtonDown(flags, point);
}

void CPresetPage::OnRButtonDown(UINT flags, CPoint point)
{
    const int hit = m_Frames.HitTest(point);
    if (hit >= 0) {
        // The frame stays white until the cursor leaves the picture and
        // comes back.
        m_Frames.Whiten(this);
        CPresetDlg editor(this, hit + 1);
        // After Cancel nothing was written, so the texts still hold.
        if (editor.DoModal() == IDOK)
            BuildDescriptions();
    }
    // Runs for a click beside the pictures as well.
    SetDlgItemText(IDC_PRESET_DESCRIPTION, m_strTexts[kPresetCount].c_str());
    CSheetPage::OnRButtonDown(flags, point);
}

BOOL CPresetPage::OnHelpInfo(HELPINFO* info)
{
    if (info && info->iCtrlId == IDC_PRESET_HELP_TOPIC)
        AfxGetApp()->WinHelp(kPresetHelpContext, HELP_CONTEXTPOPUP);
    return TRUE;
}
