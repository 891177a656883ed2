// The paper size table in both directions.
#include <gtest/gtest.h>

#include "source/core/data_source_app.h"
#include "source/core/paper_sizes.h"

namespace {

// Takes paper indexes to frames and back: GetPaperFrame looks a frame up, SetPaperSize puts it
// into theApp.m_ScanSettings with its index, and IdentifyPaper finds the index for the frame held
// there. The record is shared by the tests, so they set the fields they depend on first. Edges are
// hundredths of an inch: 1100 by 850 is 11 by 8.5 inches.
struct PaperRow {
    int index;
    int16_t bottom, right;
};

// Letter, Legal, A4, A5, B5, business card, photo, large photo.
const PaperRow kPapers[] = {
    {1, 1100, 850}, {2, 1400, 850}, {3, 1170, 830}, {4, 830, 580},
    {5, 1010, 720}, {6, 220, 350},  {7, 350, 500},  {8, 400, 600},
};

// Sets the four edges and leaves scanSize alone, so callers set that themselves where it matters.
void SetFrame(int top, int left, int bottom, int right)
{
    ScanSettings& s = theApp.m_ScanSettings;
    s.top = static_cast<int16_t>(top);
    s.left = static_cast<int16_t>(left);
    s.bottom = static_cast<int16_t>(bottom);
    s.right = static_cast<int16_t>(right);
}

TEST(PaperSizes, EachSizeSetsAndIdentifiesItsFrame)
{
    for (const PaperRow& p : kPapers) {
        // Starting from -1 proves that the zeros for top and left are written.
        PaperFrame f = {-1, -1, -1, -1};
        ASSERT_EQ(1, GetPaperFrame(p.index, &f));
        EXPECT_EQ(0, f.top);
        EXPECT_EQ(0, f.left);
        EXPECT_EQ(p.bottom, f.bottom) << p.index;
        EXPECT_EQ(p.right, f.right) << p.index;

        SetFrame(5, 5, 5, 5);
        theApp.m_ScanSettings.scanSize = 0;
        // An arbitrary resolution that must survive the change of paper.
        theApp.m_ScanSettings.res = 123;
        SetPaperSize(p.index);
        const ScanSettings& s = theApp.m_ScanSettings;
        EXPECT_EQ(p.index, s.scanSize);
        EXPECT_EQ(0, s.top);
        EXPECT_EQ(0, s.left);
        EXPECT_EQ(p.bottom, s.bottom);
        EXPECT_EQ(p.right, s.right);
        EXPECT_EQ(123, s.res);
        EXPECT_EQ(p.index, IdentifyPaper());
    }
}

TEST(PaperSizes, AFrameOffTheTableIsUserDefined)
{
    // Near misses. The second and third have Letter's size but are shifted, so position counts
    // too; the last joins A4's height to Letter's width.
    const int frames[][4] = {
        {0, 0, 1100, 849}, {1, 0, 1101, 850}, {0, 10, 1100, 860}, {0, 0, 0, 0}, {0, 0, 1170, 850},
    };
    for (const auto& f : frames) {
        SetFrame(f[0], f[1], f[2], f[3]);
        EXPECT_EQ(0, IdentifyPaper()) << f[0] << "," << f[1] << "," << f[2] << "," << f[3];
    }
}

TEST(PaperSizes, AnIndexOutsideTheTableChangesNothing)
{
    // 0 stands for user defined and 9 is one past the last index.
    for (int index : {0, 9, -1, 32767}) {
        PaperFrame f = {1, 2, 3, 4};
        EXPECT_EQ(0, GetPaperFrame(index, &f)) << index;
        EXPECT_EQ(1, f.top);
        EXPECT_EQ(2, f.left);
        EXPECT_EQ(3, f.bottom);
        EXPECT_EQ(4, f.right);

        SetFrame(10, 20, 300, 400);
        theApp.m_ScanSettings.scanSize = 5;
        SetPaperSize(index);
        const ScanSettings& s = theApp.m_ScanSettings;
        EXPECT_EQ(5, s.scanSize) << index;
        EXPECT_EQ(10, s.top);
        EXPECT_EQ(20, s.left);
        EXPECT_EQ(300, s.bottom);
        EXPECT_EQ(400, s.right);
    }
}

}  // namespace
