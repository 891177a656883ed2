/*
 * Shows one framed picture per language and turns a click into the sheet's OK command.
 * OnInitDialog must have collected the picture rectangles before painting, tracking or hit testing
 * can find any. The click stores a number and posts IDOK to the parent sheet, whose OnOK reads it
 * through Selection.
 */
#include "language_page.h"

#include "sheet_res.h"

namespace {

// In LanguageId order, English to Dutch.
const int kLanguagePictures[] = {IDC_LANG_ENGLISH, IDC_LANG_FRENCH, IDC_LANG_SPANISH,
                                 IDC_LANG_ITALIAN, IDC_LANG_GERMAN, IDC_LANG_CHINESE_TRADITIONAL,
                                 IDC_LANG_CHINESE_SIMPLIFIED, IDC_LANG_JAPANESE, IDC_LANG_DUTCH};
const int kLanguagePictureCount = sizeof(kLanguagePictures) / sizeof(kLanguagePictures[0]);

}  // namespace

IMPLEMENT_DYNCREATE(language, CPropertyPage)

BEGIN_MESSAGE_MAP(language, CSheetPage)
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_PAINT()
END_MESSAGE_MAP()

language::language(UINT templateId)
    : CSheetPage(templateId),
      m_nSelection(-1),
      m_hHand(AfxGetApp()->LoadCursor(IDC_HAND_CURSOR)),
      m_hArrow(AfxGetApp()->LoadStandardCursor(IDC_ARROW))
{
}

BOOL language::OnInitDialog()
{
    CSheetPage::OnInitDialog();
    m_Frames.Collect(this, kLanguagePictures, kLanguagePictureCount);
    return TRUE;
}

void language::OnPaint()
{
    CPaintDC dc(this);
    m_Frames.Paint(&dc);
}

void language::OnMouseMove(UINT flags, CPoint point)
{
    m_Frames.Track(this, point, m_hHand, m_hArrow);
    CSheetPage::OnMouseMove(flags, point);
}

void language::OnLButtonDown(UINT flags, CPoint point)
{
    const int hit = m_Frames.HitTest(point);
    if (hit >= 0) {
        // The second picture, French, has index 1 and gives 2. The message is posted, so this
        // handler finishes before the sheet closes.
        m_nSelection = hit + 1;
        GetParent()->PostMessage(WM_COMMAND, IDOK);
    }
    CSheetPage::OnLButtonDown(flags, point);
}
