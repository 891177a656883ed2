// The shared calibration helpers: shading entries in their big-endian row
// form, the offset code step, window levels and gain codes.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "device/calibration/calibration_math.h"
#include "device/models/calibration_store.h"

using namespace Calibration;

namespace {

// One computed entry with the two bytes it must occupy in a row; `what` names the case in a
// failure message.
struct EntryCase {
    const char* what;
    unsigned short entry;
    unsigned char high;
    unsigned char low;
};

}  // namespace

// Checks values and byte order together: 15355 is 0x3BFB, so the row must hold 3B and then FB,
// whatever the byte order of the machine.
TEST(ShadingEntries, StoredHighByteFirst)
{
    std::vector<EntryCase> cases = {
        {"dark 3", DarkEntry(3), 0x03, 0x00},
        {"dark 255", DarkEntry(255), 0xFF, 0x00},
        {"dark 0", DarkEntry(0), 0x00, 0x00},
        {"white 239 at target 239", GainEntry(239, kGainTarget), 0x40, 0x00},
        {"white 0", GainEntry(0, kGainTarget), 0x40, 0x00},
        {"white 0 at target 240", GainEntry(0, kOneChannelGainTarget), 0x40, 0x00},
        {"white 240 at target 240", GainEntry(240, kOneChannelGainTarget), 0x40, 0x00},
        {"white 255 at target 239 (15355)", GainEntry(255, kGainTarget), 0x3B, 0xFB},
        {"white 60 at target 239 (65262)", GainEntry(60, kGainTarget), 0xFE, 0xEE},
        {"white 60 at target 240 saturates", GainEntry(60, kOneChannelGainTarget), 0xFF, 0xFF},
    };
    // From 1 to 59 the quotient no longer fits 16 bits: 239 * 16384 / 59 is 66369, so the entry
    // stays at 65535. The loop starts at 1 because a sample of 0 counts as no sample and gives
    // unity, not the ceiling.
    for (int w = 1; w < 60; ++w) {
        const unsigned short entry = GainEntry(static_cast<unsigned char>(w), kGainTarget);
        cases.push_back({"white below 60 saturates", entry, 0xFF, 0xFF});
    }
    for (const EntryCase& c : cases) {
        // Entry 1 occupies bytes 2 and 3. The 0xAA filling makes a write to the wrong index show
        // up in bytes 0 and 1.
        unsigned char row[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        SetRowEntry(row, 1, c.entry);
        EXPECT_EQ(c.high, row[2]) << c.what;
        EXPECT_EQ(c.low, row[3]) << c.what;
        EXPECT_EQ(0xAA, row[0]) << c.what << ": the neighbour entry is untouched";
        EXPECT_EQ(c.entry, GetRowEntry(row, 1)) << c.what;
    }
}

// The gain is target * 16384 / white in whole numbers. For white 128 and target 239 that is
// 3915776 / 128 = 30592 with no remainder; for white 255 the fraction .98 is dropped, not rounded
// up.
TEST(ShadingEntries, GainIsTargetOverSampleTruncated)
{
    const struct {
        int white;
        int target;
        unsigned gain;  // 16384 is 1.0
    } cases[] = {
        {0, 239, 16384},    // no sample: unity
        {239, 239, 16384},  // at the target: unity
        {240, 240, 16384},
        {128, 239, 30592},  // 239 * 128, exact
        {255, 239, 15355},  // 15355.98 truncated
        {60, 239, 65262},
        {60, 240, 65535},   // 65536 would not fit
        {59, 239, 65535},
        {1, 239, 65535},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.gain, GainEntry(static_cast<unsigned char>(c.white), c.target))
            << "white " << c.white << ", target " << c.target;
    }
    EXPECT_EQ(239, kGainTarget);
}

namespace {

// An offset code is sign and magnitude: bit 5 is the sign and the low five bits are the amount.
// 0x21 is -1, 0x3F is -31, and zero has two forms, 0x00 and 0x20.
const unsigned short kSign = 0x20;

// The step as the table of codes states it, written per row of the table.
struct Step {
    unsigned short code;
    // The value StepOffsetCode must return: 1 when the search can end, 0 when another reading is
    // needed.
    int settled;
};

// The expected step when the level is too low and the offset has to rise. Positive codes grow by
// 2, while negative ones lose 2 of their magnitude: 0x25 (-5) becomes 0x23 (-3).
Step ExpectedBelowBand(unsigned short code)
{
    if (code <= 0x1D)
        return {static_cast<unsigned short>(code + 2), 0};
    // Adding 2 to 0x1E would give 0x20, which is minus zero, so both top codes end at +31 and
    // count as settled.
    if (code == 0x1E || code == 0x1F)
        return {0x1F, 1};
    // Only 0x20 and 0x21 are left after this branch. Subtracting 2 from them would land on 0x1E
    // and 0x1F, which are +30 and +31, a jump to the far end of the range, so they need fixed
    // results.
    if (code >= 0x22)
        return {static_cast<unsigned short>(code - 2), 0};
    // -1 to +1 and -0 to +2: the level keeps rising by the next steps.
    return {static_cast<unsigned short>(code == 0x21 ? 0x01 : 0x02), 0};
}

// The mirror case, for a level that is too high. Negative codes grow in magnitude by 2 and
// positive ones shrink by 2, so 0x05 becomes 0x03 and 0x23 (-3) becomes 0x25 (-5).
Step ExpectedAboveBand(unsigned short code)
{
    if (code >= 0x21 && code <= 0x3D)
        return {static_cast<unsigned short>(code + 2), 0};
    // Two more than 0x3E or 0x3F would leave the six bits of a code, so the walk ends at 0x3F,
    // which is -31.
    if (code == 0x3E || code == 0x3F)
        return {0x3F, 1};
    // Codes 0x00 and 0x01 are kept out because subtracting 2 would wrap the unsigned value. They
    // and 0x20 cross to the negative side at 0x21 instead.
    if (code >= 0x02 && code <= 0x1F)
        return {static_cast<unsigned short>(code - 2), 0};
    // +0, +1 and -0 go to -1.
    return {0x21, 0};
}

// Turns a code into a number that can be compared; both forms of zero give 0.
int SignedValue(unsigned short code) { return (code & kSign) ? -(code & 0x1F) : (code & 0x1F); }

}  // namespace

// Runs all 64 codes against levels inside, below and above the band. Both limits belong to the
// band: 400 and 1000 settle with the code unchanged, while 399 and 1001 cause a step.
TEST(StepOffsetCode, EveryCodeAtEveryLevel)
{
    const int low = 400;
    const int high = 1000;
    for (unsigned short code = 0; code <= 0x3F; ++code) {
        for (int level : {low, 700, high}) {
            unsigned short c = code;
            EXPECT_EQ(1, StepOffsetCode(level, low, high, &c)) << std::hex << code << " level " << std::dec << level;
            EXPECT_EQ(code, c);
        }
        for (int level : {0, low - 1}) {
            unsigned short c = code;
            Step expected = ExpectedBelowBand(code);
            EXPECT_EQ(expected.settled, StepOffsetCode(level, low, high, &c)) << std::hex << code;
            EXPECT_EQ(expected.code, c) << "below the band from 0x" << std::hex << code;
            // Settled results are left out because 0x1F stays 0x1F, which would fail a strict
            // comparison.
            if (!expected.settled) {
                EXPECT_GT(SignedValue(c), SignedValue(code)) << "a step up raises the offset, 0x" << std::hex << code;
            }
        }
        for (int level : {high + 1, 100000}) {
            unsigned short c = code;
            Step expected = ExpectedAboveBand(code);
            EXPECT_EQ(expected.settled, StepOffsetCode(level, low, high, &c)) << std::hex << code;
            EXPECT_EQ(expected.code, c) << "above the band from 0x" << std::hex << code;
            if (!expected.settled) {
                EXPECT_LE(SignedValue(c), SignedValue(code)) << "a step down lowers the offset, 0x" << std::hex << code;
            }
        }
    }
}

// Going up from 0, fifteen steps of 2 reach 0x1E and the sixteenth call settles at 0x1F. Going
// down, the first call gives 0x21, fifteen more reach 0x3F, and the seventeenth settles there.
TEST(StepOffsetCode, SearchesSaturateAfterTheirWalks)
{
    struct Walk {
        int level;
        int steps;  // calls up to the settling one
        unsigned short last;
    };
    for (const Walk& walk : {Walk{0, 16, 0x1F}, Walk{5000, 17, 0x3F}}) {
        unsigned short code = 0;
        int calls = 0;
        // `calls` counts only the calls that did not settle, which is why 1 is added below. The
        // limit of 64 ends the loop if a step never settles.
        while (!StepOffsetCode(walk.level, 400, 1000, &code) && calls < 64)
            ++calls;
        EXPECT_EQ(walk.steps, calls + 1) << "level " << walk.level;
        EXPECT_EQ(walk.last, code);
    }
    // The walk down passes 0x21, 0x23, ... 0x3F before it settles there.
    unsigned short code = 0;
    // Holds only codes from calls that returned 0. 0x3F still appears, because the step from 0x3D
    // to 0x3F is not the settling one.
    std::vector<unsigned short> seen;
    while (!StepOffsetCode(5000, 400, 1000, &code))
        seen.push_back(code);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(0x21, seen.front());
    EXPECT_EQ(0x3F, seen.back());
}

// The level is the sum of the first window below `low`, or the smallest sum when no window is
// below it. The comparison is strict: with two samples of 200 and a low of 200, neither is below,
// and the level is 200 as the smallest.
TEST(FindWindowLevels, FirstWindowBelowLowElseTheSmallest)
{
    // Windows of 1 sample: the sums are the samples.
    struct Case {
        std::vector<unsigned char> line;
        int low;
        int level;
        int maxAverage;
    };
    const std::vector<Case> cases = {
        {{250, 195, 150}, 200, 195, 250},  // 500, 390, 300 scaled: the first below low, not the smallest
        {{250, 210, 230}, 200, 210, 250},  // none below: the smallest
        {{10, 5, 3}, 200, 10, 10},         // the very first is below
        {{200, 200}, 200, 200, 200},
    };
    for (const Case& c : cases) {
        // Both outputs start at -1, which no window can produce, so a call that leaves one
        // unwritten fails.
        int maxAverage = -1;
        int level = -1;
        int result = FindWindowLevels(c.line.data(), 1, &maxAverage, &level, c.low, 0, static_cast<int>(c.line.size()));
        EXPECT_EQ(c.level, level);
        EXPECT_EQ(c.maxAverage, maxAverage);
        EXPECT_EQ(maxAverage, result);
    }
}

// The first 100 samples add up to 110 + 90 + 6 * 4 + 92 * 3 = 500. With 102 samples there are
// three windows, and the highest average is 500 / 100 = 5.
TEST(FindWindowLevels, WindowSumsOverAHundredPixels)
{
    // Window sums 500, 390, 300: the level is 390, the first below 400.
    std::vector<unsigned char> line(102, 3);
    line[0] = 110;
    line[1] = 90;
    for (int i = 2; i < 8; ++i)
        line[i] = 4;
    line[100] = 0;  // 500 - 110 + 0
    line[101] = 0;  // 390 - 90 + 0
    int maxAverage = 0;
    int level = 0;
    EXPECT_EQ(5, FindWindowLevels(line.data(), 100, &maxAverage, &level, 400, 1000, 102));
    EXPECT_EQ(390, level);
}

// Checks the limits of the window loop. A line of 4s has windows of sum 400 and average 4; one
// sample of 104 lifts a window to 500 and average 5. With that sample at either end of the line,
// just one window can show it.
TEST(FindWindowLevels, CountsPMinus99WindowsAndShortLines)
{
    const int pixels = 5184;
    std::vector<unsigned char> line(pixels, 4);
    // Only the last window reaches the last sample, only the first the first.
    line.back() = 104;
    int maxAverage = 0;
    int level = 0;
    FindWindowLevels(line.data(), 100, &maxAverage, &level, 0, 0, pixels);
    EXPECT_EQ(5, maxAverage) << "the window ending at sample P - 1 is measured";
    line.back() = 4;
    line.front() = 104;
    FindWindowLevels(line.data(), 100, &maxAverage, &level, 0, 0, pixels);
    EXPECT_EQ(5, maxAverage) << "the window starting at sample 0 is measured";

    // count <= window: one window over what there is, divided by the window.
    FindWindowLevels(line.data(), 100, &maxAverage, &level, 1000, 0, 50);
    // Only 50 samples are summed, but the divisor stays 100: 300 / 100 is 3. The level is the
    // plain sum, 300.
    EXPECT_EQ((104 + 49 * 4) / 100, maxAverage);
    EXPECT_EQ(104 + 49 * 4, level);
    // count <= 0: none.
    EXPECT_EQ(0, FindWindowLevels(line.data(), 100, &maxAverage, &level, 400, 0, 0));
    EXPECT_EQ(0, level);
}

// The codes follow two segments that meet at a ratio of 3. Ratios 1, 2 and 3 give 1, 16 and 31;
// just above 3 the code jumps to 33. From there it climbs more slowly, with 11.2 giving 73, and 56
// is already at the ceiling of 255.
TEST(GainCodeFromRatio, PartTableAndSaturation)
{
    struct Case {
        int maximum;  // 224 / maximum is the ratio
        unsigned short code;
    };
    const Case cases[] = {{255, 0}, {224, 1}, {200, 3}, {112, 16}, {75, 31}, {74, 33},
                          {64, 35}, {20, 73}, {4, 255}, {1, 255}};
    for (const Case& c : cases) {
        // A start value outside the range of codes shows whether the call wrote its result,
        // including the case where the result is 0.
        unsigned short code = 0xBEEF;
        GainCodeFromRatio(static_cast<float>(224.0 / c.maximum), &code);
        EXPECT_EQ(c.code, code) << "maximum " << c.maximum;
    }
    unsigned short code = 0;
    GainCodeFromRatio(3.0f, &code);
    EXPECT_EQ(31, code) << "3.0 is the lower segment";
    GainCodeFromRatio(3.0001f, &code);
    EXPECT_EQ(33, code) << "code 32 never occurs";
    GainCodeFromRatio(std::numeric_limits<float>::infinity(), &code);
    EXPECT_EQ(255, code) << "a maximum of 0";
    // The codes never fall as the ratio grows.
    unsigned short previous = 0;
    // Steps of one percent run from below unity to past the ceiling, so the loop crosses both the
    // knee at 3 and the start of saturation.
    for (float ratio = 0.9f; ratio < 80.0f; ratio *= 1.01f) {
        GainCodeFromRatio(ratio, &code);
        EXPECT_GE(code, previous) << ratio;
        previous = code;
    }
}

// Failure needs both conditions: a code above 31 and a last reading below 224. Code 31 with a
// reading of 80 still passes, and code 49 passes at 224 but not at 223.
TEST(WhiteChecks, TheLineGainFailsOnlyAboveTheKneeShortOfTheTarget)
{
    struct Case {
        const char* what;
        unsigned short code;
        int maxAverage;
        int reaches;
    };
    const Case cases[] = {
        {"trimmed white", 1, 220, 1},
        {"the last lower code", 31, 80, 1},
        {"above the knee and dim", 33, 74, 0},
        {"a black sheet behind the period cap", 49, 36, 0},
        {"the largest code and dim", 255, 4, 0},
        {"above the knee, yet the last reading at the target", 49, 224, 1},
        {"above the knee, the last reading just short", 49, 223, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.reaches, GainReachesTarget(c.code, c.maxAverage, 224)) << c.what;
}

TEST(WhiteChecks, AWhiteReadFailsWhenMoreThanHalfAPlaneNeedsMoreThanThreeTimesTheGain)
{
    // 239 x 16384 / 80 is 48947, below three times unity (49152); / 79 is
    // 49567 above it; 240 x 16384 / 80 is three times exactly. Below 60 the
    // entry is at the ceiling; 0 cannot be brought anywhere.
    const unsigned pixels = 10;
    struct Case {
        const char* what;
        std::vector<unsigned char> line;
        unsigned planes;
        int target;
        int reaches;
    };
    const std::vector<unsigned char> white(pixels, 230);
    // Darkens the first `count` samples of a white plane. With ten pixels to a plane, five dark
    // ones are exactly half and still pass; six fail.
    auto withDark = [&](unsigned count, unsigned char value) {
        std::vector<unsigned char> plane = white;
        for (unsigned x = 0; x < count; ++x)
            plane[x] = value;
        return plane;
    };
    // Puts the planes one after another, the layout in which WhiteSamplesReachTarget gets a line
    // of several planes.
    auto planes = [](std::vector<std::vector<unsigned char>> list) {
        std::vector<unsigned char> line;
        for (const auto& plane : list)
            line.insert(line.end(), plane.begin(), plane.end());
        return line;
    };
    // The two cases with three planes show that the limit holds for each plane by itself. Six dark
    // samples in one plane fail although they are only 6 of 30, while fifteen spread as five per
    // plane pass.
    const Case cases[] = {
        {"white", white, 1, kGainTarget, 1},
        {"half the plane at the ceiling", withDark(5, 59), 1, kGainTarget, 1},
        {"one more than half", withDark(6, 59), 1, kGainTarget, 0},
        {"80 takes less than three times to 239", withDark(10, 80), 1, kGainTarget, 1},
        {"79 takes more", withDark(10, 79), 1, kGainTarget, 0},
        {"80 takes three times exactly to 240", withDark(10, 80), 1, kOneChannelGainTarget, 1},
        {"a weak half of the plane", withDark(5, 60), 1, kGainTarget, 1},
        {"no light", withDark(6, 0), 1, kGainTarget, 0},
        {"the blue plane of three dark", planes({white, white, withDark(6, 20)}), 3, kGainTarget, 0},
        {"dark spread over the planes", planes({withDark(5, 20), withDark(5, 20), withDark(5, 20)}), 3,
         kGainTarget, 1},
    };
    for (const Case& c : cases) {
        // A line shorter than pixels * planes would make the call read past the end of the vector,
        // so the size is checked first.
        ASSERT_EQ(pixels * c.planes, c.line.size()) << c.what;
        EXPECT_EQ(c.reaches, WhiteSamplesReachTarget(c.line.data(), pixels, c.planes, c.target)) << c.what;
    }
}
