// The tone table of IO_AdjustChannelValue.
#define IO_DECLARE_EXPORTS
#include "shared/io_functions.h"

#include <gtest/gtest.h>

#include <vector>

#include "device/control/tone_table.h"
#include "page_fixture.h"

namespace {

struct Entry {
    int index;
    int value;
};

// Gamma is in tenths, so 10 leaves the curve straight and 20 means 2.0: entry 64 becomes 255 *
// sqrt(64 / 255), about 128. The entries are only samples of the curve, given as index and
// expected value.
struct ToneCase {
    const char* name;
    int bright, contrast, gamma, highlight, shadow;
    std::vector<Entry> entries;
};

// With highlight 200 and shadow 50, the levels between them are stretched over 0 to 255: entry 125
// gives (125 - 50) * 255 / 150 = 127.5, expected as 127.
const ToneCase kToneCases[] = {
    {"identity", 0, 0, 10, 255, 0, {{0, 0}, {1, 1}, {100, 100}, {254, 254}, {255, 255}}},
    {"gamma 2", 0, 0, 20, 255, 0, {{0, 0}, {1, 16}, {64, 128}, {128, 181}, {255, 255}}},
    // Intended: the brightness first, clamped; then the contrast on every
    // entry, so the curve stays flat from 224 on instead of wrapping round
    // to bright values past the clamp.
    {"bright 100, contrast -100", 100, -100, 10, 255, 0, {{0, 24}, {100, 99}, {224, 192}, {225, 192}, {255, 192}}},
    {"bright -100", -100, 0, 10, 255, 0, {{0, 0}, {31, 0}, {32, 1}, {255, 224}}},
    {"contrast 100", 0, 100, 10, 255, 0, {{0, 0}, {100, 125}, {204, 255}, {255, 255}}},
    {"highlight 200, shadow 50", 0, 0, 10, 200, 50, {{0, 0}, {50, 0}, {125, 127}, {200, 255}, {255, 255}}},
    {"shadow at the highlight", 0, 0, 10, 10, 10, {{0, 0}, {10, 0}, {11, 255}, {255, 255}}},
    {"gamma 0 counts as 1.0", 0, 0, 0, 255, 0, {{1, 1}, {128, 128}, {254, 254}}},
    {"negative gamma counts as 1.0", 0, 0, -7, 255, 0, {{1, 1}, {128, 128}, {254, 254}}},
};

std::vector<unsigned char> Table(int bright, int contrast, int gamma, int highlight, int shadow)
{
    // The vector gets its full size first, because BuildToneTable writes through the bare pointer.
    std::vector<unsigned char> table(kToneTableSize);
    BuildToneTable(table.data(), bright, contrast, gamma, highlight, shadow);
    return table;
}

TEST(ToneTableTest, Entries)
{
    for (const ToneCase& c : kToneCases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> table = Table(c.bright, c.contrast, c.gamma, c.highlight, c.shadow);
        for (const Entry& e : c.entries)
            EXPECT_EQ(e.value, table[e.index]) << "entry " << e.index;
        // Catches dips between the sampled entries. ASSERT leaves the whole test at the first one,
        // so later cases don't run.
        for (int i = 1; i < kToneTableSize; ++i)
            ASSERT_GE(table[i], table[i - 1]) << "the curve falls at " << i;
    }
}

class AdjustChannelValueTest : public PageTest {};

TEST_F(AdjustChannelValueTest, ValuesAreLimitedFirst)
{
    // The 16 extra bytes of 0xEE are a guard that shows any write past the table's end.
    std::vector<unsigned char> table(kToneTableSize + 16, 0xEE);
    IO_AdjustChannelValue(table.data(), 150, -150, 10, 300, -5);
    std::vector<unsigned char> expected = Table(100, -100, 10, 255, 0);
    // resize fills only the added bytes, so one comparison covers both the table and the guard.
    expected.resize(kToneTableSize + 16, 0xEE);
    EXPECT_EQ(expected, table);
    // Highlight 0 and shadow 255 must act as 1 and 254, which leaves the highlight below the
    // shadow.
    IO_AdjustChannelValue(table.data(), 0, 0, 10, 0, 255);
    EXPECT_EQ(Table(0, 0, 10, 1, 254), std::vector<unsigned char>(table.begin(), table.begin() + kToneTableSize));
    EXPECT_EQ(0, IO_AdjustChannelValue(nullptr, 0, 0, 10, 255, 0));
}

}  // namespace
