#include "image_buffer.h"

#include <windows.h>

#include <cstdlib>

#include "../../framework/afx_gdi.h"

namespace {

// The boxes of one axis: box i starts at i x q + (i x r) / n and takes q
// source pixels, one more whenever the running sum of r reaches n. The
// boxes tile the source exactly, the last one ending on its last pixel. A
// destination larger than the source gives boxes of 0, which take the one
// pixel they start on.
class CBoxes {
public:
    CBoxes(int source, int count) : m_q(source / count), m_r(source % count), m_count(count), m_sum(0) {}
    int Start(int i) const
    {
        return static_cast<int>(static_cast<int64_t>(i) * m_q + static_cast<int64_t>(i) * m_r / m_count);
    }
    // The size of the next box; boxes are taken in order.
    int NextSize()
    {
        int size = m_q;
        m_sum += m_r;
        if (m_sum >= m_count) {
            m_sum -= m_count;
            ++size;
        }
        return size > 0 ? size : 1;
    }

private:
    int m_q;
    int m_r;
    int m_count;
    int m_sum;
};

// Runs the shared box rule; Sample(row, firstX, width, sums) adds the box's
// values of one source row into sums[0..channels). One row of a box stays
// far below 2^32 (255 x its width), so a row is summed in 32 bits, which
// on this 32-bit target is half the work of 64.
template <int Channels, class Sample>
void Shrink(int dstWidth, int dstHeight, unsigned char* dst, int srcWidth, int srcHeight, int srcBits,
            const unsigned char* src, unsigned scale, Sample sample)
{
    if (dstWidth <= 0 || dstHeight <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return;
    const int srcStride = BytesPerRow(srcBits, srcWidth);
    const int dstStride = BytesPerRow(24, dstWidth);
    CBoxes rows(srcHeight, dstHeight);
    CBoxes columns(srcWidth, dstWidth);
    for (int y = 0; y < dstHeight; ++y) {
        const int top = rows.Start(y);
        const int height = rows.NextSize();
        unsigned char* out = dst + static_cast<int64_t>(y) * dstStride;
        for (int x = 0; x < dstWidth; ++x) {
            const int left = columns.Start(x);
            const int width = columns.NextSize();
            uint64_t sums[Channels] = {};
            for (int row = top; row < top + height; ++row)
                sample(src + static_cast<int64_t>(row) * srcStride, left, width, sums);
            const uint64_t area = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
            if (Channels == 1) {
                const unsigned char v = static_cast<unsigned char>(sums[0] * scale / area);
                out[0] = out[1] = out[2] = v;
            } else {
                for (int c = 0; c < Channels; ++c)
                    out[c] = static_cast<unsigned char>(sums[c] / area);
            }
            out += 3;
        }
    }
}

void FillPalette(CPalette& palette, void (*fill)(PALETTEENTRY*))
{
    const size_t size = sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY);
    LOGPALETTE* logical = static_cast<LOGPALETTE*>(malloc(size));
    if (!logical)
        return;
    logical->palVersion = 0x300;
    logical->palNumEntries = 256;
    fill(logical->palPalEntry);
    palette.CreatePalette(logical);
    free(logical);
}

void SetEntry(PALETTEENTRY* entry, int red, int green, int blue)
{
    entry->peRed = static_cast<BYTE>(red);
    entry->peGreen = static_cast<BYTE>(green);
    entry->peBlue = static_cast<BYTE>(blue);
    entry->peFlags = 0;
}

}  // namespace

void FlipRows(unsigned char* buffer, int rows, int bytesPerRow)
{
    // Byte by byte, so no scratch row is needed.
    for (int i = 0; i < rows / 2; ++i) {
        unsigned char* a = buffer + static_cast<int64_t>(i) * bytesPerRow;
        unsigned char* b = buffer + static_cast<int64_t>(rows - 1 - i) * bytesPerRow;
        for (int k = 0; k < bytesPerRow; ++k) {
            const unsigned char t = a[k];
            a[k] = b[k];
            b[k] = t;
        }
    }
}

void SwapRedBlue(unsigned char* buffer, int rows, int bytesPerRow)
{
    const int groups = bytesPerRow / 3;
    for (int i = 0; i < rows; ++i) {
        unsigned char* p = buffer + static_cast<int64_t>(i) * bytesPerRow;
        for (int g = 0; g < groups; ++g, p += 3) {
            const unsigned char t = p[0];
            p[0] = p[2];
            p[2] = t;
        }
    }
}

void ShrinkBw1ToRgb24(int dstWidth, int dstHeight, unsigned char* dst, int srcWidth, int srcHeight,
                      const unsigned char* src)
{
    Shrink<1>(dstWidth, dstHeight, dst, srcWidth, srcHeight, 1, src, 255,
              [](const unsigned char* row, int left, int width, uint64_t* sums) {
                  uint32_t sum = 0;
                  for (int x = left; x < left + width; ++x)
                      sum += (row[x >> 3] >> (7 - (x & 7))) & 1;
                  sums[0] += sum;
              });
}

void ShrinkGray8ToRgb24(int dstWidth, int dstHeight, unsigned char* dst, int srcWidth, int srcHeight,
                        const unsigned char* src)
{
    Shrink<1>(dstWidth, dstHeight, dst, srcWidth, srcHeight, 8, src, 1,
              [](const unsigned char* row, int left, int width, uint64_t* sums) {
                  uint32_t sum = 0;
                  for (int x = left; x < left + width; ++x)
                      sum += row[x];
                  sums[0] += sum;
              });
}

void ShrinkRgb24ToRgb24(int dstWidth, int dstHeight, unsigned char* dst, int srcWidth, int srcHeight,
                        const unsigned char* src)
{
    Shrink<3>(dstWidth, dstHeight, dst, srcWidth, srcHeight, 24, src, 1,
              [](const unsigned char* row, int left, int width, uint64_t* sums) {
                  uint32_t blue = 0, green = 0, red = 0;
                  for (const unsigned char* p = row + 3 * left; p < row + 3 * (left + width); p += 3) {
                      blue += p[0];
                      green += p[1];
                      red += p[2];
                  }
                  sums[0] += blue;
                  sums[1] += green;
                  sums[2] += red;
              });
}

void MakeGrayPalette(CPalette& palette)
{
    FillPalette(palette, [](PALETTEENTRY* entries) {
        for (int i = 0; i < 256; ++i)
            SetEntry(&entries[i], i, i, i);
    });
}

void MakeColorCubePalette(CPalette& palette)
{
    FillPalette(palette, [](PALETTEENTRY* entries) {
        int i = 0;
        for (; i < 36; ++i)
            SetEntry(&entries[i], 3 + 7 * i, 3 + 7 * i, 3 + 7 * i);
        for (int blue = 0; blue < 6; ++blue) {
            for (int green = 0; green < 6; ++green) {
                for (int red = 0; red < 6; ++red)
                    SetEntry(&entries[i++], 51 * red, 51 * green, 51 * blue);
            }
        }
        for (; i < 256; ++i)
            SetEntry(&entries[i], 255, 255, 255);
    });
}
