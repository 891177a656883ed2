#include "paper_sizes.h"

#include "data_source_app.h"

namespace {

// Index 1 to 8 in order; every frame starts at the top-left corner.
const PaperFrame kPaperFrames[kPaperSizeCount] = {
    {0, 0, 1100, 850},  // Letter, 8.5 x 11.0 inches
    {0, 0, 1400, 850},  // Legal, 8.5 x 14.0
    {0, 0, 1170, 830},  // A4, 8.3 x 11.7
    {0, 0, 830, 580},   // A5, 5.8 x 8.3
    {0, 0, 1010, 720},  // B5, 7.2 x 10.1
    {0, 0, 220, 350},   // business card, 2.2 x 3.5
    {0, 0, 350, 500},   // photo, 3.5 x 5.0
    {0, 0, 400, 600},   // large photo, 4.0 x 6.0
};

}  // namespace

int GetPaperFrame(int index, PaperFrame* frame)
{
    if (!IsPaperSize(index))
        return 0;
    *frame = kPaperFrames[index - PAPER_LETTER];
    return 1;
}

void SetPaperSize(int index)
{
    PaperFrame frame;
    if (!GetPaperFrame(index, &frame))
        return;
    ScanSettings& s = theApp.m_ScanSettings;
    s.scanSize = static_cast<int16_t>(index);
    s.top = frame.top;
    s.left = frame.left;
    s.bottom = frame.bottom;
    s.right = frame.right;
}

int IdentifyPaper()
{
    const ScanSettings& s = theApp.m_ScanSettings;
    for (int index = PAPER_LETTER; index <= PAPER_LARGE_PHOTO; ++index) {
        const PaperFrame& f = kPaperFrames[index - PAPER_LETTER];
        if (s.top == f.top && s.left == f.left && s.bottom == f.bottom && s.right == f.right)
            return index;
    }
    return PAPER_USER_DEFINED;
}
