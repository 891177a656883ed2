/*
 * Builds and checks scanned-page images for transfer tests. Packed DIB memory, BMP files,
 * generated pages and strips received piece by piece all end up as a DibImage, whose rows are
 * stored bottom-up as in a DIB but addressed from the top through TopRow. A test can therefore
 * assemble strips with Add, or read a finished DIB, and use Compare against the page FakePage
 * generates for the same mode and size. A separate helper answers the progress dialog through a
 * dialog script.
 */
#include "transfer_support.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "source/core/image_buffer.h"
#include "source/ui/scan_progress_res.h"
#include "tests/fakes/fake_control.h"

// FakePage and CStripImage both take their depth from here, so images made for the same mode agree
// in depth. Modes not listed fall through to 1 bit.
int BitsOfMode(int scanMode)
{
    return scanMode == 4 ? 24 : scanMode == 1 || scanMode == 64 ? 8 : 1;
}

int32_t DibImage::BytesPerRow() const
{
    return ::BytesPerRow(bits, width);
}

// Counts the bytes that hold pixels, without row padding. Partial bytes round up: 10 pixels at 1
// bit give (10 + 7) / 8 = 2, and 5 pixels at 4 bits give 3.
int32_t DibImage::DataBytes() const
{
    return bits == 24 ? 3 * width : bits == 8 ? width : bits == 4 ? (width + 1) / 2 : (width + 7) / 8;
}

const uint8_t* DibImage::TopRow(int32_t y) const
{
    return rows.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(BytesPerRow());
}

// Returns a description of the first difference, or an empty string when there is none. Padding
// bytes are not compared.
std::string DibImage::Compare(const DibImage& other) const
{
    std::ostringstream out;
    if (width != other.width || height != other.height || bits != other.bits) {
        out << "size " << width << "x" << height << "x" << bits << " against " << other.width << "x"
            << other.height << "x" << other.bits;
        return out.str();
    }
    // Palettes count only when both images have one, so a generated page, which has none, can
    // still match a DIB that does.
    if (!palette.empty() && !other.palette.empty() && palette != other.palette)
        return "palettes differ";
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* a = TopRow(y);
        const uint8_t* b = other.TopRow(y);
        for (int32_t x = 0; x < DataBytes(); ++x) {
            if (a[x] != b[x]) {
                out << "row " << y << " (from the top), byte " << x << ": " << int(a[x]) << " against "
                    << int(b[x]);
                return out.str();
            }
        }
    }
    return "";
}

// Fields of the image are filled before the last size check, so its contents are meaningful only
// when this returns true.
bool ReadPackedDib(const void* data, size_t size, DibImage* image)
{
    if (size < sizeof(BITMAPINFOHEADER))
        return false;
    // Copied out because the header may be unaligned: in a BMP file it starts at offset 14.
    BITMAPINFOHEADER h;
    memcpy(&h, data, sizeof(h));
    if (h.biSize != sizeof(h) || h.biWidth <= 0 || h.biHeight <= 0 || h.biPlanes != 1 || h.biCompression != BI_RGB)
        return false;
    image->width = h.biWidth;
    image->height = h.biHeight;
    image->bits = h.biBitCount;
    image->xPelsPerMeter = h.biXPelsPerMeter;
    const size_t paletteBytes = 4 * static_cast<size_t>(h.biClrUsed);
    const size_t rowBytes = static_cast<size_t>(image->BytesPerRow()) * static_cast<size_t>(image->height);
    // The size must match exactly, which also keeps the palette and row copies below inside the
    // buffer.
    if (image->BytesPerRow() == 0 || size != sizeof(h) + paletteBytes + rowBytes || h.biSizeImage != rowBytes)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    image->palette.assign(h.biClrUsed, 0);
    memcpy(image->palette.data(), bytes + sizeof(h), paletteBytes);
    image->rows.assign(bytes + sizeof(h) + paletteBytes, bytes + size);
    return true;
}

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ReadBmpFile(const std::string& path, DibImage* image)
{
    const std::vector<uint8_t> bytes = FileBytes(path);
    if (bytes.size() < sizeof(BITMAPFILEHEADER))
        return false;
    BITMAPFILEHEADER fh;
    memcpy(&fh, bytes.data(), sizeof(fh));
    if (fh.bfType != 0x4d42 || fh.bfSize != bytes.size() || fh.bfReserved1 != 0 || fh.bfReserved2 != 0)
        return false;
    if (!ReadPackedDib(bytes.data() + sizeof(fh), bytes.size() - sizeof(fh), image))
        return false;
    // The pixel offset must leave no gap after the palette; this needs the palette size just read.
    return fh.bfOffBits == sizeof(fh) + sizeof(BITMAPINFOHEADER) + 4 * image->palette.size();
}

DibImage FakePage(int scanMode, int32_t width, int32_t rows)
{
    DibImage image;
    image.width = width;
    image.height = rows;
    image.bits = BitsOfMode(scanMode);
    const int32_t bpr = image.BytesPerRow();
    // Zero fill leaves the padding at zero, since the loop writes only data bytes.
    image.rows.assign(static_cast<size_t>(bpr) * static_cast<size_t>(rows), 0);
    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* row = const_cast<uint8_t*>(image.TopRow(y));
        for (int32_t x = 0; x < image.DataBytes(); ++x)
            row[x] = FakePageByte(y, x);
    }
    return image;
}

CStripImage::CStripImage(int scanMode, int32_t width, int32_t height) : m_bColour(scanMode == 4)
{
    m_Image.width = width;
    m_Image.height = height;
    m_Image.bits = BitsOfMode(scanMode);
    m_Image.rows.assign(static_cast<size_t>(m_Image.BytesPerRow()) * static_cast<size_t>(height), 0);
}

// Strips are placed by their offset from the top, so they may arrive in any order. The row length
// must equal the padded length of the image.
bool CStripImage::Add(const uint8_t* data, uint32_t bytesPerRow, uint32_t rows, uint32_t yOffset)
{
    const int32_t bpr = m_Image.BytesPerRow();
    if (bytesPerRow != static_cast<uint32_t>(bpr) || yOffset + rows > static_cast<uint32_t>(m_Image.height))
        return false;
    for (uint32_t i = 0; i < rows; ++i) {
        const uint8_t* src = data + static_cast<size_t>(i) * bytesPerRow;
        uint8_t* dst = const_cast<uint8_t*>(m_Image.TopRow(static_cast<int32_t>(yOffset + i)));
        memcpy(dst, src, bytesPerRow);
        if (m_bColour) {
            // Swaps the first and third byte of each pixel, so 1, 2, 3 becomes 3, 2, 1, the
            // blue-first order of a DIB.
            for (int32_t x = 0; x + 2 < m_Image.DataBytes(); x += 3)
                std::swap(dst[x], dst[x + 2]);
        }
    }
    return true;
}

void HandleProgressDialog(CDialogScript& script, bool cancel)
{
    script.OnDialog([cancel](HWND dialog) {
        // Returning false leaves dialogs without a progress bar unclaimed by this handler.
        if (!GetDlgItem(dialog, IDC_PROGRESS_BAR))
            return false;
        // Posted rather than sent, so the handler returns before the dialog processes the cancel.
        if (cancel)
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    });
}
