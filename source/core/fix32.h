// Conversions between TWAIN's fixed-point values and the source's units.
#pragma once

#include <cmath>

#include "../../shared/twain_types.h"

// A value in hundredths (of an inch) as TW_FIX32 of value / 100.
inline TW_FIX32 HundredthsToFix32(int hundredths)
{
    int32_t v = static_cast<int32_t>(hundredths * 0.01 * 65536.0 + 0.5);
    TW_FIX32 f;
    f.Whole = static_cast<TW_INT16>(v >> 16);
    f.Frac = static_cast<TW_UINT16>(v & 0xffff);
    return f;
}

inline TW_FIX32 IntToFix32(int value)
{
    int32_t v = static_cast<int32_t>(value * 65536.0 + 0.5);
    TW_FIX32 f;
    f.Whole = static_cast<TW_INT16>(v >> 16);
    f.Frac = static_cast<TW_UINT16>(v & 0xffff);
    return f;
}

// Back to hundredths, rounded to the nearest, so that a value read back
// from its TW_FIX32 is the value itself.
inline int32_t Fix32ToHundredths(TW_FIX32 f)
{
    return static_cast<int32_t>(std::floor((f.Whole + f.Frac / 65536.0) * 100.0 + 0.5));
}
