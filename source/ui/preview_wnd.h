// The preview on the custom settings page: the last preview image through
// the current tones, a light grid where the image does not reach, and the
// scan frame, which the user draws, moves and resizes with the mouse. At
// zoom 1 the client area stands for 8.5 x 14 inches; zoom 2 to 4 enlarge
// the image, with scroll bars. The frame is that of theApp's settings, in
// hundredths of an inch.
#pragma once

#include <cstdint>

#include "framework/afx_tracker.h"
#include "framework/afxwin.h"
#include "shared/scan_settings.h"
#include "source/ui/bitmap_file.h"
#include "source/ui/preview_res.h"

class CRulerCtrl;

// The preview image in the scan folder, written by the page's preview scan.
extern const char kPreviewImageFile[];

// What changed on the page, for CPreviewWnd::Update.
enum PreviewHint {
    HINT_MODE = 1,
    HINT_RESOLUTION = 2,
    HINT_TONES = 3,
    HINT_CHANNEL = 5,
    HINT_FRAME = 6,
    HINT_IMAGE = 7,
    HINT_REDRAW = 8,
};

class CPreviewWnd : public CWnd {
public:
    enum { toolZoom = 0, toolFrame = 1 };
    enum { unitCentimetre = 0, unitInch = 1 };

    CPreviewWnd();
    ~CPreviewWnd() override;

    // The rulers and labels the window keeps in step (not owned).
    void SetCompanions(CRulerCtrl* horizontal, CRulerCtrl* vertical, CStatic* unit, CStatic* width,
                       CStatic* height, CStatic* imageSize);
    // Takes the client size; call once the window has its final size.
    void SetSize();
    void SetUnits(int unit);
    void SetToolMode(short mode);
    void Update(int hint);

    short GetZoom() const { return m_nZoom; }
    short GetOriginX() const { return m_nOriginX; }
    short GetOriginY() const { return m_nOriginY; }
    BOOL HasImage() const { return m_bImageLoaded; }
    // The dots per inch the image is laid out at.
    int GetImageDpi();

protected:
    BOOL LoadPreviewImage();
    // The open image's dots per inch, at least 30.
    int LayoutDpi();
    void ApplyToneCurves(int width, int height);
    void Render();
    void Zoom(int delta);
    void SelectionToFrame();
    void FrameToTracker();
    void UpdateTexts();
    void DrawGrid(int imageWidth, int imageHeight);
    void DrawEdges();
    void DrawFrame(CDC* dc);
    void Repaint(BOOL erase = FALSE) { Invalidate(erase); }
    void TellRulers();
    // Ends a frame drag that lost the mouse: the frame before it comes back.
    void CancelDrag();
    // Lets go of the mouse: the clip and, for the frame drag, the capture.
    void FreeMouse();
    // A 50-hundredths minimum: a smaller frame is refused, the earlier one
    // restored and the size set to user defined. TRUE when it refused.
    BOOL RefuseSmallFrame();
    void ClampCorners();
    void Scroll(int bar, UINT code, int thumb);

    afx_msg void OnPaint();
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnHScroll(UINT code, UINT pos, CWnd* scrollBar);
    afx_msg void OnVScroll(UINT code, UINT pos, CWnd* scrollBar);
    afx_msg void OnDestroy();
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg BOOL OnHelpInfo(HELPINFO* info);
    afx_msg void OnPaperSize(UINT id);
    afx_msg LRESULT OnCaptureChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CRulerCtrl* m_pRulerH;
    CRulerCtrl* m_pRulerV;
    CStatic* m_pWidthLabel;
    CStatic* m_pHeightLabel;
    CStatic* m_pImageSizeLabel;
    CStatic* m_pUnitLabel;
    short m_nZoom;
    short m_nToolMode;
    short m_nOriginX;  // hundredths of an inch at the top-left corner
    short m_nOriginY;
    int m_nUnit;
    BOOL m_bImageLoaded;
    TBitmapFile m_Image;
    unsigned char* m_pWork;         // the tone-mapped image, 24-bit rows
    const unsigned char* m_pSource;  // the image's pixels, owned by m_Image
    BITMAPINFO m_WorkInfo;          // the header and first colour of the image, for 24 bits
    BOOL m_bGreySource;
    HCURSOR m_hCursor;
    int m_nFirstY, m_nFirstX, m_nSecondY, m_nSecondX;  // client pixels
    BOOL m_bDragging;
    short m_nSavedTop, m_nSavedBottom, m_nSavedRight, m_nSavedLeft;
    CDC m_MemDC;
    CBitmap m_MemBitmap;
    HGDIOBJ m_hOldBitmap;
    ScanSettings* m_pSettings;
    CRectTracker m_Tracker;
    CRect m_ClientRect;
    int m_nWidth;   // W
    int m_nHeight;  // H
};
