// The modeless window beside the scan of one page: progress bar, Cancel and
// a live down-scaled preview of the rows received. The scanning code calls
// Update after every strip; Update also keeps the thread's messages going,
// which is what lets the user cancel. With the indicators off it does the
// same work hidden, without a preview.
#pragma once

#include <windows.h>

#include <cstdint>

#include "../../framework/afxwin.h"

class CScanProgressDlg : public CDialog {
public:
    // Made with new; the window exists when the constructor returns. The
    // caller ends it with DestroyWindow, and the object deletes itself.
    // rowsPerStrip is the caller's strip height; it is not kept.
    CScanProgressDlg(CWnd* parent, UINT templateId, int16_t scanMode, int16_t preview, int imageWidth,
                     int imageHeight, int rowsPerStrip);
    ~CScanProgressDlg() override;

    // One strip: percent done and the strip's rows in the page's format
    // (last scanned row first, rows padded to 4 bytes). FALSE once the user
    // has cancelled.
    BOOL Update(int percent, int rows, const void* strip);

    BOOL IsCancelled() const { return m_bCancelled; }
    int GetPreviewWidth() const { return m_nPreviewWidth; }
    int GetPreviewHeight() const { return m_nPreviewHeight; }
    int GetRowsFilled() const { return m_nRowsFilled; }
    HGLOBAL GetPreviewHandle() const { return m_hPreview; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void PostNcDestroy() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnPaint();

    DECLARE_MESSAGE_MAP()

private:
    void SetUpPreview();
    void AddRows(int rows, const unsigned char* strip);
    void FreePreview();

    int16_t m_nScanMode;
    int16_t m_nPreview;  // 1: shown with the live preview; 0: hidden
    int m_nImageWidth;
    int m_nImageHeight;
    int m_nRowsReceived;
    int m_nPreviewWidth;  // a multiple of 4
    int m_nPreviewHeight;
    int m_nRowsFilled;
    BOOL m_bCancelled;  // set by Cancel, never cleared
    CPalette m_Palette;
    // The preview rows top-down, then one spare row and the scratch row.
    HGLOBAL m_hPreview;
    unsigned char* m_pPreview;
    unsigned char* m_pScratchRow;
    BITMAPINFOHEADER m_PreviewHeader;
    int m_nPreviewStride;
    CProgressCtrl m_Progress;
};
