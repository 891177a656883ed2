// Window geometry and the line table.
#include <gtest/gtest.h>

#include <vector>

#include "device/transport/cmdlib_resample.h"

namespace {

// One resolution serves both axes, for source and target alike. The expected values follow the
// field order of ResampleGeometry, so reordering that type would silently change their meaning.
struct GeometryCase {
    const char* name;
    unsigned short source, target, width, height;
    ResampleGeometry expected;  // pixels spanned, lines spanned, output pixels, output lines
};

// Output widths are multiples of 64, and the pixels spanned are the last source position plus one.
// For 200 dpi, 256 output pixels put the last but one at 3 * 254 = 762 and the last at 763, which
// spans 764. Lines are not padded: 5 lines at half resolution give 3.
const GeometryCase kGeometryCases[] = {
    {"1,344 at 600 dpi", 600, 600, 1344, 100, {1344, 100, 1344, 100}},
    // W 2,552, 1,276 by the walk and the last position, made even, rounded to 64.
    {"2,550 at 300 dpi", 600, 300, 2550, 100, {2558, 100, 1280, 50}},
    {"lines 0, 2 and 4 of 5", 600, 300, 64, 5, {126, 5, 64, 3}},
    {"one pixel", 600, 600, 1, 1, {64, 1, 64, 1}},
    {"the largest frame", 600, 600, 14397, 14400, {14400, 14400, 14400, 14400}},
    {"200 dpi", 600, 200, 600, 30, {764, 30, 256, 10}},
};

}  // namespace

TEST(ResampleTables, Geometry)
{
    for (const GeometryCase& c : kGeometryCases) {
        SCOPED_TRACE(c.name);
        ResampleGeometry g = {};
        // Bit 7 of the order code asks for no table, which is why a null table pointer can be
        // passed here.
        ASSERT_EQ(BuildResampleTables(0x80, 2, 3, c.source, c.source, c.target, c.target, c.width, c.height, &g,
                                      nullptr),
                  1);
        EXPECT_EQ(g.pixelsSpanned, c.expected.pixelsSpanned);
        EXPECT_EQ(g.linesSpanned, c.expected.linesSpanned);
        EXPECT_EQ(g.outputPixels, c.expected.outputPixels);
        EXPECT_EQ(g.outputLines, c.expected.outputLines);
    }
}

TEST(ResampleTables, Refusals)
{
    struct Case {
        const char* name;
        unsigned short sx, sy, tx, ty, width, height;
        unsigned char delay;
        int result;
    };
    // Limits are tested from both sides where it matters: width 14,400 and delay 32 pass, 14,401
    // and 33 do not. 14,401 rounds up to 14,464, and -300 becomes 65,236 as an unsigned short. A
    // target above the source is refused, since lines and pixels are only dropped.
    const Case cases[] = {
        {"x above the source", 600, 600, 1200, 600, 100, 100, 2, 0},
        {"y above the source", 600, 600, 600, 1200, 100, 100, 2, 0},
        {"x of 0", 600, 600, 0, 600, 100, 100, 2, 0},
        {"y of 0", 600, 600, 600, 0, 100, 100, 2, 0},
        {"width 14,400", 600, 600, 600, 600, 14400, 10, 2, 1},
        {"width 14,401 rounds past 14,400", 600, 600, 600, 600, 14401, 10, 2, 0},
        {"an inverted frame seen unsigned", 600, 600, 600, 600, static_cast<unsigned short>(-300), 10, 2, 0},
        {"height 14,401", 600, 600, 600, 600, 100, 14401, 2, 0},
        {"line delay 32", 600, 600, 600, 600, 100, 10, 32, 1},
        {"line delay 33", 600, 600, 600, 600, 100, 10, 33, 0},
    };
    // Three entries for each of 14,400 lines and 16 spare. Even 14,401 lines would need 43,203 of
    // the 43,216 entries, so a missed refusal fails the check without overrunning the table.
    std::vector<unsigned short> table(3 * 14400 + 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResampleGeometry g = {};
        EXPECT_EQ(BuildResampleTables(0, c.delay, 4, c.sx, c.sy, c.tx, c.ty, c.width, c.height, &g, table.data()),
                  c.result);
    }
}

TEST(ResampleTables, LineTables)
{
    struct Case {
        const char* name;
        unsigned char order;
        unsigned short colour, target, height;
        // The top two bits of an entry name the channel, 0xC000, 0x8000 or 0x4000, and the low
        // bits hold the output line.
        std::vector<unsigned short> entries;
    };
    const Case cases[] = {
        // Rows 0, 3, 6, 9 of channel 0 first, channel 1 two lines later, channel 2 four.
        {"colour, order 0, delay 2",
         0, 4, 600, 4,
         {0xC000, 0xC001, 0xC002, 0x8000, 0xC003, 0x8001, 0x8002, 0x4000, 0x8003, 0x4001, 0x4002, 0x4003}},
        {"colour at 300 dpi", 0, 4, 300, 6, {0xC000, 0xC001, 0x8000, 0xC002, 0x8001, 0x4000, 0x8002, 0x4001, 0x4002}},
        {"colour, order 4", 4, 4, 600, 1, {0x4000, 0xC000, 0x8000}},
        {"colour, order 9", 9, 4, 600, 1, {0x4000, 0x8000, 0xC000}},
        {"grey mode 1", 5, 1, 600, 3, {0x4000, 0x4001, 0x4002, 0, 0, 0, 0, 0, 0}},
        {"mode 3", 5, 3, 300, 4, {0x8000, 0x8001, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filler 0xEEEE marks entries that were never written. The check after the last
        // expected entry relies on it to catch a table that runs one too far.
        std::vector<unsigned short> table(64, 0xEEEE);
        ResampleGeometry g = {};
        ASSERT_EQ(BuildResampleTables(c.order, 2, c.colour, 600, 600, c.target, c.target, 64, c.height, &g,
                                      table.data()),
                  1);
        // The table has three entries per output line in every mode, including those with one
        // channel.
        ASSERT_EQ(3u * g.outputLines, c.entries.size());
        EXPECT_EQ(std::vector<unsigned short>(table.begin(), table.begin() + c.entries.size()), c.entries);
        EXPECT_EQ(table[c.entries.size()], 0xEEEE);
    }
    // Bit 7 of the order code asks for the counts alone.
    std::vector<unsigned short> table(16, 0xEEEE);
    ResampleGeometry g = {};
    EXPECT_EQ(BuildResampleTables(0x80, 2, 4, 600, 600, 600, 600, 64, 4, &g, table.data()), 1);
    EXPECT_EQ(table, std::vector<unsigned short>(16, 0xEEEE));
}

TEST(ResampleTables, SourcePixelOfEachOutputPixel)
{
    std::vector<unsigned short> positions(1280);
    ResampleSourcePixels(600, 300, 1280, positions.data());
    // Stops before the last position, which follows its own rule and is checked separately.
    for (int j = 0; j < 1279; ++j)
        ASSERT_EQ(positions[j], 2 * j) << j;
    // The last output pixel always counts, here one step after the window.
    EXPECT_EQ(positions[1279], 2557);
    // At equal resolutions a step is one pixel, so the rule for the last position makes no
    // difference.
    ResampleSourcePixels(600, 600, 64, positions.data());
    for (int j = 0; j < 64; ++j)
        ASSERT_EQ(positions[j], j);
    // Asked for four, the fourth is the next step after the third.
    ResampleSourcePixels(600, 200, 4, positions.data());
    EXPECT_EQ(std::vector<unsigned short>(positions.begin(), positions.begin() + 4),
              (std::vector<unsigned short>{0, 3, 6, 7}));
    // With five pixels the fourth is back on the regular step at 9, and only the new last one is 9
    // + 1. The positions therefore depend on the count asked for.
    ResampleSourcePixels(600, 200, 5, positions.data());
    EXPECT_EQ(std::vector<unsigned short>(positions.begin(), positions.begin() + 5),
              (std::vector<unsigned short>{0, 3, 6, 9, 10}));
}
