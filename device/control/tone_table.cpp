/*
 * Computes a 256-entry tone curve in integer steps after a rounded power function, with
 * AdjustChannelValue limiting the caller's values first.
 */
#include "tone_table.h"

#include <cmath>

#include "scanner_api.h"

namespace {

const double kLevelStep = 0.00392156862745098;  // 1/255
const int kUnityGamma = 10;

int Limit(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

}  // namespace

void BuildToneTable(unsigned char* table, int bright, int contrast, int gamma, int highlight, int shadow)
{
    if (gamma <= 0)
        gamma = kUnityGamma;
    // Brightness moves the curve by at most 31 levels: 50 gives 50 * 31 / 100 = 15.
    const int offset = bright * 31 / 100;
    const double exponent = 10.0 / gamma;
    for (int i = 0; i < kToneTableSize; ++i) {
        int v = static_cast<int>(255 * std::pow(i * kLevelStep, exponent) + 0.5) + offset;
        v = Limit(v, 0, 255);
        v = Limit(v + v * contrast / 400, 0, 255);
        // Keeps the divisor below at least 1. As shadow is at most 254 from AdjustChannelValue,
        // highlight stays within 255.
        if (shadow >= highlight)
            highlight = shadow + 1;
        v = Limit(v, shadow, highlight);
        // With shadow 55 and highlight 255, a level of 155 becomes 100 * 255 / 200 = 127.
        table[i] = static_cast<unsigned char>((v - shadow) * 255 / (highlight - shadow));
    }
}

int CScannerApi::AdjustChannelValue(unsigned char* table, short bright, short contrast, short gamma,
                                    short highlight, short shadow)
{
    if (!table)
        return 0;
    BuildToneTable(table, Limit(bright, -100, 100), Limit(contrast, -100, 100), gamma, Limit(highlight, 1, 255),
                   Limit(shadow, 0, 254));
    return 1;
}
