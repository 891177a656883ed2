// A ruler beside the preview: inches or centimetres of the page at the
// preview's zoom, from the preview's scroll origin, with embossed numbered
// marks. A control wider than high is the horizontal ruler, any other the
// vertical one.
#pragma once

#include "framework/afxwin.h"

class CRulerCtrl : public CStatic {
public:
    enum { unitCentimetre = 0, unitInch = 1 };

    CRulerCtrl();

    // Unit, zoom 1 to 4, and the page's hundredths of an inch at the
    // preview's left and top edges; the whole ruler is drawn again.
    void SetRuler(int unit, short zoom, short originX, short originY);

protected:
    afx_msg void OnPaint();
    // Help for the ruler is the page's help.
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

    int m_nUnit;
    short m_nZoom;
    short m_nOriginX;   // hundredths of an inch
    short m_nOriginY;
};
