// The fixed paper sizes and their scan frames.
#pragma once

#include <cstdint>

enum PaperSize {
    PAPER_USER_DEFINED = 0,  // a frame the user set freely
    PAPER_LETTER = 1,
    PAPER_LEGAL = 2,
    PAPER_A4 = 3,
    PAPER_A5 = 4,
    PAPER_B5 = 5,
    PAPER_BUSINESS_CARD = 6,
    PAPER_PHOTO = 7,
    PAPER_LARGE_PHOTO = 8,
};

const int kPaperSizeCount = 8;

inline bool IsPaperSize(int index)
{
    return index >= PAPER_LETTER && index <= PAPER_LARGE_PHOTO;
}

// A scan frame in hundredths of an inch from the paper's top-left corner.
struct PaperFrame {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// The frame of paper size index (1 to 8); returns 1, or 0 for any other
// index, leaving frame untouched.
int GetPaperFrame(int index, PaperFrame* frame);

// Sets theApp.m_ScanSettings' scanSize and frame to paper size index; an
// index outside 1 to 8 changes nothing.
void SetPaperSize(int index);

// The first paper size whose frame equals that of theApp.m_ScanSettings,
// or 0 when none does.
int IdentifyPaper();
