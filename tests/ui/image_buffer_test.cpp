// The pixel-row helpers: row lengths, row flip, red/blue swap, the three
// down-scalers (against a plain box average written here) and the palettes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/afxwin.h"
#include "source/core/image_buffer.h"

namespace {

// Takes the destination width, height and bytes first, then the same three for the source. The
// three scalers share this signature, so one loop can drive them all.
typedef void (*ShrinkFn)(int, int, unsigned char*, int, int, const unsigned char*);

// Ties a source depth to the scaler that reads it; the output is 24-bit in each case.
struct Format {
    const char* name;
    int bits;
    ShrinkFn shrink;
};
const Format kBw1 = {"1-bit", 1, ShrinkBw1ToRgb24};
const Format kGray8 = {"8-bit", 8, ShrinkGray8ToRgb24};
const Format kRgb24 = {"24-bit", 24, ShrinkRgb24ToRgb24};

// Channel c of source pixel (x, y); a 1-bit pixel reads 0 or 255.
int SourceValue(const Format& f, const std::vector<unsigned char>& src, int width, int x, int y, int c)
{
    // Source rows are padded, so a row starts at y times BytesPerRow and not at y times the pixel
    // width.
    const unsigned char* row = src.data() + static_cast<size_t>(y) * BytesPerRow(f.bits, width);
    switch (f.bits) {
    case 1:
        // The leftmost pixel is the top bit of its byte: x = 9 reads byte 1 with mask 0x40.
        return (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
    case 8:
        return row[x];
    default:
        return row[3 * x + c];
    }
}

// Destination pixel i of n covers the source pixels from i x s / n up to
// (i + 1) x s / n, at least one.
void Box(int i, int n, int s, int* first, int* count)
{
    *first = static_cast<int>(static_cast<int64_t>(i) * s / n);
    // The 64-bit product keeps i x s from overflowing. Shrinking 5 to 2 gives boxes 0-1 and 2-4.
    // Enlarging 2 to 5 gives empty ranges for some i, and the minimum count of one then repeats
    // source pixels 0, 0, 0, 1, 1.
    const int end = static_cast<int>(static_cast<int64_t>(i + 1) * s / n);
    *count = end > *first ? end - *first : 1;
}

// Works out the expected picture the slow way: for each destination pixel and channel it sums the
// whole box through SourceValue and divides once. It shares nothing with the scalers except
// BytesPerRow.
std::vector<unsigned char> Reference(const Format& f, int dw, int dh, int sw, int sh, const std::vector<unsigned char>& src)
{
    const int stride = BytesPerRow(24, dw);
    // The same fill as the scaler's buffer gets in the test, so comparing whole vectors also shows
    // that the padding bytes were left alone.
    std::vector<unsigned char> dst(static_cast<size_t>(stride) * dh, 0xEE);
    for (int y = 0; y < dh; ++y) {
        int top, height;
        Box(y, dh, sh, &top, &height);
        for (int x = 0; x < dw; ++x) {
            int left, width;
            Box(x, dw, sw, &left, &width);
            for (int c = 0; c < 3; ++c) {
                int64_t sum = 0;
                for (int yy = top; yy < top + height; ++yy)
                    for (int xx = left; xx < left + width; ++xx)
                        sum += SourceValue(f, src, sw, xx, yy, f.bits == 24 ? c : 0);
                // The division drops the fraction, and the scalers must round the same way: 10 +
                // 21 over two pixels gives 15.
                dst[static_cast<size_t>(y) * stride + 3 * x + c] = static_cast<unsigned char>(sum / (width * height));
            }
        }
    }
    return dst;
}

// A source with every byte different from its neighbours.
std::vector<unsigned char> Source(const Format& f, int width, int height, uint32_t seed)
{
    std::vector<unsigned char> src(static_cast<size_t>(BytesPerRow(f.bits, width)) * height);
    for (unsigned char& b : src) {
        // A linear congruential step in wrapping unsigned arithmetic, so a seed gives the same
        // bytes on each run. The low bits of such a generator repeat quickly, so the byte is taken
        // from bits 16 to 23.
        seed = seed * 1103515245u + 12345u;
        b = static_cast<unsigned char>(seed >> 16);
    }
    return src;
}

TEST(ImageBufferTest, RowLengthsArePaddedToFourBytes)
{
    const struct {
        // 33 one-bit pixels need 5 bytes and pad to 8; 5 pixels of 24 bits need 15 and pad to 16.
        // The 16-bit case expects 0, the answer for a depth the helper does not handle.
        int bits, width, expected;
    } cases[] = {{1, 9, 4}, {1, 33, 8}, {4, 9, 8}, {8, 5, 8}, {24, 5, 16}, {24, 4, 12}, {16, 100, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, BytesPerRow(c.bits, c.width)) << c.bits << " bits, " << c.width << " pixels";
}

TEST(ImageBufferTest, DownScalersAverageTheirBoxes)
{
    const struct {
        const Format* format;
        int sw, sh, dw, dh;
    } cases[] = {
        {&kGray8, 4, 4, 2, 2},
        {&kGray8, 5, 1, 2, 1},
        {&kGray8, 7, 5, 3, 2},
        {&kGray8, 100, 37, 9, 4},
        {&kRgb24, 4, 4, 2, 2},
        {&kRgb24, 7, 5, 3, 2},
        {&kRgb24, 50, 13, 11, 6},
        // 1-bit boxes that start and end inside a byte.
        {&kBw1, 13, 3, 4, 2},
        {&kBw1, 29, 7, 5, 3},
        {&kBw1, 8, 8, 3, 3},
        // Larger than the source: pixels repeat, nothing is read outside.
        {&kGray8, 2, 2, 5, 3},
        {&kBw1, 3, 1, 8, 2},
        {&kRgb24, 1, 1, 4, 4},
        {&kRgb24, 3, 10, 7, 4},
    };
    // The seed grows by one per case, so cases of equal size still get different pictures.
    uint32_t seed = 7;
    for (const auto& c : cases) {
        const Format& f = *c.format;
        const std::vector<unsigned char> src = Source(f, c.sw, c.sh, seed++);
        std::vector<unsigned char> dst(static_cast<size_t>(BytesPerRow(24, c.dw)) * c.dh, 0xEE);
        f.shrink(c.dw, c.dh, dst.data(), c.sw, c.sh, src.data());
        // The row padding stays as it was, in the reference too.
        EXPECT_EQ(Reference(f, c.dw, c.dh, c.sw, c.sh, src), dst)
            << f.name << " " << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
    }
}

TEST(ImageBufferTest, FiveToTwoTakesBoxesOfTwoAndThreeWithTheLastPixel)
{
    // Five pixels and three padding bytes. The padding is 0, so a box running past the fifth pixel
    // would lower the average.
    const unsigned char src[8] = {10, 20, 30, 40, 251, 0, 0, 0};
    unsigned char dst[8] = {};
    ShrinkGray8ToRgb24(2, 1, dst, 5, 1, src);
    EXPECT_EQ(15, dst[0]);
    EXPECT_EQ(15, dst[2]);
    // The second pixel starts at byte 3 and averages source pixels 2 to 4: 321 / 3 = 107.
    EXPECT_EQ((30 + 40 + 251) / 3, dst[3]);
    EXPECT_EQ((30 + 40 + 251) / 3, dst[5]);

    // The last source row and column reach the last destination pixel.
    std::vector<unsigned char> corner(static_cast<size_t>(BytesPerRow(8, 5)) * 5, 0);
    // The one non-zero pixel, at row 4, column 4. Destination pixel (1, 1) covers rows and columns
    // 2 to 4, nine pixels, so it becomes 252 / 9 = 28, while pixel (0, 0) covers rows and columns
    // 0 and 1 and stays 0.
    corner[static_cast<size_t>(4) * BytesPerRow(8, 5) + 4] = 252;
    unsigned char out[2 * 8] = {};
    ShrinkGray8ToRgb24(2, 2, out, 5, 5, corner.data());
    EXPECT_EQ(0, out[0]);
    EXPECT_EQ(252 / 9, out[8 + 3]);
}

TEST(ImageBufferTest, AllWhiteBitsGiveWhite)
{
    std::vector<unsigned char> src(static_cast<size_t>(BytesPerRow(1, 21)) * 6, 0xFF);
    std::vector<unsigned char> dst(static_cast<size_t>(BytesPerRow(24, 5)) * 2, 0);
    // 21 columns into 5 gives boxes of 4, 4, 4, 4 and 5 pixels, three rows high. A full box must
    // come out as exactly 255, so a miscounted bit or a wrong divisor shows.
    ShrinkBw1ToRgb24(5, 2, dst.data(), 21, 6, src.data());
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(255, dst[static_cast<size_t>(y) * BytesPerRow(24, 5) + i]);
}

TEST(ImageBufferTest, DownScalersIgnoreSizesOfZeroOrLess)
{
    const unsigned char src[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // In the order of the scaler's arguments: destination width and height, then source width and
    // height. One bad value in any of the four places must leave the destination untouched.
    const int sizes[][4] = {{0, 1, 4, 4}, {1, 0, 4, 4}, {1, 1, 0, 4}, {1, 1, 4, 0}, {-2, 1, 4, 4}, {1, 1, 4, -1}};
    for (const auto& s : sizes) {
        for (ShrinkFn shrink : {ShrinkBw1ToRgb24, ShrinkGray8ToRgb24, ShrinkRgb24ToRgb24}) {
            unsigned char dst[64];
            memset(dst, 0xEE, sizeof(dst));
            shrink(s[0], s[1], dst, s[2], s[3], src);
            for (unsigned char b : dst)
                ASSERT_EQ(0xEE, b) << s[0] << "x" << s[1] << " from " << s[2] << "x" << s[3];
        }
    }
}

TEST(ImageBufferTest, FlipRowsReversesTheirOrderInPlace)
{
    // An odd count has a middle row that stays put, an even one has none, and with 0 rows the
    // vector is empty and its data pointer may be null.
    const struct {
        int rows;
        const char* before;
        const char* after;
    } cases[] = {{1, "A", "A"}, {3, "ABC", "CBA"}, {4, "ABCD", "DCBA"}, {0, "", ""}};
    for (const auto& c : cases) {
        // Rows of 8 bytes, each filled with its letter and a row number.
        std::vector<unsigned char> buffer;
        // The last byte of a row is its letter plus 32 ('A', 65, becomes 97), so a flip that also
        // reversed the bytes inside a row would fail.
        for (int i = 0; i < c.rows; ++i)
            for (int k = 0; k < 8; ++k)
                buffer.push_back(static_cast<unsigned char>(c.before[i] + (k == 7 ? 32 : 0)));
        FlipRows(buffer.data(), c.rows, 8);
        for (int i = 0; i < c.rows; ++i)
            for (int k = 0; k < 8; ++k)
                EXPECT_EQ(c.after[i] + (k == 7 ? 32 : 0), buffer[static_cast<size_t>(i) * 8 + k])
                    << c.rows << " rows, row " << i;
    }
}

TEST(ImageBufferTest, SwapRedBlueKeepsThePadding)
{
    // Two rows of two pixels, 6 bytes each, with two marked padding bytes after them.
    unsigned char rows[16] = {1, 2, 3, 4, 5, 6, 0xAA, 0xBB, 7, 8, 9, 10, 11, 12, 0xCC, 0xDD};
    SwapRedBlue(rows, 2, 8);
    const unsigned char expected[16] = {3, 2, 1, 6, 5, 4, 0xAA, 0xBB, 9, 8, 7, 12, 11, 10, 0xCC, 0xDD};
    EXPECT_EQ(0, memcmp(expected, rows, sizeof(rows)));
    // The swap is its own inverse, so a second call brings back the first values.
    SwapRedBlue(rows, 2, 8);
    EXPECT_EQ(1, rows[0]);
    EXPECT_EQ(3, rows[2]);
}

PALETTEENTRY Entry(const CPalette& palette, UINT index)
{
    // Zeroed first, so that a failed read compares as zeros and not as stray memory.
    PALETTEENTRY e = {};
    EXPECT_EQ(1u, palette.GetPaletteEntries(index, 1, &e)) << "entry " << index;
    return e;
}

void ExpectEntry(const CPalette& palette, UINT index, int red, int green, int blue)
{
    const PALETTEENTRY e = Entry(palette, index);
    EXPECT_EQ(red, e.peRed) << "entry " << index;
    EXPECT_EQ(green, e.peGreen) << "entry " << index;
    EXPECT_EQ(blue, e.peBlue) << "entry " << index;
}

TEST(ImageBufferTest, GreyPaletteHoldsEveryGrey)
{
    CPalette palette;
    MakeGrayPalette(palette);
    ASSERT_NE(nullptr, palette.GetSafeHandle());
    // With no buffer given, GetPaletteEntries returns the number of entries in the palette.
    EXPECT_EQ(256u, palette.GetPaletteEntries(0, 0, nullptr));
    for (UINT i : {0u, 1u, 128u, 254u, 255u})
        ExpectEntry(palette, i, static_cast<int>(i), static_cast<int>(i), static_cast<int>(i));
}

TEST(ImageBufferTest, ColourPaletteHoldsGreysThenTheCubeThenWhite)
{
    CPalette palette;
    MakeColorCubePalette(palette);
    ASSERT_NE(nullptr, palette.GetSafeHandle());
    EXPECT_EQ(256u, palette.GetPaletteEntries(0, 0, nullptr));
    // Entries 0 to 35 are greys, 3 + 7 x i, ending at 248. The cube follows at 36 + r + 6g + 36b
    // with levels in steps of 51: entry 250 is r = 4, g = 5, b = 5, so 204, 255, 255. The cube
    // ends with white at 251, and 252 to 255 are white too.
    const struct {
        UINT index;
        int r, g, b;
    } entries[] = {
        {0, 3, 3, 3},        {1, 10, 10, 10},     {35, 248, 248, 248}, {36, 0, 0, 0},
        {37, 51, 0, 0},      {41, 255, 0, 0},     {42, 0, 51, 0},      {72, 0, 0, 51},
        {250, 204, 255, 255}, {251, 255, 255, 255}, {252, 255, 255, 255}, {253, 255, 255, 255},
        {254, 255, 255, 255}, {255, 255, 255, 255},
    };
    for (const auto& e : entries)
        ExpectEntry(palette, e.index, e.r, e.g, e.b);

    // A new palette replaces the one the object held.
    MakeGrayPalette(palette);
    // Entry 36 is black in the colour palette and 36 in the grey one, so it tells the two apart.
    ExpectEntry(palette, 36, 36, 36, 36);
}

}  // namespace
