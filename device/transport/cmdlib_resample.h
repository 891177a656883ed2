// Window geometry of the command-driven scanner: how many source pixels and
// lines a window spans, how many it yields at the target resolution, and
// the table of which output line and channel each delivered row is.
#pragma once

const unsigned short kResampleLimit = 14400;
const unsigned char kMaxLineDelay = 32;

struct ResampleGeometry {
    unsigned short pixelsSpanned;
    unsigned short linesSpanned;
    unsigned short outputPixels;
    unsigned short outputLines;
};

// 1, or 0 for a resolution of 0 or above the source's, a frame over
// 14,400 positions or a line delay over 32. lineTable (room for 3 x output
// lines entries) may be null.
int BuildResampleTables(unsigned char orderCode, unsigned char lineDelay, unsigned short colourMode,
                        unsigned short sourceX, unsigned short sourceY, unsigned short targetX,
                        unsigned short targetY, unsigned short width, unsigned short height,
                        ResampleGeometry* geometry, unsigned short* lineTable);

// The source pixel each of the first `count` output pixels is taken from,
// by the same walk that counts the pixels spanned.
void ResampleSourcePixels(unsigned short sourceX, unsigned short targetX, unsigned count, unsigned short* positions);
