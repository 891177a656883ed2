// The layout of an ImageBlock, the rows one IO_GetImageBlock writes into the
// caller's buffer: rows of whole 32-bit words (the page geometry sees to
// that), colour pixels blue, green, red, 1-bit pixels most significant bit
// first, the last scanned row first. And the lines the chip delivers for a
// page, each sub-line followed by two trailer bytes.
#pragma once

enum SampleLayout {
    LAYOUT_NONE,
    LAYOUT_GREY,     // one byte per pixel: modes 1, 64, 65, 66
    LAYOUT_ONE_BIT,  // eight pixels per byte: modes 2 and 3
    LAYOUT_COLOUR,   // three bytes per pixel: mode 4
};

SampleLayout LayoutOfMode(int mode);

// Bytes of one ImageBlock row of width pixels; 0 for a mode without a layout.
long ImageRowBytes(int mode, int width);

// Bit i becomes bit 7 - i.
unsigned char ReverseBits(unsigned char value);

const int kLineTrailerBytes = 2;

// One line as the chip delivers it: one sub-line (three, red, green, blue,
// in colour) of planeBytes data bytes and the trailer.
struct ChipLineLayout {
    SampleLayout layout;
    int pixels;      // across one sub-line
    int planeBytes;  // data bytes of a sub-line
    int subLines;
    long lineBytes;  // everything the chip sends for one line
};

// The line of pixels pixels in the layout of mode; layout NONE without one.
ChipLineLayout ChipLineOf(int mode, int pixels);

// The filter kernels of Filter3x3: "Descreen", "Sharpen", "Blur".
enum FilterKernel { KERNEL_DESCREEN = 1, KERNEL_SHARPEN = 2, KERNEL_BLUR = 3 };
