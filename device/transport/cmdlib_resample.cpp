#include "cmdlib_resample.h"

#include <cstring>

namespace {

const unsigned kChannelShift = 14;
const unsigned short kChannelCodes[6][3] = {{3, 2, 1}, {3, 1, 2}, {2, 3, 1}, {2, 1, 3}, {1, 3, 2}, {1, 2, 3}};
const unsigned char kNoTable = 0x80;
const unsigned kFlagRows = kResampleLimit + 2 * kMaxLineDelay;

}  // namespace

void ResampleSourcePixels(unsigned short sourceX, unsigned short targetX, unsigned count, unsigned short* positions)
{
    if (targetX == 0 || targetX > sourceX)
        return;
    unsigned a = sourceX - targetX, selected = 0, step = 0;
    while (selected < count) {
        a += targetX;
        if (a >= sourceX) {
            positions[selected++] = static_cast<unsigned short>(step);
            a -= sourceX;
        } else if (selected == count - 1) {
            positions[selected++] = static_cast<unsigned short>(step);
        }
        ++step;
    }
}

int BuildResampleTables(unsigned char orderCode, unsigned char lineDelay, unsigned short colourMode,
                        unsigned short sourceX, unsigned short sourceY, unsigned short targetX,
                        unsigned short targetY, unsigned short width, unsigned short height,
                        ResampleGeometry* geometry, unsigned short* lineTable)
{
    const unsigned W = (static_cast<unsigned>(width) + 3) / 4 * 4;
    if (targetX > sourceX || targetX == 0 || targetY > sourceY || targetY == 0 || W > kResampleLimit ||
        height > kResampleLimit || lineDelay > kMaxLineDelay)
        return 0;

    unsigned count = 0;
    unsigned a = sourceX - targetX;
    for (unsigned i = 0; i < W; ++i) {
        a += targetX;
        if (a >= sourceX) {
            ++count;
            a -= sourceX;
        } else if (i == W - 1) {
            ++count;
        }
    }
    if (count % 2)
        ++count;
    const unsigned outputPixels = (count + 63) / 64 * 64;

    unsigned selected = 0, steps = 0;
    a = sourceX - targetX;
    while (selected < outputPixels) {
        a += targetX;
        ++steps;
        if (a >= sourceX) {
            ++selected;
            a -= sourceX;
        } else if (selected == outputPixels - 1) {
            ++selected;
        }
    }
    geometry->outputPixels = static_cast<unsigned short>(outputPixels);
    geometry->pixelsSpanned = static_cast<unsigned short>(steps);

    short outputIndex[kResampleLimit];
    unsigned lines = 0;
    a = sourceY - targetY;
    for (unsigned s = 0; s < height; ++s) {
        a += targetY;
        if (a >= sourceY) {
            outputIndex[s] = static_cast<short>(lines++);
            a -= sourceY;
        } else {
            outputIndex[s] = -1;
        }
    }
    geometry->outputLines = static_cast<unsigned short>(lines);
    geometry->linesSpanned = height;
    if (lines > kResampleLimit)
        return 0;
    if ((orderCode & kNoTable) || !lineTable)
        return 1;

    unsigned char flags[(kFlagRows + kMaxLineDelay) * 3];
    std::memset(flags, 0, sizeof flags);
    for (unsigned s = 0; s < height; ++s) {
        if (outputIndex[s] < 0)
            continue;
        flags[3 * s] = 1;
        flags[3 * (s + lineDelay) + 1] = 1;
        flags[3 * (s + 2 * lineDelay) + 2] = 1;
    }
    const unsigned short* codes = kChannelCodes[orderCode < 5 ? orderCode : 5];
    std::memset(lineTable, 0, 3 * lines * sizeof(unsigned short));
    const unsigned flagCount = (height + 2 * lineDelay) * 3;
    unsigned entries = 0;
    for (unsigned f = 0; f < flagCount; ++f) {
        if (!flags[f])
            continue;
        const unsigned c = f % 3;
        if (colourMode == 4) {
            const unsigned s = f / 3 - c * lineDelay;
            lineTable[entries++] = static_cast<unsigned short>(outputIndex[s] + (codes[c] << kChannelShift));
        } else if (c == 0) {
            const unsigned k = colourMode == 1 ? 1 : 2;
            lineTable[entries++] = static_cast<unsigned short>(outputIndex[f / 3] + (k << kChannelShift));
        }
    }
    return 1;
}
