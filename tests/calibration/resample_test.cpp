// Shading rows cut to a page's window and reduced to its resolution.
#include <gtest/gtest.h>

#include <vector>

#include "device/calibration/shading_loader.h"
#include "device/models/calibration_store.h"

using namespace Calibration;

namespace {

typedef std::vector<unsigned> Values;

const unsigned kGuard = 4;
const unsigned short kGuardValue = 0xEEEE;

// The row followed by guard entries that must neither be read nor written.
std::vector<unsigned char> Encode(const Values& values)
{
    std::vector<unsigned char> row(2 * (values.size() + kGuard));
    for (unsigned i = 0; i < values.size(); ++i)
        SetRowEntry(row.data(), i, static_cast<unsigned short>(values[i]));
    for (unsigned i = 0; i < kGuard; ++i)
        SetRowEntry(row.data(), static_cast<unsigned>(values.size()) + i, kGuardValue);
    return row;
}

Values Resample(const Values& values, unsigned first, unsigned last, float ratio)
{
    std::vector<unsigned char> row = Encode(values);
    const unsigned pixels = static_cast<unsigned>(values.size());
    ResampleShadingRow(row.data(), pixels, static_cast<unsigned short>(first), static_cast<unsigned short>(last),
                       ratio);
    for (unsigned i = 0; i < kGuard; ++i)
        EXPECT_EQ(kGuardValue, GetRowEntry(row.data(), pixels + i)) << "written past the row";
    Values out(pixels);
    for (unsigned i = 0; i < pixels; ++i)
        out[i] = GetRowEntry(row.data(), i);
    return out;
}

Values Head(const Values& values, size_t count) { return Values(values.begin(), values.begin() + count); }

}  // namespace

TEST(ResampleShadingRow, WorkedExamples)
{
    struct Case {
        Values window;
        float ratio;
        Values reduced;
    };
    const std::vector<Case> cases = {
        {{10, 12, 20, 22}, 2.0f, {11, 21}},
        {{10, 20, 31}, 1.5f, {13, 27}},
        {{3, 4, 5}, 3.0f, {4}},
        {{50000, 50002, 50006}, 1.5f, {50000, 50004}},
        {{100, 200, 300, 400, 500, 600, 700, 800}, 4.0f, {250, 650}},
        {{65535, 65535, 65535}, 1.5f, {65534, 65534}},
    };
    for (const Case& c : cases) {
        // Reading one past the window is the row's business: give it room.
        Values row = c.window;
        row.push_back(c.window.back());
        Values out = Resample(row, 0, static_cast<unsigned>(c.window.size()) - 1, c.ratio);
        EXPECT_EQ(c.reduced, Head(out, c.reduced.size())) << "ratio " << c.ratio;
        // What follows the reduced part keeps its values.
        for (size_t i = c.reduced.size(); i < row.size(); ++i)
            EXPECT_EQ(row[i], out[i]) << "ratio " << c.ratio << " entry " << i;
    }
}

TEST(ResampleShadingRow, WindowShiftAtTheSensorResolution)
{
    const unsigned pixels = 5184;
    Values row(pixels);
    for (unsigned i = 0; i < pixels; ++i)
        row[i] = i * 11 + 7;
    EXPECT_EQ(row, Resample(row, 0, pixels - 1, 1.0f)) << "left 0 at r 1: unchanged";

    // Left 100 on a 600-dpi set: pixel 600 first; the last 600 keep the file's values.
    Values out = Resample(row, 600, pixels - 1, 1.0f);
    for (unsigned i = 0; i < pixels - 600; ++i)
        ASSERT_EQ(row[i + 600], out[i]) << i;
    for (unsigned i = pixels - 600; i < pixels; ++i)
        ASSERT_EQ(row[i], out[i]) << i;

    // Window 600..1199 at r 2: output i averages sensor pixels 600 + 2i and 601 + 2i.
    out = Resample(row, 600, 1199, 2.0f);
    for (unsigned i = 0; i < 300; ++i)
        ASSERT_EQ((row[600 + 2 * i] + row[601 + 2 * i]) / 2, out[i]) << i;
}

TEST(ResampleShadingRow, StaysInsideTheRow)
{
    const Values row = {100, 100, 100, 100, 100, 100, 100, 100, 100, 140};
    struct Case {
        const char* what;
        unsigned first;
        unsigned last;
        float ratio;
        Values head;
    };
    const std::vector<Case> cases = {
        // The last group reaches past the row: the last pixel stands in.
        {"r 4 over the whole row", 0, 9, 4.0f, {100, 100, 130}},
        {"r 1.5 ending at the row's end", 7, 9, 1.5f, {100, 126}},
        {"a window past the row's end", 8, 65535, 2.0f, {120}},
        {"the 16-bit window 0..65535", 0, 65535, 5.0f, {100, 108}},
        {"first past the row", 12, 20, 2.0f, {100, 100, 100, 100, 100, 100, 100, 100, 100, 140}},
        {"last before first", 5, 2, 2.0f, {100, 100, 100, 100, 140, 100}},
        {"ratio below 1 counts as 1", 3, 9, 0.5f, {100, 100, 100, 100, 100, 100, 140}},
        {"ratio 0", 0, 9, 0.0f, row},
    };
    for (const Case& c : cases) {
        Values out = Resample(row, c.first, c.last, c.ratio);
        EXPECT_EQ(c.head, Head(out, c.head.size())) << c.what;
    }
}
