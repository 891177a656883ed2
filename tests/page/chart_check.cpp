/*
 * Checks a scanned chart by comparing patch averages and edge positions with the chart's known
 * coordinates in inches. CheckChartPage takes the paper and ink levels from the page itself, rates
 * the patches against them, follows the ramp, then locates edges through EdgeAt. Edge positions
 * are stored under their index in kEdges, so pairs of them can test the scale afterwards. Probes
 * and edges outside the page are skipped, which lets one set of tables serve frames of different
 * sizes.
 */
#include "chart_check.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

enum Feature { PAPER, BLACK, RED, GREEN, BLUE };

struct Probe {
    double x, y;
    Feature feature;
};
const Probe kProbes[] = {
    {7.25, 0.75, PAPER}, {4.25, 4.25, PAPER}, {6.75, 7.75, PAPER}, {1.25, 0.5, BLACK},
    {1.5, 1.5, RED},    {3.5, 1.5, GREEN},   {5.5, 1.5, BLUE},
};
const double kProbeSize = 0.2;
const double kWhiteAt[2] = {4.25, 4.25};  // the page's paper level
const double kBlackAt[2] = {1.25, 0.5};   // the orientation bar

// An edge between two features of the chart: along a row (alongX) or a
// column at `at`, searched from `from` to `to`.
struct Edge {
    const char* name;
    bool alongX;
    double at, from, to;
    double position;
    bool inOneBit;  // ink against paper: the two sides differ in a 1-bit page too
};
// kSpans refers to these rows by index, so inserting or reordering rows means updating it too.
const Edge kEdges[] = {
    {"left border", true, 5.25, 0.0, 0.2, 0.04, true},
    {"right border", true, 5.25, 8.3, 8.475, 8.46, true},
    {"red square, left", true, 1.25, 0.8, 1.2, 1.0, false},
    {"blue square, right", true, 1.25, 5.8, 6.2, 6.0, false},
    {"top border", false, 5.25, 0.0, 0.2, 0.04, true},
    {"bottom border", false, 5.25, 10.8, 10.975, 10.96, true},
    {"bar, top", false, 1.25, 0.1, 0.4, 0.25, true},
    {"bar, bottom", false, 1.25, 0.6, 0.9, 0.75, true},
    {"red square, top", false, 1.25, 0.9, 1.2, 1.0, false},
    {"ramp, bottom", false, 1.25, 3.3, 3.7, 3.5, true},
};
// Pairs of far edges whose distance gives the scale.
struct Span {
    int first, second;
};
// The second edge must lie beyond the first, since their distance is a divisor later: {6, 9} gives
// 3.5 - 0.25 = 3.25 inches.
const Span kSpans[] = {{0, 1}, {2, 3}, {4, 5}, {6, 9}};

bool Inside(const ScannedPage& page, double x, double y, double margin = 0)
{
    int px, py;
    return page.PixelOf(x - margin, y - margin, &px, &py) && page.PixelOf(x + margin, y + margin, &px, &py);
}

// EdgeAt ignores PixelOf's result, so CheckChartPage asks this before searching.
bool EdgeInside(const ScannedPage& page, const Edge& e)
{
    return e.alongX ? Inside(page, e.from, e.at) && Inside(page, e.to, e.at)
                    : Inside(page, e.at, e.from) && Inside(page, e.at, e.to);
}

// Green shows every square against the paper in a colour page.
int EdgeChannel(const ScannedPage& page) { return page.channels == 3 ? 1 : 0; }

}  // namespace

// Both ends of the search must lie in the page. The threshold is halfway between the levels at the
// two ends, so it adapts to the page's contrast.
double EdgeAt(const ScannedPage& page, bool alongX, double at, double from, double to, int c)
{
    int p0, q0, p1, q1;
    page.PixelOf(alongX ? from : at, alongX ? at : from, &p0, &q0);
    page.PixelOf(alongX ? to : at, alongX ? at : to, &p1, &q1);
    const int start = alongX ? p0 : q0, end = alongX ? p1 : q1, other = alongX ? q0 : p0;
    auto level = [&](int i) { return alongX ? page.At(i, other, c) : page.At(other, i, c); };
    const double mid = (level(start) + level(end)) / 2.0;
    const bool rising = level(end) > level(start);
    for (int i = start + 1; i <= end; ++i) {
        // Falling from 200 to 40, the midpoint is 120 and the first pixel at 120 or below ends the
        // search; a rising edge needs a level strictly above it.
        if ((level(i) > mid) == rising) {
            const double origin = alongX ? page.left : page.top;
            return origin + static_cast<double>(i) / page.res;
        }
    }
    return -1;
}

void CheckChartPage(const ScannedPage& page, int mode)
{
    ASSERT_GT(page.width, 0);
    const bool oneBit = mode == 2 || mode == 3;
    const int channels = page.channels;
    // The page's paper and ink levels; a narrow frame takes the paper
    // between the bar and the red square.
    const bool wide = Inside(page, kWhiteAt[0], kWhiteAt[1], kProbeSize);
    double white[3], black[3];
    for (int c = 0; c < channels; ++c) {
        white[c] = wide ? page.Mean(kWhiteAt[0], kWhiteAt[1], c, kProbeSize) : page.Mean(0.6, 0.88, c, 0.1);
        // The bar is read without an Inside test, so every frame passed in must contain it.
        black[c] = page.Mean(kBlackAt[0], kBlackAt[1], c, kProbeSize);
        EXPECT_GT(white[c] - black[c], 30) << "channel " << c << ": no contrast between paper and ink";
    }

    for (const Probe& probe : kProbes) {
        if (!Inside(page, probe.x, probe.y, kProbeSize / 2))
            continue;
        const bool colourProbe = probe.feature != PAPER && probe.feature != BLACK;
        if (colourProbe && channels != 3)
            continue;
        for (int c = 0; c < channels; ++c) {
            // Ink becomes 0 and paper 1 in each channel: with black 30 and white 230, a mean of
            // 190 gives 0.8.
            const double n = (page.Mean(probe.x, probe.y, c, kProbeSize) - black[c]) / (white[c] - black[c]);
            // A square is high only in its own channel, so swapped red and blue fail here.
            const bool high = probe.feature == PAPER || (probe.feature == RED && c == 0) ||
                              (probe.feature == GREEN && c == 1) || (probe.feature == BLUE && c == 2);
            if (high) {
                EXPECT_GT(n, 0.7) << "feature at " << probe.x << "," << probe.y << " channel " << c;
            } else {
                EXPECT_LT(n, 0.3) << "feature at " << probe.x << "," << probe.y << " channel " << c;
            }
        }
    }

    // The ramp darkest at its left end, lightest at its right.
    const int c = EdgeChannel(page);
    double last = -1;
    for (double x = 0.75; x < 7.9 && Inside(page, x, 3.0, 0.05); x += 0.5) {
        const double level = page.Mean(x, 3.0, c, 0.05);
        if (oneBit) {
            // Neighbouring samples of a 1-bit page may both be solid black or white, so equal
            // levels pass.
            EXPECT_GE(level, last) << "ramp at " << x;
        } else {
            EXPECT_GT(level, last) << "ramp at " << x;
        }
        last = level;
    }

    double found[sizeof kEdges / sizeof kEdges[0]];
    for (size_t i = 0; i < sizeof kEdges / sizeof kEdges[0]; ++i) {
        const Edge& e = kEdges[i];
        // -1 marks an edge that was not measured; the span check relies on it.
        found[i] = -1;
        if (!EdgeInside(page, e) || (oneBit && !e.inOneBit))
            continue;
        found[i] = EdgeAt(page, e.alongX, e.at, e.from, e.to, c);
        // The tolerance is two pixels plus 0.02 inch, about 0.027 inch at 300 dpi.
        EXPECT_NEAR(e.position, found[i], 2.0 / page.res + 0.02) << e.name;
    }
    for (const Span& span : kSpans) {
        if (found[span.first] < 0 || found[span.second] < 0)
            continue;
        // Within 1%, and the pixel each end may be off.
        const double expected = kEdges[span.second].position - kEdges[span.first].position;
        // A constant offset cancels in the difference, leaving only the scale.
        EXPECT_NEAR(1.0, (found[span.second] - found[span.first]) / expected, 0.01 + 1.0 / (page.res * expected))
            << kEdges[span.first].name << " to " << kEdges[span.second].name;
    }
}
