// The page scanner's shared helpers.
#pragma once

#include <cstdint>

#include "image_buffer.h"

// Bits per pixel of a scan mode: 8 for grey, 24 for colour, 1 otherwise.
inline int BitsForScanMode(int scanMode)
{
    return scanMode == 1 || scanMode == 64 ? 8 : scanMode == 4 ? 24 : 1;
}
