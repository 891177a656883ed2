// A rectangle the user moves or resizes with the mouse: hit testing of its
// handles, the sizing cursors, and a tracking loop of its own that holds the
// mouse capture until the button goes up or the drag is cancelled.
#pragma once

#include <windows.h>

#include "afx_geometry.h"

class CWnd;

class CRectTracker {
public:
    enum StyleFlags {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32,
    };
    enum TrackerHit {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8,
    };

    CRectTracker();
    CRectTracker(LPCRECT rect, UINT style);

    // The part of the tracker under point (client coordinates of its window).
    int HitTest(CPoint point) const;
    // The sizing cursor for the part under the pointer; FALSE when the
    // pointer is not on the tracker (or not in wnd's client area).
    BOOL SetCursor(CWnd* wnd, UINT hitTest) const;
    // Follows the mouse from point, which lies on the tracker, until the
    // left button goes up (TRUE: m_rect takes the new rectangle) or the drag
    // is cancelled by Escape, the right button or a lost capture (FALSE:
    // m_rect unchanged). The capture is released on every way out. Without
    // allowInvert the rectangle is normalised. The moving outline is drawn
    // on clipTo when given, else on wnd.
    BOOL Track(CWnd* wnd, CPoint point, BOOL allowInvert = FALSE, CWnd* clipTo = nullptr);

    CRect m_rect;
    UINT m_nStyle;
    int m_nHandleSize;

private:
    CRect HandleRect(int hit) const;
    static CRect Moved(const CRect& start, int hit, int dx, int dy);
};
