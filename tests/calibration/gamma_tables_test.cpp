// Gamma and threshold tables as the chip receives them: 4096 bytes per
// channel, each input level's value 16 times.
#include <gtest/gtest.h>

#include <vector>

#include "device/calibration/gamma_tables.h"
#include "shared/scan_settings.h"

using namespace Calibration;

namespace {

typedef std::vector<unsigned char> Table;

// The page start's gamma: 0.8 + 0.1 x the setting, in single precision.
float PageGamma(int setting) { return 0.8f + 0.1f * static_cast<float>(setting); }

GammaInputs Inputs(int mode = SCANMODE_COLOR, int gammaSetting = 10, int shadow = 0, int highlight = 255,
                   int bright = 0, int fixed = 0)
{
    GammaInputs in;
    in.scanMode = mode;
    in.bright = bright;
    in.shadow = shadow;
    in.highlight = highlight;
    in.fixed = fixed;
    in.gamma[0] = in.gamma[1] = in.gamma[2] = PageGamma(gammaSetting);
    in.points = DefaultTonePoints();
    return in;
}

std::vector<Table> Colour(const GammaInputs& in)
{
    unsigned char tables[3][kChipGammaTableSize];
    BuildColourGamma(in, tables);
    std::vector<Table> result;
    for (auto& t : tables)
        result.emplace_back(t, t + kChipGammaTableSize);
    return result;
}

Table OneChannel(const GammaInputs& in, const OneChannelGammaForm& form)
{
    Table table(kChipGammaTableSize);
    BuildOneChannelGamma(in, form, table.data());
    return table;
}

// Level v's value, after checking that the chip table repeats it 16 times.
int Level(const Table& chip, int v)
{
    for (int e = 16 * v; e < 16 * v + 16; ++e)
        EXPECT_EQ(chip[16 * v], chip[e]) << "entry " << e << " repeats level " << v;
    return chip[16 * v];
}

bool IsIdentity(const Table& chip)
{
    for (unsigned e = 0; e < kChipGammaTableSize; ++e)
        if (chip[e] != e / 16)
            return false;
    return true;
}

}  // namespace

TEST(LagrangeInterpolate5, IdentityPointsGiveEveryLevel)
{
    for (int x = 0; x < 256; ++x)
        EXPECT_EQ(x, LagrangeInterpolate5(x, 0, 0, 63, 63, 127, 127, 191, 191, 255, 255)) << x;
    // Above 255 the result is held at 255; below 0 it stays negative for the caller.
    EXPECT_EQ(255, LagrangeInterpolate5(300, 0, 0, 63, 63, 127, 127, 191, 191, 255, 255));
    EXPECT_GT(0, LagrangeInterpolate5(0, 50, 0, 101, 117, 152, 173, 203, 217, 255, 255));
}

TEST(LagrangeInterpolate5, CoincidentPointsRunStraightThroughTheDistinctOnes)
{
    // (100, 90) collapses onto (100, 50).
    struct Case {
        int x;
        int value;
    };
    const Case cases[] = {{0, 0}, {50, 25}, {100, 50}, {150, 125}, {200, 200}, {227, 227}, {255, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(c.value, LagrangeInterpolate5(c.x, 0, 0, 100, 50, 100, 90, 200, 200, 255, 255)) << c.x;
    // All five on one x: that point's level everywhere, clamped.
    EXPECT_EQ(40, LagrangeInterpolate5(7, 9, 40, 9, 80, 9, 120, 9, 160, 9, 200));
    // Beyond the outer points the end lines go on, held to 0..255.
    EXPECT_EQ(0, LagrangeInterpolate5(0, 50, 0, 50, 10, 100, 100, 100, 120, 150, 200));
    EXPECT_EQ(255, LagrangeInterpolate5(255, 50, 0, 50, 10, 100, 100, 100, 120, 150, 200));
}

TEST(GammaTables, DefaultToneCurve)
{
    GammaInputs in = Inputs();
    TonePoints points = DefaultTonePoints();
    RaiseTonePoints(&points, in.gamma[0]);
    const int expectedY[5] = {0, 117, 173, 217, 255};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(expectedY[k], points.y[k]) << "point " << k;

    for (const Table& t : Colour(in)) {
        EXPECT_EQ(0, Level(t, 0));
        EXPECT_EQ(2, Level(t, 1));
        EXPECT_EQ(25, Level(t, 10));
        EXPECT_EQ(117, Level(t, 63));
        EXPECT_EQ(254, Level(t, 254));
        EXPECT_EQ(255, Level(t, 255));
        for (int v = 1; v < 256; ++v)
            EXPECT_GE(Level(t, v), Level(t, v - 1)) << "rising at " << v;
    }
}

TEST(GammaTables, IdentityCases)
{
    // Gamma setting 2 is 1.0 exactly; fixed tables are the identity whatever the tone.
    EXPECT_EQ(1.0f, PageGamma(2));
    for (const Table& t : Colour(Inputs(SCANMODE_COLOR, 2)))
        EXPECT_TRUE(IsIdentity(t));
    for (const Table& t : Colour(Inputs(SCANMODE_GRAY, 25, 40, 180, 0, 1)))
        EXPECT_TRUE(IsIdentity(t));
    // The default points make the identity in the points form.
    EXPECT_TRUE(IsIdentity(OneChannel(Inputs(SCANMODE_GRAY, 25), kGraySheetGammaForm)));
    // The gamma form's 1.0.
    EXPECT_TRUE(IsIdentity(OneChannel(Inputs(SCANMODE_GRAY, 2, 0, 255, 0, 1), kGraySheetGammaForm)));
}

TEST(GammaTables, HighlightAndShadowMoveTheCurve)
{
    GammaInputs in = Inputs(SCANMODE_COLOR, 10, 0, 200);
    for (const Table& t : Colour(in)) {
        for (unsigned e = 3200; e < kChipGammaTableSize; ++e)
            ASSERT_EQ(255, t[e]) << e;
        EXPECT_LT(Level(t, 199), 255);
        EXPECT_GT(Level(t, 199), 250) << "the curve ends at (200, 255)";
    }
    in = Inputs(SCANMODE_COLOR, 10, 50, 255);
    TonePoints points = DefaultTonePoints();
    RaiseTonePoints(&points, in.gamma[0]);
    const int xs[5] = {50, 101, 152, 203, 255};
    for (const Table& t : Colour(in)) {
        for (int v = 0; v <= 50; ++v)
            EXPECT_EQ(0, Level(t, v)) << v;
        for (int k = 1; k < 5; ++k)
            EXPECT_EQ(points.y[k], Level(t, xs[k])) << "control point " << k;
    }
}

TEST(GammaTables, ThresholdForBlackAndWhite)
{
    struct Case {
        int bright;
        int firstWhite;  // first input level mapped to 255
    };
    // Outside the table's range the step sits at its ends instead of wrapping.
    const Case cases[] = {{0, 128}, {100, 28}, {-100, 228}, {127, 1}, {128, 0}, {300, 0}, {-128, 256}, {-3000, 256}};
    for (const Case& c : cases) {
        for (int fixed : {0, 1}) {
            std::vector<Table> tables = Colour(Inputs(SCANMODE_BW, 10, 0, 255, c.bright, fixed));
            tables.push_back(OneChannel(Inputs(SCANMODE_BW, 10, 0, 255, c.bright, fixed), kGrayGammaForm));
            tables.push_back(OneChannel(Inputs(SCANMODE_BW, 10, 0, 255, c.bright, fixed), kFourthLightGammaForm));
            for (const Table& t : tables) {
                for (int v = 0; v < 256; ++v)
                    ASSERT_EQ(v < c.firstWhite ? 0 : 255, Level(t, v)) << "bright " << c.bright << " level " << v;
            }
        }
    }
}

TEST(GammaTables, OneChannelFormsChooseThePointsOrTheGamma)
{
    // Points that differ from every gamma curve: an inverted ramp.
    GammaInputs in = Inputs(SCANMODE_GRAY, 10);
    const int inverted[5] = {255, 191, 127, 63, 0};
    for (int k = 0; k < 5; ++k)
        in.points.y[k] = inverted[k];
    struct Case {
        const OneChannelGammaForm* form;
        int fixed;
        bool points;
    };
    const Case cases[] = {
        {&kGraySheetGammaForm, 0, true}, {&kGraySheetGammaForm, 1, false},
        {&kGrayGammaForm, 0, false},     {&kGrayGammaForm, 1, true},
        {&kFourthLightGammaForm, 0, true}, {&kFourthLightGammaForm, 1, false},
    };
    for (const Case& c : cases) {
        in.fixed = c.fixed;
        Table t = OneChannel(in, *c.form);
        if (c.points) {
            EXPECT_EQ(255, Level(t, 0));
            EXPECT_EQ(0, Level(t, 255));
        } else {
            // The gamma form through the default x, whatever the shadow and highlight.
            EXPECT_EQ(0, Level(t, 0));
            EXPECT_EQ(117, Level(t, 63));
            EXPECT_EQ(255, Level(t, 255));
        }
    }
}

TEST(GammaTables, GammaOfZeroOrBelowKeepsTheLevels)
{
    for (float gamma : {0.0f, -1.0f}) {
        GammaInputs in = Inputs(SCANMODE_COLOR, 10, 50, 255);
        in.gamma[0] = in.gamma[1] = in.gamma[2] = gamma;
        TonePoints points = DefaultTonePoints();
        RaiseTonePoints(&points, gamma);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(DefaultTonePoints().y[k], points.y[k]);
        // Shadow 50 with the plain y values: a straight ramp from 50 to 255.
        for (const Table& t : Colour(in)) {
            EXPECT_EQ(0, Level(t, 50));
            EXPECT_EQ(127, Level(t, 152));
            EXPECT_EQ(255, Level(t, 255));
        }
        in.fixed = 1;
        EXPECT_TRUE(IsIdentity(OneChannel(in, kGraySheetGammaForm)));
    }
}

TEST(GammaTables, CloseShadowAndHighlightStayInRange)
{
    // A highlight less than 4 above the shadow makes equal control points.
    for (int gap : {0, 1, 2, 3}) {
        for (const Table& t : Colour(Inputs(SCANMODE_COLOR, 10, 100, 100 + gap))) {
            for (int v = 0; v < 100; ++v)
                ASSERT_EQ(0, Level(t, v)) << "gap " << gap;
            for (int v = 100 + gap; v < 256; ++v)
                ASSERT_EQ(255, Level(t, v)) << "gap " << gap;
        }
    }
}
