// The page scanner's shared helpers.
#pragma once

#include <cstdint>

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

// Bits per pixel of a scan mode: 8 for grey, 24 for colour, 1 otherwise.
inline int BitsForScanMode(int scanMode)
{
    return scanMode == 1 || scanMode == 64 ? 8 : scanMode == 4 ? 24 : 1;
}
