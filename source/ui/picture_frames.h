// The clickable pictures of the preset and language pages: their hit
// rectangles in the page's client coordinates and the frames drawn around
// them, white at rest and red under the cursor.
#pragma once

#include "../../framework/afxwin.h"

const int kMaxPictures = 9;

class CPictureFrames {
public:
    CPictureFrames() : m_nCount(0), m_nHighlighted(-1) {}

    // The hit rectangles of the page's controls ids, in their order.
    void Collect(const CWnd* page, const int* ids, int count);
    // The first picture that contains point; -1 for none.
    int HitTest(CPoint point) const;
    // Every frame in white, into the page's paint cycle.
    void Paint(CDC* dc) const;
    // Moves the highlight to the picture under point, drawing the frames
    // that change at once, and sets the hand or the arrow cursor. Returns
    // the previous highlight.
    int Track(CWnd* page, CPoint point, HCURSOR hand, HCURSOR arrow);
    // Draws the highlighted frame white without moving the highlight.
    void Whiten(CWnd* page) const;

    int Highlighted() const { return m_nHighlighted; }

private:
    void Draw(CDC* dc, int index, COLORREF color) const;

    CRect m_Rects[kMaxPictures];
    int m_nCount;
    int m_nHighlighted;
};
