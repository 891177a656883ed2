// A BMP file read into memory and made drawable: its headers and colour
// table in one global memory block, its pixels in a DIB section, a logical
// palette, and a framed 100 x 100 thumbnail.
//
// PELTRADS.ds exports this class for other programs. Its members take the
// framework's CFileException, CDC and CBitmap, and the class layout is fixed
// by this header, so a client must be built with the same compiler (MinGW-w64
// i686 g++) against this header and the framework headers, and link the data
// source's import library.
//
// Copies are shallow: copy construction and assignment copy every member, so
// both objects refer to the same memory blocks, DIB section and CBitmap, and
// only one of them may be destroyed. Assignment does not release what the
// target held.
#pragma once

#include <windows.h>

#include <cstddef>

#include "framework/afx_file.h"
#include "framework/afx_gdi.h"

// PELTRADS.def names every member, so the class carries no dllexport of its
// own (that would export its vtable and type information as well).
class TBitmapFile {
public:
    // The outcome of the last Open.
    enum ERRORCODE : int {
        errNone = 0,
        errMemory = 1,
        errOpen = 2,        // cannot be opened; also the state of a new object
        errNotBitmap = 3,   // signature, header size or header fields
        errCompressed = 4,
        errBitDepth = 5,
    };

    TBitmapFile();
    TBitmapFile(const TBitmapFile& other);
    TBitmapFile& operator=(const TBitmapFile& other);
    ~TBitmapFile();

    // Heap instances live in movable, zero-initialised global memory, kept
    // locked. Null when the memory cannot be had (no object is built then).
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* pointer) noexcept;

    // Reads and checks the headers and colour table; the pixels are read by
    // CreateCBitmap. TRUE on success; the reason of a failure is GetErrorCode.
    virtual int Open(const char* path, UINT flags = CFile::modeRead | CFile::shareDenyWrite,
                     CFileException* error = nullptr);

    ERRORCODE GetErrorCode();
    // The header values; 0 while no image is open.
    long GetWidth();
    long GetHeight();     // absolute value
    int IsUpSideDown();   // TRUE for rows stored bottom-up
    long GetColorNum();   // 1 << bit count
    BITMAPINFO* GetBITMAPINFO();
    BITMAPINFOHEADER* GetBITMAPINFOHEADER();
    RGBQUAD* GetRGBQUAD();
    void* GetBmpbit();    // the DIB section's pixels, null before CreateCBitmap
    BITMAPFILEHEADER* GetBITMAPFILEHEADER();
    long GetFileLength();
    // Dots per inch from the header's pixels per metre, truncated.
    short GetXrel();
    short GetYrel();

    // Makes the DIB section from the file, owned by this object (the int is
    // not used). Null while no image is open or when no section can be made.
    CBitmap* CreateCBitmap(CDC* dc, int unused);
    // Makes the DIB section and reads the pixels into it; TRUE when the
    // section was made (it stays unfilled when the file cannot be read).
    int CreateCBitmap001(CDC* dc);
    // A palette of the colour table, owned by this object; null while no
    // image is open or when no memory is left.
    LOGPALETTE* CreateLogPalette();
    // TRUE for 256 colours that are all grey.
    int IsGrayScale();

protected:
    // Draws a framed thumbnail of the image (CreateCBitmap first) into 100 x
    // 100 pixels, rows from the top. Returns its width in the low and its
    // height in the high 16 bits.
    long CreateThumbNail(CDC* dc, RGBTRIPLE* destination);
    // Area-averaging down-scalers into the 100 x 100 destination: the image
    // to width x height pixels with its first stored row at the bottom.
    void ShrinkBW(int width, int height, int x, int y, RGBTRIPLE* destination);
    void Shrink16(int width, int height, int x, int y, RGBTRIPLE* destination);
    void Shrink256Color(int width, int height, int x, int y, RGBTRIPLE* destination);
    void Shrink256gray(int width, int height, int x, int y, RGBTRIPLE* destination);
    void ShrinkTrueColor(int width, int height, int x, int y, RGBTRIPLE* destination);

    BITMAPFILEHEADER m_FileHeader;     // size field: the file length measured at open
    BITMAPINFO* m_pInfo;               // in the info block
    BITMAPINFOHEADER* m_pInfoHeader;   // the same address
    RGBQUAD* m_pColors;                // 40 bytes after the info header
    void* m_pBits;
    HGLOBAL m_hInfo;                   // 40-byte header and 256 colours
    ERRORCODE m_ErrorCode;
    HBITMAP m_hSection;
    HGLOBAL m_hPalette;
    LOGPALETTE* m_pPalette;
    int m_bCore;                       // the file had a 12-byte core header
    CBitmap* m_pBitmap;                // wraps m_hSection
    char m_szFileName[MAX_PATH];
};
