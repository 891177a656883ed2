/*
 * Reads the headers and colours of an uncompressed BMP into one fixed-size memory block, loads its
 * pixels into a DIB section, and shrinks them to a framed 100 by 100 thumbnail. Open comes first
 * and sets the error code that the later steps test. CreateCBitmap then opens the same path again
 * to load the pixels, and CreateThumbNail averages them from the section, so without that step the
 * thumbnail holds only the frame. The destructor releases the header block, the palette and the
 * bitmap.
 */
#include "source/ui/bitmap_file.h"

#include <climits>
#include <cstring>
#include <new>

#include "framework/afxwin.h"

namespace {

const WORD kSignatureBM = 0x4D42;  // "BM"
const WORD kSignatureQZ = 0x5A51;  // "QZ"
const DWORD kFileHeaderSize = 14;
const DWORD kCoreHeaderSize = 12;
const DWORD kInfoHeaderSize = 40;
const DWORD kMaxColors = 256;
// Room for the larger header and a full colour table, so one block size serves every accepted bit
// depth.
const DWORD kInfoBlockSize = kInfoHeaderSize + kMaxColors * sizeof(RGBQUAD);  // 1,064
const UINT kPixelChunk = 409600;
const int kThumbSize = 100;
// Longest side of the picture on the 100-pixel canvas. The rest is for the frame and shadow: with
// a height of 88 the lowest shadow line is at 88 + 11 = 99, the last row.
const long kThumbImage = 88;

// The blocks stay locked while in use, hence the unlock before the free. Clearing the caller's
// handle makes a second call do nothing.
void FreeGlobal(HGLOBAL& block)
{
    if (block) {
        GlobalUnlock(block);
        GlobalFree(block);
        block = nullptr;
    }
}

bool IsSupportedBitCount(WORD bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 24;
}

// Rewrites a 12-byte core header and its 3-byte colours in the block as a
// 40-byte info header with 4-byte colours.
void WidenCoreHeader(BYTE* block)
{
    BITMAPCOREHEADER core;
    memcpy(&core, block, sizeof core);
    // Depths of 1, 4 and 8 bits have 2, 16 and 256 table entries. A 24-bit image has none, so only
    // its header is widened.
    DWORD colors = core.bcBitCount <= 8 ? 1u << core.bcBitCount : 0;
    // Last entry first: each 4-byte entry lies beyond the 3-byte one it comes from.
    for (DWORD i = colors; i-- > 0;) {
        // Entry 255 moves from byte 12 + 765 = 777 to byte 40 + 1020 = 1060 and ends exactly at
        // the end of the 1,064-byte block.
        const BYTE* from = block + kCoreHeaderSize + 3 * i;
        RGBQUAD quad = {from[0], from[1], from[2], 0};
        memcpy(block + kInfoHeaderSize + 4 * i, &quad, sizeof quad);
    }
    // Written after the colours have moved, since these 40 bytes cover the core header and the
    // first 28 bytes of the old colour table.
    BITMAPINFOHEADER info = {};
    info.biSize = kInfoHeaderSize;
    info.biWidth = core.bcWidth;
    info.biHeight = core.bcHeight;
    info.biPlanes = 1;
    info.biBitCount = core.bcBitCount;
    memcpy(block, &info, sizeof info);
}

// Bytes in one stored line, rounded up to a multiple of four: 10 pixels of 24 bits are 240 bits,
// or 30 bytes, and give 271 / 32 * 4 = 32.
long long RowBytes(long width, int bits)
{
    return (static_cast<long long>(width) * bits + 31) / 32 * 4;
}

// Detaches the DIB section from its CBitmap, deletes both and reports
// whether the section could be deleted.
bool ReleaseBitmap(CBitmap*& bitmap, HBITMAP& section, void*& bits)
{
    bool deleted = true;
    if (bitmap) {
        // Detached so that the CBitmap destructor does not delete the section too, and the result
        // of the deletion can be seen here.
        HGDIOBJ object = bitmap->Detach();
        deleted = !object || ::DeleteObject(object);
        delete bitmap;
        bitmap = nullptr;
        section = nullptr;
    }
    // The pixel memory belongs to the section, so the pointer must not outlive it.
    bits = nullptr;
    return deleted;
}

// The box rule shared by the down-scalers: the W x H image to tw x th boxes,
// each box's value written at (x + c, y + th - r) of the 100-pixel rows.
// sum(left, top, width, height) gives a box's colour.
template <class BoxValue>
void ShrinkBoxes(long W, long H, int tw, int th, int x, int y, RGBTRIPLE* destination, BoxValue value)
{
    if (tw <= 0 || th <= 0 || W <= 0 || H <= 0 || !destination)
        return;
    // The box size is split into a whole part and a remainder: 250 lines into 100 boxes give qy =
    // 2 and ry = 50.
    const long qy = H / th, ry = H % th, qx = W / tw, rx = W % tw;
    long rowError = 0, columnError = 0;
    for (long r = 0; r < th; ++r) {
        // The remainder is spread by an error sum, and a box gets one more line whenever the sum
        // passes th. For 250 lines into 100 boxes the heights begin 2, 2, 3, 2, 3.
        rowError += ry;
        long boxHeight = qy;
        if (rowError > th) {
            ++boxHeight;
            rowError -= th;
        }
        // The start is computed from r itself and not by adding up heights: in the same example
        // box 3 starts at 3 * 2 + 3 * 50 / 100 = 7.
        const long top = static_cast<long>(r * qy + static_cast<long long>(r) * ry / th);
        for (long c = 0; c < tw; ++c) {
            columnError += rx;
            long boxWidth = qx;
            if (columnError > tw) {
                ++boxWidth;
                columnError -= tw;
            }
            const long left = static_cast<long>(c * qx + static_cast<long long>(c) * rx / tw);
            // A target larger than the image would reach past it.
            const long width = left + boxWidth > W ? W - left : boxWidth;
            const long height = top + boxHeight > H ? H - top : boxHeight;
            // Rows are written from the bottom up, because the first line in memory is the lowest
            // one of a bottom-up image. With y = 5 and th = 88, box row 0 goes to row 93 and row
            // 87 to row 6.
            const long px = x + c, py = y + th - r;
            // An empty box would mean a division by zero in the averages, and a position outside
            // the canvas a write past the destination. Such boxes are skipped and their pixel
            // keeps the canvas colour.
            if (width <= 0 || height <= 0 || px < 0 || px >= kThumbSize || py < 0 || py >= kThumbSize)
                continue;
            destination[py * kThumbSize + px] = value(left, top, width, height);
        }
    }
}

// Rounds a level to one of 37 greys in steps of seven: 0 becomes 3, 100 becomes 101, and 255 stays
// 255, so the result still fits a byte.
RGBTRIPLE Grey(unsigned long long v)
{
    BYTE level = static_cast<BYTE>(7 * (v / 7) + 3);
    return RGBTRIPLE{level, level, level};
}

// The count must not be zero, which ShrinkBoxes ensures by skipping empty boxes. The parts are in
// the blue, green, red order of RGBTRIPLE.
RGBTRIPLE Mean(unsigned long long blue, unsigned long long green, unsigned long long red, unsigned long long count)
{
    return RGBTRIPLE{static_cast<BYTE>(blue / count), static_cast<BYTE>(green / count), static_cast<BYTE>(red / count)};
}

// The mean colour of a box of a palette image; index(line, column) gives a
// pixel's colour-table entry.
template <class PixelIndex>
RGBTRIPLE PaletteBoxMean(const BYTE* bits, long stride, const RGBQUAD* colors, long left, long top, long bw,
                         long bh, PixelIndex index)
{
    unsigned long long blue = 0, green = 0, red = 0;
    for (long row = top; row < top + bh; ++row) {
        // The line offset is computed in 64 bits, so a large image does not overflow it.
        const BYTE* line = bits + static_cast<long long>(row) * stride;
        for (long column = left; column < left + bw; ++column) {
            const RGBQUAD& color = colors[index(line, column)];
            blue += color.rgbBlue;
            green += color.rgbGreen;
            red += color.rgbRed;
        }
    }
    return Mean(blue, green, red, static_cast<unsigned long long>(bw) * bh);
}

}  // namespace

// Starts with errOpen, so the size, colour and palette calls return zero or null until Open
// succeeds.
TBitmapFile::TBitmapFile()
    : m_FileHeader(), m_pInfo(nullptr), m_pInfoHeader(nullptr), m_pColors(nullptr), m_pBits(nullptr),
      m_hInfo(nullptr), m_ErrorCode(errOpen), m_hSection(nullptr), m_hPalette(nullptr), m_pPalette(nullptr),
      m_bCore(0), m_pBitmap(nullptr), m_szFileName()
{
}

TBitmapFile::TBitmapFile(const TBitmapFile& other) = default;

TBitmapFile& TBitmapFile::operator=(const TBitmapFile& other) = default;

TBitmapFile::~TBitmapFile()
{
    FreeGlobal(m_hInfo);
    FreeGlobal(m_hPalette);
    // Deleting fails, for example, while the bitmap is still selected into a device context, and
    // the user is then told.
    if (m_pBitmap && !ReleaseBitmap(m_pBitmap, m_hSection, m_pBits))
        AfxMessageBox("bitmap detach error");
}

// Being noexcept, it may return null, in which case the new expression yields null and no
// constructor runs. The memory is zero-filled and stays locked for the life of the object.
void* TBitmapFile::operator new(size_t size) noexcept
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!block)
        return nullptr;
    void* pointer = GlobalLock(block);
    if (!pointer)
        GlobalFree(block);
    return pointer;
}

void TBitmapFile::operator delete(void* pointer) noexcept
{
    if (!pointer)
        return;
    // The handle was not kept by operator new, so it is looked up from the locked pointer.
    HGLOBAL block = GlobalHandle(pointer);
    FreeGlobal(block);
}

int TBitmapFile::Open(const char* path, UINT flags, CFileException* error)
{
    // The previous file's headers go first, and the pointers into them are cleared, so a failed
    // call leaves none of them dangling.
    FreeGlobal(m_hInfo);
    m_pInfo = nullptr;
    m_pInfoHeader = nullptr;
    m_pColors = nullptr;
    m_bCore = 0;
    // The error code is set ahead of the checks it covers, so a plain return of FALSE already
    // carries the right cause.
    m_ErrorCode = errOpen;
    // The path must fit with its terminator, because CreateCBitmap001 opens the file again by this
    // copy.
    if (!path || strlen(path) >= sizeof m_szFileName)
        return FALSE;
    strcpy(m_szFileName, path);

    CFile file;
    if (!file.Open(path, flags, error))
        return FALSE;
    const LONG length = file.GetLength();
    if (length < 0)
        return FALSE;

    // From here a failure means bad contents, unless a more exact code is set before returning.
    m_ErrorCode = errNotBitmap;
    if (file.Read(&m_FileHeader, kFileHeaderSize) != kFileHeaderSize)
        return FALSE;
    if (m_FileHeader.bfType != kSignatureBM && m_FileHeader.bfType != kSignatureQZ)
        return FALSE;
    // The real length replaces the one stored in the file, because CreateCBitmap001 works out from
    // it how many pixel bytes there are.
    m_FileHeader.bfSize = static_cast<DWORD>(length);

    // Zero-filled, so colours that the file does not supply are black.
    m_hInfo = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kInfoBlockSize);
    BYTE* block = m_hInfo ? static_cast<BYTE*>(GlobalLock(m_hInfo)) : nullptr;
    if (!block) {
        FreeGlobal(m_hInfo);
        m_ErrorCode = errMemory;
        return FALSE;
    }
    m_pInfo = reinterpret_cast<BITMAPINFO*>(block);
    m_pInfoHeader = reinterpret_cast<BITMAPINFOHEADER*>(block);
    m_pColors = reinterpret_cast<RGBQUAD*>(block + kInfoHeaderSize);

    // The headers and colours lie between the file header and the pixels,
    // which start before the end of the file. A gap after the colours is
    // not read.
    const DWORD offset = m_FileHeader.bfOffBits;
    if (offset <= kFileHeaderSize || offset >= static_cast<DWORD>(length))
        return FALSE;
    // Reads up to the pixels but never more than the block holds: a pixel offset of 54 gives 40
    // bytes, and 1078 gives 1,064.
    const DWORD headerBytes = offset - kFileHeaderSize < kInfoBlockSize ? offset - kFileHeaderSize : kInfoBlockSize;
    if (file.Read(block, headerBytes) != headerBytes)
        return FALSE;
    // With fewer than four bytes read there is no complete size field, and zero makes the next
    // test fail.
    const DWORD headerSize = headerBytes >= sizeof(DWORD) ? m_pInfoHeader->biSize : 0;
    if ((headerSize != kCoreHeaderSize && headerSize != kInfoHeaderSize) || headerBytes < headerSize)
        return FALSE;

    if (headerSize == kCoreHeaderSize) {
        m_bCore = 1;
        const BITMAPCOREHEADER* core = reinterpret_cast<const BITMAPCOREHEADER*>(block);
        // Core sizes are unsigned 16-bit values, so zero is the only one to refuse.
        if (core->bcWidth == 0 || core->bcHeight == 0)
            return FALSE;
        // Checked before widening, because WidenCoreHeader derives the number of table entries
        // from the depth.
        if (!IsSupportedBitCount(core->bcBitCount)) {
            m_ErrorCode = errBitDepth;
            return FALSE;
        }
        WidenCoreHeader(block);
    }

    BITMAPINFOHEADER& info = *m_pInfoHeader;
    // A negative height is accepted and marks a top-down image. LONG_MIN is refused because
    // GetHeight could not negate it.
    if (info.biWidth <= 0 || info.biHeight == 0 || info.biHeight == LONG_MIN)
        return FALSE;
    if (info.biCompression != BI_RGB) {
        m_ErrorCode = errCompressed;
        return FALSE;
    }
    // Zero is allowed for uncompressed images, and the pixel size is worked out from width, depth
    // and height where it is needed.
    info.biSizeImage = 0;
    if (!IsSupportedBitCount(info.biBitCount)) {
        m_ErrorCode = errBitDepth;
        return FALSE;
    }
    // The graphics calls read this many colours: never past the block.
    if (info.biClrUsed > kMaxColors)
        info.biClrUsed = kMaxColors;
    m_ErrorCode = errNone;
    return TRUE;
}

TBitmapFile::ERRORCODE TBitmapFile::GetErrorCode()
{
    return m_ErrorCode;
}

long TBitmapFile::GetWidth()
{
    return m_ErrorCode == errNone ? m_pInfoHeader->biWidth : 0;
}

long TBitmapFile::GetHeight()
{
    if (m_ErrorCode != errNone)
        return 0;
    return m_pInfoHeader->biHeight < 0 ? -m_pInfoHeader->biHeight : m_pInfoHeader->biHeight;
}

// A positive height means that the lines are stored from the bottom up.
int TBitmapFile::IsUpSideDown()
{
    return m_ErrorCode == errNone && m_pInfoHeader->biHeight > 0;
}

// For 24 bits this is 16,777,216, which takes the default branch in CreateThumbNail.
long TBitmapFile::GetColorNum()
{
    return m_ErrorCode == errNone ? 1L << m_pInfoHeader->biBitCount : 0;
}

BITMAPINFO* TBitmapFile::GetBITMAPINFO()
{
    return m_pInfo;
}

BITMAPINFOHEADER* TBitmapFile::GetBITMAPINFOHEADER()
{
    return m_pInfoHeader;
}

RGBQUAD* TBitmapFile::GetRGBQUAD()
{
    return m_pColors;
}

void* TBitmapFile::GetBmpbit()
{
    return m_pBits;
}

BITMAPFILEHEADER* TBitmapFile::GetBITMAPFILEHEADER()
{
    return &m_FileHeader;
}

long TBitmapFile::GetFileLength()
{
    return static_cast<long>(m_FileHeader.bfSize);
}

short TBitmapFile::GetXrel()
{
    if (m_ErrorCode != errNone)
        return 0;
    // Converts pixels per metre to pixels per inch and drops the fraction: 3780 gives 96.012 and
    // so 96, while 11811 gives 299.9994 and so 299.
    return static_cast<short>(static_cast<long>(m_pInfoHeader->biXPelsPerMeter * 0.025400000000000002));
}

short TBitmapFile::GetYrel()
{
    if (m_ErrorCode != errNone)
        return 0;
    return static_cast<short>(static_cast<long>(m_pInfoHeader->biYPelsPerMeter * 0.025400000000000002));
}

// The returned bitmap stays the object's own: the next call or the destructor deletes it, so the
// caller must not.
CBitmap* TBitmapFile::CreateCBitmap(CDC* dc, int unused)
{
    if (m_ErrorCode != errNone)
        return nullptr;
    ReleaseBitmap(m_pBitmap, m_hSection, m_pBits);
    m_pBitmap = new (std::nothrow) CBitmap;
    if (!m_pBitmap)
        return nullptr;
    if (!CreateCBitmap001(dc)) {
        delete m_pBitmap;
        m_pBitmap = nullptr;
        return nullptr;
    }
    // From here the CBitmap holds the section, and ReleaseBitmap has to detach it again before
    // deleting.
    m_pBitmap->Attach(m_hSection);
    return m_pBitmap;
}

// Creates the section and fills it from the file. It fails only when there is no section. If the
// file can't be opened or ends early, the result is still TRUE, and the pixels not read keep their
// initial content.
int TBitmapFile::CreateCBitmap001(CDC* dc)
{
    if (m_ErrorCode != errNone)
        return FALSE;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc ? dc->m_hDC : nullptr, m_pInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !bits) {
        if (section)
            ::DeleteObject(section);
        return FALSE;
    }
    m_hSection = section;
    m_pBits = bits;

    CFile file;
    if (!file.Open(m_szFileName, CFile::modeRead | CFile::shareDenyWrite))
        return TRUE;
    const DWORD offset = m_FileHeader.bfOffBits;
    long long available = static_cast<long long>(m_FileHeader.bfSize) - offset;
    // Only whole groups of four bytes are read, so 1,003 remaining bytes count as 1,000.
    available -= available % 4;
    const long long sectionBytes = RowBytes(m_pInfoHeader->biWidth, m_pInfoHeader->biBitCount) * GetHeight();
    // The smaller of the two sizes, so a file with extra data after its pixels cannot write past
    // the section.
    long long wanted = available < sectionBytes ? available : sectionBytes;
    if (wanted <= 0 || file.Seek(static_cast<LONG>(offset), CFile::begin) != static_cast<LONG>(offset))
        return TRUE;
    BYTE* to = static_cast<BYTE*>(m_pBits);
    while (wanted > 0) {
        const UINT chunk = wanted < kPixelChunk ? static_cast<UINT>(wanted) : kPixelChunk;
        // A read may return less than asked, so the position moves by what arrived, and zero ends
        // the loop.
        const UINT got = file.Read(to, chunk);
        if (got == 0)
            break;
        to += got;
        wanted -= got;
    }
    return TRUE;
}

// The palette belongs to the object, and each call frees the one before, so an earlier returned
// pointer is no longer valid.
LOGPALETTE* TBitmapFile::CreateLogPalette()
{
    if (m_ErrorCode != errNone)
        return nullptr;
    const int bits = m_pInfoHeader->biBitCount;
    // One stands for a 24-bit image, which gets a palette with no entries.
    const DWORD count = bits <= 8 ? 1u << bits : 1;
    FreeGlobal(m_hPalette);
    m_pPalette = nullptr;
    m_hPalette = GlobalAlloc(GMEM_FIXED, count * 4 + 8);
    if (!m_hPalette)
        return nullptr;
    m_pPalette = static_cast<LOGPALETTE*>(GlobalLock(m_hPalette));
    m_pPalette->palVersion = 0x300;
    m_pPalette->palNumEntries = static_cast<WORD>(count == 1 ? 0 : count);
    // Copied part by part, because a colour table entry starts with blue and a palette entry with
    // red.
    for (DWORD i = 0; i < m_pPalette->palNumEntries; ++i) {
        const RGBQUAD& color = m_pColors[i];
        m_pPalette->palPalEntry[i] = PALETTEENTRY{color.rgbRed, color.rgbGreen, color.rgbBlue, color.rgbReserved};
    }
    return m_pPalette;
}

// Builds a new palette to look at, which also frees any palette returned earlier by
// CreateLogPalette.
int TBitmapFile::IsGrayScale()
{
    if (m_ErrorCode != errNone || m_pInfoHeader->biBitCount != 8)
        return FALSE;
    const LOGPALETTE* palette = CreateLogPalette();
    if (!palette)
        return FALSE;
    for (WORD i = 0; i < palette->palNumEntries; ++i) {
        const PALETTEENTRY& entry = palette->palPalEntry[i];
        if (entry.peRed != entry.peGreen || entry.peGreen != entry.peBlue)
            return FALSE;
    }
    return TRUE;
}

// The destination must hold 100 * 100 entries, or 30,000 bytes. The return value is zero on
// failure and otherwise holds the picture's height and width.
long TBitmapFile::CreateThumbNail(CDC* dc, RGBTRIPLE* destination)
{
    if (m_ErrorCode != errNone || !dc || !destination)
        return 0;
    const long W = GetWidth(), H = GetHeight();

    CDC memory;
    CBitmap canvas;
    if (!memory.CreateCompatibleDC(dc) || !canvas.CreateCompatibleBitmap(dc, kThumbSize, kThumbSize))
        return 0;
    CGdiObject* oldBitmap = memory.SelectObject(&canvas);
    const RECT all = {0, 0, kThumbSize, kThumbSize};
    memory.FillSolidRect(&all, 0xFFFFFF);

    long w = W, h = H;
    // Scales the longer side to 88 and keeps the proportions: 1000 by 500 becomes 88 by 44.
    // Smaller images keep their size. A very flat one can reach zero, as 2000 by 10 does, and then
    // only the frame is drawn.
    if (W > kThumbImage || H > kThumbImage) {
        if (H >= W) {
            h = kThumbImage;
            w = static_cast<long>(kThumbImage * static_cast<long long>(W) / H);
        } else {
            w = kThumbImage;
            h = static_cast<long>(kThumbImage * static_cast<long long>(H) / W);
        }
    }
    // Centres the picture. At the full width of 88 this gives 5, which puts the left frame line at
    // column 0 and the outer shadow at column 99.
    int x = static_cast<int>((98 - w) / 2);
    if (x < 5)
        x = 5;

    CPen frame(PS_SOLID, 1, 0xC4C4C4);
    CPen shadow(PS_SOLID, 1, 0x7F7F7F);
    CGdiObject* oldPen = memory.SelectObject(&frame);
    memory.MoveTo(x - 5, 0);
    memory.LineTo(x + w + 4, 0);
    memory.LineTo(x + w + 4, h + 9);
    memory.LineTo(x - 5, h + 9);
    memory.LineTo(x - 5, 0);
    memory.SelectObject(&shadow);
    memory.MoveTo(x - 4, h + 10);
    memory.LineTo(x + w + 5, h + 10);
    memory.LineTo(x + w + 5, 0);
    memory.MoveTo(x - 3, h + 11);
    memory.LineTo(x + w + 6, h + 11);
    memory.LineTo(x + w + 6, 1);
    // The pens must leave the device context before their destructors delete them.
    memory.SelectObject(oldPen);
    // The canvas is read once it is no longer selected.
    memory.SelectObject(oldBitmap);

    BITMAPINFO rows = {};
    rows.bmiHeader.biSize = kInfoHeaderSize;
    rows.bmiHeader.biWidth = kThumbSize;
    // A negative height asks for the top row first, which is the row order ShrinkBoxes counts in.
    // A row of 300 bytes is already a multiple of four, so the rows follow each other without
    // padding.
    rows.bmiHeader.biHeight = -kThumbSize;
    rows.bmiHeader.biPlanes = 1;
    rows.bmiHeader.biBitCount = 24;
    GetDIBits(memory.m_hDC, canvas, 0, kThumbSize, destination, &rows, DIB_RGB_COLORS);

    switch (GetColorNum()) {
    case 2:
        ShrinkBW(w, h, x, 5, destination);
        break;
    case 16:
        Shrink16(w, h, x, 5, destination);
        break;
    case 256:
        // With a grey table the pixel bytes are averaged directly, without a colour lookup.
        if (IsGrayScale())
            Shrink256gray(w, h, x, 5, destination);
        else
            Shrink256Color(w, h, x, 5, destination);
        break;
    default:
        ShrinkTrueColor(w, h, x, 5, destination);
        break;
    }
    // Height in the upper 16 bits, width in the lower: 88 by 44 gives 0x002C0058.
    return static_cast<long>((static_cast<unsigned long>(h) << 16) | (static_cast<unsigned long>(w) & 0xFFFF));
}

void TBitmapFile::ShrinkBW(int width, int height, int x, int y, RGBTRIPLE* destination)
{
    // The pixel pointer is null until CreateCBitmap has built a section, and the canvas then stays
    // as it is.
    if (m_ErrorCode != errNone || !m_pBits)
        return;
    const long W = GetWidth();
    // One bit per pixel, padded to four bytes: a width of 10 needs 2 bytes and takes 4.
    const long stride = ((W + 7) / 8 + 3) / 4 * 4;
    const BYTE* bits = static_cast<const BYTE*>(m_pBits);
    ShrinkBoxes(W, GetHeight(), width, height, x, y, destination, [&](long left, long top, long bw, long bh) {
        unsigned long long ones = 0;
        for (long row = top; row < top + bh; ++row) {
            const BYTE* line = bits + static_cast<long long>(row) * stride;
            // The leftmost pixel is the highest bit of its byte, so column 10 is bit 5 of byte 1.
            for (long column = left; column < left + bw; ++column)
                ones += (line[column / 8] >> (7 - column % 8)) & 1;
        }
        // The share of set bits becomes the grey level, without the colour table: 3 of 9 give 85,
        // which Grey turns into 87.
        return Grey(ones * 255 / (static_cast<unsigned long long>(bw) * bh));
    });
}

void TBitmapFile::Shrink16(int width, int height, int x, int y, RGBTRIPLE* destination)
{
    if (m_ErrorCode != errNone || !m_pBits)
        return;
    const long W = GetWidth();
    // Two pixels per byte, padded to four: a width of 9 needs 5 bytes and takes 8.
    const long stride = ((W + 1) / 2 + 3) / 4 * 4;
    const BYTE* bits = static_cast<const BYTE*>(m_pBits);
    const RGBQUAD* colors = m_pColors;
    ShrinkBoxes(W, GetHeight(), width, height, x, y, destination, [&](long left, long top, long bw, long bh) {
        return PaletteBoxMean(bits, stride, colors, left, top, bw, bh, [](const BYTE* line, long column) {
            const BYTE pair = line[column / 2];
            // The left pixel of a pair is in the upper half: column 4 is the upper half of byte 2,
            // column 5 the lower.
            return column % 2 ? pair & 0x0F : pair >> 4;
        });
    });
}

void TBitmapFile::Shrink256Color(int width, int height, int x, int y, RGBTRIPLE* destination)
{
    if (m_ErrorCode != errNone || !m_pBits)
        return;
    const long W = GetWidth();
    // One byte per pixel, so a width of 10 takes 12 bytes.
    const long stride = (W + 3) / 4 * 4;
    const BYTE* bits = static_cast<const BYTE*>(m_pBits);
    const RGBQUAD* colors = m_pColors;
    ShrinkBoxes(W, GetHeight(), width, height, x, y, destination, [&](long left, long top, long bw, long bh) {
        return PaletteBoxMean(bits, stride, colors, left, top, bw, bh,
                              [](const BYTE* line, long column) { return line[column]; });
    });
}

void TBitmapFile::Shrink256gray(int width, int height, int x, int y, RGBTRIPLE* destination)
{
    if (m_ErrorCode != errNone || !m_pBits)
        return;
    const long W = GetWidth();
    const long stride = (W + 3) / 4 * 4;
    const BYTE* bits = static_cast<const BYTE*>(m_pBits);
    ShrinkBoxes(W, GetHeight(), width, height, x, y, destination, [&](long left, long top, long bw, long bh) {
        // The pixel values themselves are summed as grey levels, and the colour table is not
        // consulted.
        unsigned long long sum = 0;
        for (long row = top; row < top + bh; ++row) {
            const BYTE* line = bits + static_cast<long long>(row) * stride;
            for (long column = left; column < left + bw; ++column)
                sum += line[column];
        }
        return Grey(sum / (static_cast<unsigned long long>(bw) * bh));
    });
}

void TBitmapFile::ShrinkTrueColor(int width, int height, int x, int y, RGBTRIPLE* destination)
{
    if (m_ErrorCode != errNone || !m_pBits)
        return;
    const long W = GetWidth();
    // Three bytes per pixel, so a width of 10 needs 30 bytes and takes 32.
    const long stride = (3 * W + 3) / 4 * 4;
    const BYTE* bits = static_cast<const BYTE*>(m_pBits);
    ShrinkBoxes(W, GetHeight(), width, height, x, y, destination, [&](long left, long top, long bw, long bh) {
        unsigned long long blue = 0, green = 0, red = 0;
        for (long row = top; row < top + bh; ++row) {
            // Starts at the left edge of the box, three bytes for each pixel skipped, and the
            // stored order is blue, green, red.
            const BYTE* pixel = bits + static_cast<long long>(row) * stride + 3 * left;
            for (long column = 0; column < bw; ++column, pixel += 3) {
                blue += pixel[0];
                green += pixel[1];
                red += pixel[2];
            }
        }
        return Mean(blue, green, red, static_cast<unsigned long long>(bw) * bh);
    });
}
