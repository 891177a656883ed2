// The preset page: five pictures, one per preset. Resting the cursor on one
// describes the preset from its stored values, a left click scans with it,
// a right click opens the preset editor.
#pragma once

#include "picture_frames.h"
#include "sheet_page.h"

#include <string>

class CPresetPage : public CSheetPage {
public:
    explicit CPresetPage(UINT templateId);

    // The preset last clicked (1 to 5), -1 before any click.
    int Selection() const { return m_nSelection; }
    // The five descriptions and the help text, from the profile in the
    // current language.
    void BuildDescriptions();
    const std::string& Description(int preset) const { return m_strTexts[preset - 1]; }

protected:
    BOOL OnInitDialog() override;
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnPaint();
    afx_msg void OnRButtonDown(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    int m_nSelection;
    HCURSOR m_hHand;
    HCURSOR m_hArrow;
    CPictureFrames m_Frames;  // in preset order
    std::string m_strTexts[6];  // presets 1 to 5, then the help text
};

// The text of a preset's description: its purpose, resolution, mode, paper
// and filter, in the current language.
std::string FormatPresetDescription(int preset, int mode, int dpi, int paper, int filter);
