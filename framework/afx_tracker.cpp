/*
 * Finds which handle of a rectangle the mouse is on and lets the user drag it. HitTest turns a
 * point into a hit code, and that code indexes the tables of handle positions, moving edges and
 * cursors, so their orders must agree. Track runs its own message loop under mouse capture,
 * computes each new rectangle with Moved and shows it as a focus outline. The member rectangle
 * changes only when the button is released; a cancelled drag leaves it alone.
 */
#include "afx_tracker.h"

#include "afx_wnd.h"

namespace {

// Which edges a hit moves: left, top, right, bottom.
struct HitEdges {
    bool left, top, right, bottom;
};

const HitEdges kEdges[] = {
    {true, true, false, false},   // top left
    {false, true, true, false},   // top right
    {false, false, true, true},   // bottom right
    {true, false, false, true},   // bottom left
    {false, true, false, false},  // top
    {false, false, true, false},  // right
    {false, false, false, true},  // bottom
    {true, false, false, false},  // left
    {true, true, true, true},     // middle: the whole rectangle
};

const LPCSTR kHitCursors[] = {IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENWSE, IDC_SIZENESW,
                              IDC_SIZENS,   IDC_SIZEWE,   IDC_SIZENS,   IDC_SIZEWE, IDC_SIZEALL};

// Drawn twice in one place, the rectangle is gone again.
void DrawTrackRect(HWND from, HWND on, const CRect& rect)
{
    // Works on a copy, so an inverted rectangle keeps its orientation for the caller while the
    // outline is drawn with ordered edges.
    CRect r = rect;
    r.NormalizeRect();
    ::MapWindowPoints(from, on, reinterpret_cast<LPPOINT>(&r), 2);
    HDC dc = ::GetDC(on);
    ::DrawFocusRect(dc, &r);
    ::ReleaseDC(on, dc);
}

}  // namespace

CRectTracker::CRectTracker() : m_nStyle(0), m_nHandleSize(6) {}

CRectTracker::CRectTracker(LPCRECT rect, UINT style) : m_rect(*rect), m_nStyle(style), m_nHandleSize(6) {}

CRect CRectTracker::HandleRect(int hit) const
{
    CRect r = m_rect;
    r.NormalizeRect();
    const int size = m_nHandleSize;
    // Inside handles lie within the rectangle, others straddle its border.
    const int in = (m_nStyle & resizeInside) ? 0 : size / 2;
    const int left = r.left - in, right = r.right + in - size;
    const int top = r.top - in, bottom = r.bottom + in - size;
    // Centres the handle on the side: from 10 to 110 with size 6 it starts at 57 and ends at 63.
    const int midX = r.left + (r.Width() - size) / 2, midY = r.top + (r.Height() - size) / 2;
    const POINT corners[] = {{left, top},   {right, top},  {right, bottom}, {left, bottom},
                             {midX, top},   {right, midY}, {midX, bottom},  {left, midY}};
    return CRect(corners[hit].x, corners[hit].y, corners[hit].x + size, corners[hit].y + size);
}

int CRectTracker::HitTest(CPoint point) const
{
    // Handles are tested before the middle because they may overlap it; where two handles overlap,
    // the lower code wins.
    for (int hit = hitTopLeft; hit <= hitLeft; ++hit)
        if (HandleRect(hit).PtInRect(point))
            return hit;
    CRect r = m_rect;
    r.NormalizeRect();
    return r.PtInRect(point) ? hitMiddle : hitNothing;
}

BOOL CRectTracker::SetCursor(CWnd* wnd, UINT hitTest) const
{
    // Other hit codes, such as borders and the caption, are left to the caller, as is a point off
    // the rectangle.
    if (hitTest != HTCLIENT || !wnd)
        return FALSE;
    POINT point;
    ::GetCursorPos(&point);
    wnd->ScreenToClient(&point);
    const int hit = HitTest(point);
    if (hit == hitNothing)
        return FALSE;
    ::SetCursor(::LoadCursor(nullptr, kHitCursors[hit]));
    return TRUE;
}

// Applies the whole distance since the button went down to the starting rectangle, so no rounding
// or lost step adds up. A left edge at 10, pressed at 12 and dragged to 20, moves by 8 to 18. The
// middle moves all four edges and keeps the size.
CRect CRectTracker::Moved(const CRect& start, int hit, int dx, int dy)
{
    CRect r = start;
    const HitEdges& e = kEdges[hit];
    if (e.left)
        r.left += dx;
    if (e.right)
        r.right += dx;
    if (e.top)
        r.top += dy;
    if (e.bottom)
        r.bottom += dy;
    return r;
}

BOOL CRectTracker::Track(CWnd* wnd, CPoint point, BOOL allowInvert, CWnd* clipTo)
{
    const int hit = HitTest(point);
    if (hit == hitNothing || !wnd || !wnd->m_hWnd)
        return FALSE;
    const HWND hWnd = wnd->m_hWnd;
    // The rectangle is drawn on the clip window, in its coordinates.
    const HWND drawOn = clipTo && clipTo->m_hWnd ? clipTo->m_hWnd : hWnd;
    const CRect start = m_rect;
    CRect current = start;
    ::SetCapture(hWnd);
    ::UpdateWindow(hWnd);
    // Comes after UpdateWindow, since a pending repaint would otherwise wipe the outline, and the
    // next draw meant to erase it would leave it visible.
    DrawTrackRect(hWnd, drawOn, current);

    BOOL accepted = FALSE;
    for (;;) {
        MSG msg;
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            // The thread's loop that owns the quit request sees it again.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // Capture taken by another window or released elsewhere ends the drag without accepting
        // it.
        if (::GetCapture() != hWnd)
            break;
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            // The signed casts matter because captured coordinates go negative left of or above
            // the window.
            POINT at = {static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
            if (msg.hwnd != hWnd)
                ::MapWindowPoints(msg.hwnd, hWnd, &at, 1);
            const CRect next = Moved(start, hit, at.x - point.x, at.y - point.y);
            // Redraws only on a real change, which avoids flicker; the old outline is erased
            // before the new one is drawn.
            if (next != current) {
                DrawTrackRect(hWnd, drawOn, current);
                current = next;
                DrawTrackRect(hWnd, drawOn, current);
            }
            // Tested after the move, so the release position counts. A click without movement is
            // accepted too, with the rectangle unchanged.
            if (msg.message == WM_LBUTTONUP) {
                accepted = TRUE;
                break;
            }
            continue;
        }
        if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_RBUTTONDOWN)
            break;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    // Each way out of the loop leaves one outline on screen, and this erases it.
    DrawTrackRect(hWnd, drawOn, current);
    if (::GetCapture() == hWnd)
        ::ReleaseCapture();
    if (!accepted)
        return FALSE;
    // With allowInvert, a left edge dragged past the right one stays greater than it in the
    // result; otherwise the edges are swapped.
    if (!allowInvert)
        current.NormalizeRect();
    m_rect = current;
    return TRUE;
}
