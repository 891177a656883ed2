// The language page: nine pictures, one per language, each showing the
// language's own name. A click ends the sheet with that language.
#pragma once

#include "picture_frames.h"
#include "sheet_page.h"

class language : public CSheetPage {
    DECLARE_DYNCREATE(language)
public:
    explicit language(UINT templateId = 550);

    // The clicked picture's index + 1; -1 before any click.
    int Selection() const { return m_nSelection; }

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnPaint();

    DECLARE_MESSAGE_MAP()

private:
    int m_nSelection;
    HCURSOR m_hHand;
    HCURSOR m_hArrow;
    CPictureFrames m_Frames;  // in LanguageId order
};
