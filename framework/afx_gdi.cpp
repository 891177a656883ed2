/*
 * Wraps GDI objects and device contexts and decides who frees them. A CGdiObject deletes what it
 * holds when given another handle, while a CDC deletes only a context it created itself. Handles
 * that GDI returns, such as the previously selected object, come back as wrappers from the
 * temporary maps. The paint and client contexts pair acquisition in the constructor with release
 * in the destructor.
 */
#include "afx_gdi.h"

#include "afx_tempmap.h"
#include "afx_wnd.h"

namespace {

bool IsLiveObject(HGDIOBJ object)
{
    return GetObjectType(object) != 0;
}

bool IsLiveDC(HDC dc)
{
    return GetObjectType(dc) != 0;
}

CTempMap<CGdiObject, HGDIOBJ, CGdiObject, &CGdiObject::m_hObject>& TempObjects()
{
    static CTempMap<CGdiObject, HGDIOBJ, CGdiObject, &CGdiObject::m_hObject> map(IsLiveObject);
    return map;
}

// Palettes have a map of their own because SelectPalette must return a CPalette, which the general
// map does not make.
CTempMap<CPalette, HGDIOBJ, CGdiObject, &CGdiObject::m_hObject>& TempPalettes()
{
    static CTempMap<CPalette, HGDIOBJ, CGdiObject, &CGdiObject::m_hObject> map(IsLiveObject);
    return map;
}

CTempMap<CDC, HDC, CDC, &CDC::m_hDC>& TempDCs()
{
    static CTempMap<CDC, HDC, CDC, &CDC::m_hDC> map(IsLiveDC);
    return map;
}

}  // namespace

BOOL CGdiObject::Attach(HGDIOBJ object)
{
    // A null handle, as from a failed load, is refused before the object already held is deleted.
    if (!object)
        return FALSE;
    DeleteObject();
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Detach empties the member before the deletion, so the wrapper never keeps a deleted handle.
    return ::DeleteObject(Detach());
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object)
{
    return TempObjects().FromHandle(object);
}

BOOL CBitmap::LoadBitmap(UINT id)
{
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    return Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height));
}

CDC::~CDC()
{
    if (m_bCreated)
        DeleteDC();
}

BOOL CDC::Attach(HDC dc)
{
    // Unlike CGdiObject, a held context is not replaced: it must be detached or deleted first.
    if (!dc || m_hDC)
        return FALSE;
    m_hDC = dc;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC dc = m_hDC;
    m_hDC = nullptr;
    // Ownership goes with the handle, so the destructor will not delete a context attached later.
    m_bCreated = false;
    return dc;
}

CDC* CDC::FromHandle(HDC dc)
{
    return TempDCs().FromHandle(dc);
}

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    if (m_hDC)
        return FALSE;
    m_hDC = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
    m_bCreated = m_hDC != nullptr;
    return m_bCreated;
}

BOOL CDC::DeleteDC()
{
    // An attached context is refused, since it must be released by whoever obtained it.
    if (!m_hDC || !m_bCreated)
        return FALSE;
    return ::DeleteDC(Detach());
}

// Returns the object that was selected before. Select it back before deleting the new one, as GDI
// objects must not be deleted while selected into a context.
CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, object->m_hObject));
}

CGdiObject* CDC::SelectStockObject(int index)
{
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}

CPalette* CDC::SelectPalette(CPalette* palette, BOOL forceBackground)
{
    return TempPalettes().FromHandle(::SelectPalette(m_hDC, *palette, forceBackground));
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT old = {0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color)
{
    // Opaque text output with an empty string paints just the rectangle in the background colour,
    // so no brush is needed. The old colour is put back afterwards.
    const COLORREF old = ::SetBkColor(m_hDC, color);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

CPaintDC::CPaintDC(CWnd* wnd) : m_ps(), m_hWnd(wnd->m_hWnd)
{
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    // EndPaint releases the context, so the base part must not be left holding it.
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

// Without a window, GetDC gives the context of the whole screen.
CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}
