#include "source/ui/ruler_ctrl.h"

#include <cstdio>

namespace {

const COLORREF kFace = 0xC0C0C0;
const COLORREF kWhite = 0xFFFFFF;
const COLORREF kBlack = 0x000000;
const int kNumberRoom = 14;  // a number needs this many pixels before the far edge

// One of the two embossing passes: dark lines and light numbers first,
// then light lines and dark numbers a pixel further right and down.
struct RulerPass {
    CDC* dc;
    bool second;
    bool horizontal;
    int length;  // the far edge along the ruler
    int across;  // the far edge across it

    void Mark(int at, int from) const
    {
        if (horizontal) {
            dc->MoveTo(at + second, from + second);
            dc->LineTo(at + second, across - second);
        } else {
            dc->MoveTo(from + second, at + second);
            dc->LineTo(across - second, at + second);
        }
    }
    void Number(int x, int y, int value) const
    {
        char text[16];
        snprintf(text, sizeof text, "%2d", value);
        dc->TextOut(x + second, y + second, text, 2);
    }
};

// Inch marks: long at every inch, short at every half inch. perZoom1 is the
// ruler's length in hundredths of an inch at zoom 1.
void DrawInches(const RulerPass& pass, int zoom, int origin, long long perZoom1, int count)
{
    const int first = (origin + 99) / 100;
    int r = origin % 100;
    if (r != 0)
        r = 100 - r;
    const long long size = pass.length;
    const int offset = static_cast<int>(r * zoom * size / perZoom1);
    const int half = static_cast<int>(zoom * size * 100 / (2 * perZoom1));
    const int longFrom = pass.across / 2;
    const int shortFrom = pass.across * 3 / 4;
    if (!pass.second && r > 50)
        pass.Mark(offset - half, shortFrom);
    for (int i = 0; i < count; ++i) {
        const int at = static_cast<short>(offset + zoom * i * size * 100 / perZoom1);
        if (at + kNumberRoom < pass.length) {
            if (pass.horizontal)
                pass.Number(at - 2, 1, first + i);
            else
                pass.Number(1, at, first + i);
        }
        if (at < pass.length)
            pass.Mark(at, longFrom);
        if (at + half < pass.length)
            pass.Mark(at + half, shortFrom);
    }
}

// Centimetre marks: long and numbered at every fifth centimetre, short at the
// others. perZoom1 is the ruler's length in hundredths of a millimetre.
void DrawCentimetres(const RulerPass& pass, int zoom, int origin, long long perZoom1, int count)
{
    const int o = origin * 254 / 100;
    const int first = (o + 99) / 100;
    int r = o % 100;
    if (r != 0)
        r = 100 - r;
    const long long size = pass.length;
    const int offset = static_cast<int>(r * zoom * size * 100 / perZoom1);
    const int longFrom = pass.across / 2;
    const int shortFrom = pass.across * 3 / 4;
    for (int i = 0; i < count; ++i) {
        const int at = static_cast<short>(offset + zoom * i * size * 10000 / perZoom1);
        if (at >= pass.length)
            continue;
        if ((first + i) % 5 == 0) {
            if (at + kNumberRoom < pass.length) {
                if (pass.horizontal)
                    pass.Number(at, 1, first + i);
                else
                    pass.Number(1, at, first + i);
            }
            pass.Mark(at, longFrom);
        } else {
            pass.Mark(at, shortFrom);
        }
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(CRulerCtrl, CStatic)
    ON_WM_PAINT()
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

CRulerCtrl::CRulerCtrl() : m_nUnit(unitInch), m_nZoom(1), m_nOriginX(0), m_nOriginY(0)
{
}

void CRulerCtrl::SetRuler(int unit, short zoom, short originX, short originY)
{
    m_nUnit = unit;
    // The mark counts divide by the zoom.
    m_nZoom = zoom < 1 ? 1 : zoom > 4 ? 4 : zoom;
    m_nOriginX = originX;
    m_nOriginY = originY;
    Invalidate(TRUE);
}

void CRulerCtrl::OnPaint()
{
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;

    CBrush face(kFace);
    CGdiObject* oldBrush = dc.SelectObject(&face);
    CGdiObject* oldFont = dc.SelectStockObject(DEFAULT_GUI_FONT);
    dc.Rectangle(&client);
    dc.SetBkMode(TRANSPARENT);

    const bool horizontal = width > height;
    const int zoom = m_nZoom;
    CPen light(PS_SOLID, 1, kWhite);
    for (int second = 0; second < 2; ++second) {
        CGdiObject* oldPen = second ? dc.SelectObject(&light) : nullptr;
        dc.SetTextColor(second ? kBlack : kWhite);
        const RulerPass pass = {&dc, second == 1, horizontal, horizontal ? client.right : client.bottom,
                                horizontal ? client.bottom : client.right};
        if (m_nUnit == unitInch) {
            if (horizontal)
                DrawInches(pass, zoom, m_nOriginX, 850, (zoom + 7) / zoom + 1);
            else
                DrawInches(pass, zoom, m_nOriginY, 1400, (zoom + 13) / zoom);
        } else {
            if (horizontal)
                DrawCentimetres(pass, zoom, m_nOriginX, 215900, (zoom + 20) / zoom + 1);
            else
                DrawCentimetres(pass, zoom, m_nOriginY, 355600, (zoom + 34) / zoom);
        }
        if (oldPen)
            dc.SelectObject(oldPen);
    }
    // Everything made here goes with this paint.
    dc.SelectObject(oldFont);
    dc.SelectObject(oldBrush);
}

BOOL CRulerCtrl::OnHelpInfo(HELPINFO* info)
{
    CWnd* parent = GetParent();
    if (parent)
        parent->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(info));
    return TRUE;
}
