// Device contexts and drawing objects. An object created through a wrapper
// is deleted with it; one that was only attached or found is not.
#pragma once

#include <windows.h>

#include "afx_geometry.h"

class CWnd;

// Holds one GDI handle. Pens, brushes and palettes create theirs by passing the new handle
// straight to Attach and returning its result. Copying is deleted because two wrappers of one
// handle would both try to delete it.
class CGdiObject {
public:
    CGdiObject() : m_hObject(nullptr) {}
    // GDI does not delete a pen, brush or bitmap still selected into a DC, so select the previous
    // object back before the wrapper goes.
    virtual ~CGdiObject() { DeleteObject(); }
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject;
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ object);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    // A temporary wrapper, valid while the object lives.
    static CGdiObject* FromHandle(HGDIOBJ object);
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    // A constructor cannot return the result of CreatePen; test GetSafeHandle afterwards where a
    // failure matters.
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    // Explicit, because a COLORREF is a plain integer and any number could otherwise turn into a
    // brush.
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
};

class CDC;

class CBitmap : public CGdiObject {
public:
    BOOL LoadBitmap(UINT id);
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};

class CPalette : public CGdiObject {
public:
    // LOGPALETTE declares a single entry; palNumEntries says how many really follow in memory.
    BOOL CreatePalette(const LOGPALETTE* palette) { return Attach(::CreatePalette(palette)); }
    UINT GetPaletteEntries(UINT start, UINT count, LPPALETTEENTRY entries) const
    {
        return ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), start, count, entries);
    }
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
};

// Forwards drawing calls to GDI with m_hDC. The derived classes differ in how they get the DC and
// give it back, which is why the destructor is virtual and copying is deleted.
class CDC {
public:
    CDC() : m_hDC(nullptr), m_bCreated(false) {}
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC;
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL Attach(HDC dc);
    HDC Detach();
    static CDC* FromHandle(HDC dc);

    // A memory DC; it is deleted with the object.
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();

    // Selection gives back what was selected before (a temporary wrapper).
    CGdiObject* SelectObject(CGdiObject* object);
    CGdiObject* SelectStockObject(int index);
    // Selecting does not map any colours by itself; RealizePalette has to follow before drawing.
    CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }

    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    BOOL Rectangle(int left, int top, int right, int bottom) { return ::Rectangle(m_hDC, left, top, right, bottom); }
    // The right and bottom edges are exclusive: a rectangle from 0 to 10 is drawn on pixels 0 to
    // 9. The pointer is read at once, so it must not be null.
    BOOL Rectangle(LPCRECT rect) { return Rectangle(rect->left, rect->top, rect->right, rect->bottom); }
    void FillSolidRect(LPCRECT rect, COLORREF color);
    // Returns the previous mode, which a caller can keep to restore the DC later.
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
    // The length counts bytes, and the text needs no terminating zero.
    BOOL TextOut(int x, int y, LPCSTR text, int length) { return ::TextOutA(m_hDC, x, y, text, length); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    // The source may be null for raster operations that read no source, such as PATCOPY or
    // BLACKNESS.
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int srcX, int srcY, DWORD rop)
    {
        return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, srcX, srcY, rop);
    }
    // Scales when the two sizes differ, in the way set by SetStretchBltMode.
    int StretchDIBits(int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                      const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
    {
        return ::StretchDIBits(m_hDC, x, y, width, height, srcX, srcY, srcWidth, srcHeight, bits, info, usage, rop);
    }
    // Copies without scaling. A DIB can be sent in bands: bits then points at the data of line
    // startScan, and scanLines tells how many lines it holds.
    int SetDIBitsToDevice(int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT startScan,
                          UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage)
    {
        return ::SetDIBitsToDevice(m_hDC, x, y, width, height, srcX, srcY, startScan, scanLines, bits, info, usage);
    }

protected:
    bool m_bCreated;  // made by CreateCompatibleDC
};

// The paint cycle of a window: BeginPaint to EndPaint.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    // EndPaint needs the structure that BeginPaint filled, so it must stay unchanged while the
    // object lives; rcPaint is the area to redraw.
    PAINTSTRUCT m_ps;

private:
    HWND m_hWnd;
};

// A DC of a window's client area, released with the object.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

private:
    // Kept because ReleaseDC needs the window as well as the DC.
    HWND m_hWnd;
};
