// Helpers on pixel rows: row lengths, the memory transfer's reordering of a
// strip for the host, the progress dialog's down-scalers and palettes.
//
// Rows are padded to a multiple of 4 bytes. 1-bit rows hold 8 pixels a byte,
// the leftmost in the top bit, 1 meaning white; 8-bit rows one grey byte a
// pixel; 24-bit rows three bytes a pixel.
#pragma once

#include <cstdint>

class CPalette;

// Length of one image row, rounded up to a multiple of 4 bytes; 0 for a bit
// count other than 1, 4, 8 or 24.
inline int32_t BytesPerRow(int bits, int32_t width)
{
    switch (bits) {
    case 1:
        return ((width + 7) / 8 + 3) / 4 * 4;
    case 4:
        return ((width + 1) / 2 + 3) / 4 * 4;
    case 8:
        return (width + 3) / 4 * 4;
    case 24:
        return (3 * width + 3) / 4 * 4;
    default:
        return 0;
    }
}

// Reverses the order of the rows in place (row i with row rows - 1 - i).
void FlipRows(unsigned char* buffer, int rows, int bytesPerRow);

// Exchanges the first and third byte of each 3-byte group of every row, for
// bytesPerRow / 3 groups: blue, green, red pixels become red, green, blue.
void SwapRedBlue(unsigned char* buffer, int rows, int bytesPerRow);

// Area-average down-scalers from a 1-, 8- or 24-bit source of srcWidth x
// srcHeight pixels to a 24-bit destination of dstWidth x dstHeight. Each
// destination pixel averages its box of the source; a destination larger
// than the source repeats source pixels. Nothing happens when a size is 0 or
// negative.
void ShrinkBw1ToRgb24(int dstWidth, int dstHeight, unsigned char* dst, int srcWidth, int srcHeight,
                      const unsigned char* src);
void ShrinkGray8ToRgb24(int dstWidth, int dstHeight, unsigned char* dst, int srcWidth, int srcHeight,
                        const unsigned char* src);
void ShrinkRgb24ToRgb24(int dstWidth, int dstHeight, unsigned char* dst, int srcWidth, int srcHeight,
                        const unsigned char* src);

// A 256-entry logical palette attached to palette: the greys 0 to 255, or
// 36 greys (3 + 7 i), the 6 x 6 x 6 colour cube (red fastest) and four
// whites. Nothing happens when the memory for it cannot be had.
void MakeGrayPalette(CPalette& palette);
void MakeColorCubePalette(CPalette& palette);
