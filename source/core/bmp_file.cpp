/*
 * Writes uncompressed BMP files at their final length with a grey palette, and later cuts one down
 * to fewer rows. Rows are stored bottom-up, so the first scanned ones sit at the end of the file,
 * and shortening means moving that tail up behind the palette. Both operations go through helpers
 * that seek first and treat a partial transfer as a failure. Lengths are calculated in 64 bits and
 * checked before they are narrowed to the 32-bit header fields.
 */
#include "bmp_file.h"

#include <windows.h>

#include <cstring>

#include "../../framework/afxwin.h"
#include "image_buffer.h"

namespace {

const WORD kBmpType = 0x4d42;  // "BM"

// Owns an open file and closes it on every way out of a scope. Copying is disabled because two
// owners would close the same handle twice. The test is against INVALID_HANDLE_VALUE, not null, as
// that is what CreateFileA returns on failure.
class CFileHandle {
public:
    explicit CFileHandle(HANDLE h) : m_h(h) {}
    ~CFileHandle()
    {
        if (IsOpen())
            CloseHandle(m_h);
    }
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;
    bool IsOpen() const { return m_h != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_h; }

private:
    HANDLE m_h;
};

bool SeekTo(HANDLE file, int64_t offset)
{
    LARGE_INTEGER pos;
    pos.QuadPart = offset;
    return SetFilePointerEx(file, pos, nullptr, FILE_BEGIN) != 0;
}

bool WriteAt(HANDLE file, int64_t offset, const void* data, DWORD size)
{
    DWORD written = 0;
    return SeekTo(file, offset) && WriteFile(file, data, size, &written, nullptr) && written == size;
}

bool ReadAt(HANDLE file, int64_t offset, void* data, DWORD size)
{
    DWORD read = 0;
    return SeekTo(file, offset) && ReadFile(file, data, size, &read, nullptr) && read == size;
}

// SetEndOfFile acts at the current file position, so the seek decides the new length, whether
// longer or shorter.
bool SetLength(HANDLE file, int64_t length)
{
    return SeekTo(file, length) && SetEndOfFile(file);
}

}  // namespace

int PaletteEntries(int bits)
{
    switch (bits) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

int64_t BmpHeaderSize(int bits)
{
    if (BytesPerRow(bits, 1) == 0)
        return 0;
    // The fixed headers take 14 + 40 = 54 bytes. With four bytes per palette entry that makes 62
    // for 1 bit, 1078 for 8 bits and 54 for 24 bits.
    return sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + 4 * PaletteEntries(bits);
}

int64_t BmpFileSize(int bits, int32_t width, int32_t height)
{
    return BmpHeaderSize(bits) + static_cast<int64_t>(height) * BytesPerRow(bits, width);
}

int CreateBmpFile(const char* path, int bits, int dpi, int32_t width, int32_t height)
{
    const int64_t headerSize = BmpHeaderSize(bits);
    const int64_t length = BmpFileSize(bits, width, height);
    if (headerSize == 0 || width <= 0 || height <= 0 || length > kMaxBmpFileSize)
        return -1;
    // Asks for headroom beyond the file itself: half its length, or a flat 5,000,000 bytes from
    // 10,000,000 up. A 4,000,000-byte page needs 6,000,000 free.
    const int64_t extra = length >= 10000000 ? 5000000 : length / 2;
    if (!HasFreeDiskSpace(length + extra))
        return 0;

    // Sized for the largest palette and zeroed; only the first headerSize bytes are written to the
    // file.
    unsigned char header[sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + 4 * 256] = {};
    const int palette = PaletteEntries(bits);
    auto* fh = reinterpret_cast<BITMAPFILEHEADER*>(header);
    fh->bfType = kBmpType;
    fh->bfSize = static_cast<DWORD>(length);
    fh->bfOffBits = static_cast<DWORD>(headerSize);
    auto* ih = reinterpret_cast<BITMAPINFOHEADER*>(header + sizeof(BITMAPFILEHEADER));
    ih->biSize = sizeof(BITMAPINFOHEADER);
    ih->biWidth = width;
    ih->biHeight = height;
    ih->biPlanes = 1;
    ih->biBitCount = static_cast<WORD>(bits);
    ih->biCompression = BI_RGB;
    ih->biSizeImage = static_cast<DWORD>(length - headerSize);
    // Dots per inch to dots per metre, in whole numbers: 300 dpi gives 3,000,000 / 254 = 11811.
    ih->biXPelsPerMeter = dpi * 10000 / 254;
    ih->biYPelsPerMeter = ih->biXPelsPerMeter;
    ih->biClrUsed = static_cast<DWORD>(palette);
    ih->biClrImportant = static_cast<DWORD>(palette);
    auto* colors = reinterpret_cast<RGBQUAD*>(ih + 1);
    for (int i = 0; i < palette; ++i) {
        // 1 bit: black and white; 4 bits: greys in steps of 16 up to white.
        BYTE grey = bits == 1 ? static_cast<BYTE>(i * 255) : bits == 4 ? static_cast<BYTE>(i == 15 ? 255 : 16 * i)
                                                                        : static_cast<BYTE>(i);
        // At 4 bits, entry 14 is 224, and entry 15 is 255 where the step alone would give 240.
        colors[i].rgbBlue = colors[i].rgbGreen = colors[i].rgbRed = grey;
        colors[i].rgbReserved = 0;
    }

    // The inner scope closes the file before the check below. It is opened without sharing, so
    // DeleteFileA would fail while the handle is open.
    bool ok;
    {
        CFileHandle file(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.IsOpen())
            return 0;
        ok = WriteAt(file.Get(), 0, header, static_cast<DWORD>(headerSize)) && SetLength(file.Get(), length);
    }
    if (!ok) {
        DeleteFileA(path);
        return 0;
    }
    return 1;
}

int TruncateBmpFile(const char* path, int32_t rows, void* buffer, uint32_t bufferSize)
{
    if (rows < 0 || !buffer || bufferSize == 0)
        return 0;
    CFileHandle file(
        CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen())
        return 0;
    // Only the two fixed headers are read and rewritten; the palette behind them stays where it
    // is.
    unsigned char headers[sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)];
    if (!ReadAt(file.Get(), 0, headers, sizeof(headers)))
        return 0;
    auto* fh = reinterpret_cast<BITMAPFILEHEADER*>(headers);
    auto* ih = reinterpret_cast<BITMAPINFOHEADER*>(headers + sizeof(BITMAPFILEHEADER));

    // The old pixel area ends where the old file did; the rows to keep must
    // lie inside it, behind the headers.
    LARGE_INTEGER fileSize;
    if (!GetFileSizeEx(file.Get(), &fileSize))
        return 0;
    const int32_t bpr = BytesPerRow(ih->biBitCount, ih->biWidth);
    const int64_t keep = static_cast<int64_t>(rows) * bpr;
    const int64_t oldEnd = fh->bfSize;
    // These checks keep every later offset inside the file. Since rows is not negative, comparing
    // it with biHeight also turns away top-down files, whose height is negative.
    if (fh->bfType != kBmpType || ih->biSize != sizeof(BITMAPINFOHEADER) || ih->biWidth <= 0 || bpr <= 0 ||
        rows > ih->biHeight || oldEnd > fileSize.QuadPart || fh->bfOffBits < sizeof(headers) ||
        oldEnd - keep < fh->bfOffBits)
        return 0;

    // With a 1078-byte header and 50 rows of 100 bytes the old end is 6078. Keeping 20 rows makes
    // keep 2000 and from 4078, and those bytes move to 1078.
    const int64_t from = oldEnd - keep;
    ih->biHeight = rows;
    ih->biSizeImage = static_cast<DWORD>(keep);
    fh->bfSize = static_cast<DWORD>(fh->bfOffBits + keep);
    if (!WriteAt(file.Get(), 0, headers, sizeof(headers)))
        return 0;
    // Front to back: the destination lies before the source.
    for (int64_t done = 0; done < keep;) {
        const DWORD piece = static_cast<DWORD>(keep - done < bufferSize ? keep - done : bufferSize);
        // Each piece is read whole before it is written. Areas that overlap are therefore no
        // problem, and a small buffer only means more rounds.
        if (!ReadAt(file.Get(), from + done, buffer, piece) ||
            !WriteAt(file.Get(), fh->bfOffBits + done, buffer, piece))
            return 0;
        done += piece;
    }
    return SetLength(file.Get(), fh->bfSize) ? 1 : 0;
}

bool HasFreeDiskSpace(int64_t bytes)
{
    const CWinApp* app = AfxGetApp();
    const char* help = app ? app->GetHelpFilePath() : "";
    if (strlen(help) < 3)
        return false;
    // The first three characters, such as C:\, name the drive's root, which is why a shorter path
    // is refused above.
    char root[4] = {help[0], help[1], help[2], '\0'};
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters))
        return false;
    // Widening the first factor makes the whole product 64-bit: 8 sectors of 512 bytes times
    // 10,000,000 clusters is about 41 billion and would not fit in 32 bits.
    const uint64_t free = static_cast<uint64_t>(sectorsPerCluster) * bytesPerSector * freeClusters;
    return bytes <= 0 || free >= static_cast<uint64_t>(bytes);
}
