/*
 * Keeps the picture rectangles of a page, finds the one under the cursor and draws frames around
 * them. Collect must run first, as the other methods work on the rectangles and count it stores.
 * Track remembers the highlighted index between mouse moves, so it redraws frames just when the
 * highlight changes.
 */
#include "picture_frames.h"

namespace {

const COLORREF kRestColor = RGB(255, 255, 255);
const COLORREF kHighlightColor = RGB(255, 0, 0);
const int kFrameWidth = 3;
const int kFrameInflation = 4;

}  // namespace

void CPictureFrames::Collect(const CWnd* page, const int* ids, int count)
{
    m_nCount = count < kMaxPictures ? count : kMaxPictures;
    for (int i = 0; i < m_nCount; ++i) {
        CRect rect(0, 0, 0, 0);
        if (CWnd* item = page->GetDlgItem(ids[i])) {
            item->GetWindowRect(&rect);
            page->ScreenToClient(&rect);
        }
        // A missing control keeps its place with an empty rectangle, which contains no point, so
        // later indexes still match ids.
        m_Rects[i] = rect;
    }
}

int CPictureFrames::HitTest(CPoint point) const
{
    for (int i = 0; i < m_nCount; ++i) {
        if (m_Rects[i].PtInRect(point))
            return i;
    }
    return -1;
}

void CPictureFrames::Draw(CDC* dc, int index, COLORREF color) const
{
    // Track and Whiten pass -1 when nothing is highlighted; this turns that into no drawing.
    if (index < 0 || index >= m_nCount)
        return;
    CPen pen(PS_SOLID, kFrameWidth, color);
    CGdiObject* oldPen = dc->SelectObject(&pen);
    // The hollow brush leaves the picture inside the frame visible.
    CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
    const CRect& r = m_Rects[index];
    dc->Rectangle(r.left - kFrameInflation, r.top - kFrameInflation, r.right + kFrameInflation,
                  r.bottom + kFrameInflation);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

void CPictureFrames::Paint(CDC* dc) const
{
    for (int i = 0; i < m_nCount; ++i)
        Draw(dc, i, kRestColor);
}

int CPictureFrames::Track(CWnd* page, CPoint point, HCURSOR hand, HCURSOR arrow)
{
    const int previous = m_nHighlighted;
    const int hit = HitTest(point);
    CClientDC dc(page);
    if (hit < 0) {
        ::SetCursor(arrow);
        Draw(&dc, previous, kRestColor);
    } else {
        ::SetCursor(hand);
        if (hit != previous) {
            Draw(&dc, previous, kRestColor);
            Draw(&dc, hit, kHighlightColor);
        }
    }
    m_nHighlighted = hit;
    return previous;
}

void CPictureFrames::Whiten(CWnd* page) const
{
    CClientDC dc(page);
    Draw(&dc, m_nHighlighted, kRestColor);
}
