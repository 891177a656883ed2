/*
 * Builds tone tables and writes them into the chip's gamma banks. The two Fill functions gather
 * the caller's gammas, the settings copy and the store into a GammaInputs, hand it to a Build
 * function and send the result; the Build functions themselves touch neither chip nor store. Apart
 * from the black-and-white step, a table is first made as 256 levels and then stretched to the
 * chip's size. The colour path fills three banks, the one-channel path just the blue one.
 */
#include "gamma_tables.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "../../shared/scan_settings.h"
#include "../chip/chip_memory.h"
#include "../models/calibration_store.h"
#include "../models/scan_ui.h"
#include "../transport/debug_log.h"

namespace Calibration {

namespace {

const int kLargestLevel = 255;
const int kThresholdMiddle = 128;
const int kChipRepeat = kChipGammaTableSize / kToneLevels;  // 16
const double kLevelUnit = 0.00392156862745098;  // 1/255
const unsigned char kGammaBanks[3] = {CHIP_RAM_GAMMA_RED, CHIP_RAM_GAMMA_GREEN, CHIP_RAM_GAMMA_BLUE};
// Far beyond any level, and inside an int.
const double kCurveFloor = -65536.0;

int ClampLevel(int value) { return value < 0 ? 0 : value > kLargestLevel ? kLargestLevel : value; }

// The straight line through the distinct points, the first of each x kept,
// extended beyond the outer ones, clamped to 0..255.
int InterpolateCollapsed(int x, const int* xs, const int* ys)
{
    // Holds the distinct points sorted by x; at least one is always kept, since the first point
    // has nothing to collide with.
    int px[kTonePoints];
    int py[kTonePoints];
    int count = 0;
    for (int k = 0; k < kTonePoints; ++k) {
        bool seen = false;
        for (int j = 0; j < count; ++j)
            seen = seen || px[j] == xs[k];
        if (seen)
            continue;
        // Insertion by x.
        int at = count++;
        // Larger x values move up one place to open a gap. Equal ones cannot occur here because
        // they were skipped above.
        while (at > 0 && px[at - 1] > xs[k]) {
            px[at] = px[at - 1];
            py[at] = py[at - 1];
            --at;
        }
        px[at] = xs[k];
        py[at] = ys[k];
    }
    // A single point has no slope, so the curve is flat.
    if (count == 1)
        return ClampLevel(py[0]);
    int segment = 0;
    // Stopping at the last segment lets an x beyond the outer points reuse the nearest segment's
    // slope. With points at 0, 100 and 200, an x of 250 uses the segment from 100 to 200.
    while (segment < count - 2 && x > px[segment + 1])
        ++segment;
    // The divisor is never 0 because the kept x values differ. Between (0, 0) and (50, 100), an x
    // of 20 gives 40.
    const double value = py[segment] + static_cast<double>(py[segment + 1] - py[segment]) * (x - px[segment]) /
                                           (px[segment + 1] - px[segment]);
    if (value <= 0)
        return 0;
    return value >= kLargestLevel ? kLargestLevel : static_cast<int>(value);
}

// The hundredths of a gamma value as the trace shows them.
unsigned TraceHundredths(float gamma)
{
    const double hundredths = static_cast<double>(gamma) * 100.0;
    // Written as a negated range test so that NaN also ends here; converting a value outside int
    // would be undefined.
    if (!(hundredths > -2147483648.0 && hundredths < 2147483648.0))
        return 0;
    // The conversion truncates, so a float 1.8, which lies slightly below 1.8, is traced as 179.
    return static_cast<unsigned>(static_cast<int>(hundredths)) & 0xFFFF;
}

// The settings copy's mode and master tone; without one, no threshold and a
// full range.
void ReadSettings(GammaInputs* inputs)
{
    inputs->scanMode = 0;
    inputs->bright = 0;
    inputs->shadow = 0;
    inputs->highlight = kLargestLevel;
    if (!pScanUI || !pScanUI->pS)
        return;
    const ScanSettings& s = *pScanUI->pS;
    inputs->scanMode = s.scanMode;
    inputs->bright = s.tone[0].bright;
    inputs->shadow = s.tone[0].shadow;
    inputs->highlight = s.tone[0].highlight;
}

void ReadStorePoints(const CCalibrationStore& store, const char* section, TonePoints* points)
{
    // X and y share the same default, so a store without points yields the straight diagonal.
    for (int k = 0; k < kTonePoints; ++k) {
        char key[8];
        std::snprintf(key, sizeof key, kGammaPointXFormat, static_cast<unsigned>(k));
        // The points feed the curve's divisions: only levels count.
        points->x[k] = ClampLevel(store.GetInt(section, key, kDefaultGammaPoint[k]));
        std::snprintf(key, sizeof key, kGammaPointYFormat, static_cast<unsigned>(k));
        points->y[k] = ClampLevel(store.GetInt(section, key, kDefaultGammaPoint[k]));
    }
}

// Only a stored value of exactly 1 overrides the caller; otherwise the caller's flag passes
// through unchanged, whatever its value.
int FixedFlag(int fixed, int byStore) { return byStore == 1 ? 1 : fixed; }

}  // namespace

TonePoints DefaultTonePoints()
{
    TonePoints points;
    for (int k = 0; k < kTonePoints; ++k)
        points.x[k] = points.y[k] = kDefaultGammaPoint[k];
    return points;
}

int LagrangeInterpolate5(int x, int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    const int xs[kTonePoints] = {x0, x1, x2, x3, x4};
    const int ys[kTonePoints] = {y0, y1, y2, y3, y4};
    // Two equal x values would make a denominator below 0, so such point sets take the
    // straight-line path instead.
    for (int k = 0; k < kTonePoints; ++k)
        for (int j = k + 1; j < kTonePoints; ++j)
            if (xs[k] == xs[j])
                return InterpolateCollapsed(x, xs, ys);

    const float fx = static_cast<float>(x);
    float fxs[kTonePoints];
    for (int k = 0; k < kTonePoints; ++k)
        fxs[k] = static_cast<float>(xs[k]);
    double value = 0;
    for (int k = 0; k < kTonePoints; ++k) {
        double numerator = 1;
        double denominator = 1;
        // This product ratio is 1 at the point's own x and 0 at the other four, so the sum passes
        // through all five points.
        for (int j = 0; j < kTonePoints; ++j) {
            if (j == k)
                continue;
            numerator *= static_cast<double>(fx - fxs[j]);
            denominator *= static_cast<double>(fxs[k] - fxs[j]);
        }
        value += ys[k] * numerator / denominator;
    }
    // Both limits are applied before the conversion, since a polynomial can swing beyond the range
    // of int. The lower one stays negative so that the caller's clamp still turns it into 0.
    if (value > kLargestLevel)
        return kLargestLevel;
    return value < kCurveFloor ? static_cast<int>(kCurveFloor) : static_cast<int>(value);
}

int InterpolateTone(int x, const TonePoints& p)
{
    return LagrangeInterpolate5(x, p.x[0], p.y[0], p.x[1], p.y[1], p.x[2], p.y[2], p.x[3], p.y[3], p.x[4], p.y[4]);
}

void RaiseTonePoints(TonePoints* points, float gamma)
{
    // The negated test also catches NaN, which leaves the points as they are.
    if (!(gamma > 0.0f))
        return;
    const float exponent = 1.0f / gamma;
    // The level is scaled to 0..1, raised and rounded back. With gamma 2.0, a y of 63 becomes 127.
    for (int k = 0; k < kTonePoints - 1; ++k)
        points->y[k] = static_cast<int>(std::pow(points->y[k] * kLevelUnit, static_cast<double>(exponent)) * 255 + 0.5);
}

void BuildThresholdTable(int bright, unsigned char* chipTable)
{
    // A bright of 28 puts the step at 16 * 100 = 1600: 1600 entries of 0, then 2496 of 255. The
    // limits below keep both fill lengths within the table.
    int position = kChipRepeat * (kThresholdMiddle - bright);
    if (position < 0)
        position = 0;
    if (position > static_cast<int>(kChipGammaTableSize))
        position = kChipGammaTableSize;
    std::memset(chipTable, 0, position);
    std::memset(chipTable + position, 0xFF, kChipGammaTableSize - position);
}

void BuildIdentityLevels(unsigned char* levels)
{
    for (int v = 0; v < kToneLevels; ++v)
        levels[v] = static_cast<unsigned char>(v);
}

void BuildCurveLevels(const TonePoints& points, int count, unsigned char* levels)
{
    // Entries from count upward are not touched, so a caller with a smaller count must fill them
    // itself, as BuildColourGamma does.
    for (int v = 0; v < count && v < kToneLevels; ++v)
        levels[v] = static_cast<unsigned char>(ClampLevel(InterpolateTone(v, points)));
}

void ExpandLevels(const unsigned char* levels, unsigned char* chipTable)
{
    // Entries 0 to 15 take level 0, and the last entry, 4095, takes level 255.
    for (unsigned e = 0; e < kChipGammaTableSize; ++e)
        chipTable[e] = levels[e / kChipRepeat];
}

void BuildColourGamma(const GammaInputs& in, unsigned char (*chipTables)[kChipGammaTableSize])
{
    if (in.scanMode == SCANMODE_BW) {
        for (int c = 0; c < 3; ++c)
            BuildThresholdTable(in.bright, chipTables[c]);
        return;
    }
    // Each channel gets its own levels because the gamma differs per channel, while shadow and
    // highlight are shared.
    for (int c = 0; c < 3; ++c) {
        unsigned char levels[kToneLevels];
        BuildIdentityLevels(levels);
        const bool identity = in.fixed == 1 || (in.highlight == kLargestLevel && in.shadow == 0 && in.gamma[0] == 1.0f);
        if (!identity) {
            TonePoints points = DefaultTonePoints();
            RaiseTonePoints(&points, in.gamma[c]);
            const int shadow = in.shadow & 0xFF;
            const int highlight = in.highlight & 0xFF;
            points.x[0] = shadow;
            points.x[4] = highlight;
            // The inner points are spread evenly between the ends. Shadow 20 and highlight 220
            // give x values of 20, 70, 120, 170 and 220. When the two ends lie close together some
            // x values coincide, and the interpolation falls back to straight lines.
            points.x[2] = (shadow + highlight) / 2;
            points.x[1] = (shadow + points.x[2]) / 2;
            points.x[3] = (points.x[2] + highlight) / 2;
            BuildCurveLevels(points, highlight, levels);
            // Inputs at or above the highlight are full white; the curve was built only below it.
            for (int v = highlight; v < kToneLevels; ++v)
                levels[v] = kLargestLevel;
        }
        ExpandLevels(levels, chipTables[c]);
    }
}

// The last field reverses the role of the fixed flag: the gray sheet and fourth-light forms use
// the stored points when gamma is not fixed, the gray form when it is.
const OneChannelGammaForm kGraySheetGammaForm = {"FillGammaTbl", &kFixGamma, kStoreGammaSection, 0};
const OneChannelGammaForm kGrayGammaForm = {"FillGammaTbl", &kFixGamma, kStoreGammaSection, 1};
const OneChannelGammaForm kFourthLightGammaForm = {"FillFGammaTbl", &kFixGammaF, kStoreFourthGammaSection, 0};

void BuildOneChannelGamma(const GammaInputs& in, const OneChannelGammaForm& form, unsigned char* chipTable)
{
    if (in.scanMode == SCANMODE_BW) {
        BuildThresholdTable(in.bright, chipTable);
        return;
    }
    unsigned char levels[kToneLevels];
    const bool fixed = in.fixed != 0;
    // The curve takes the stored points when the flag matches the form's choice. Otherwise the
    // gamma values decide: identity for 1.0, or else the default points raised by gamma.
    if (fixed == (form.pointsWhenFixed != 0)) {
        BuildCurveLevels(in.points, kToneLevels, levels);
    } else if (in.gamma[0] == 1.0f) {
        BuildIdentityLevels(levels);
    } else {
        TonePoints points = DefaultTonePoints();
        RaiseTonePoints(&points, in.gamma[2]);
        BuildCurveLevels(points, kToneLevels, levels);
    }
    ExpandLevels(levels, chipTable);
}

void FillColourGammaTbl(int fixed, float gammaR, float gammaG, float gammaB)
{
    CCalibrationStore store;
    const int byStore = store.GetInt(kFixGamma);
    GammaInputs in;
    ReadSettings(&in);
    in.fixed = FixedFlag(fixed, byStore);
    in.gamma[0] = gammaR;
    in.gamma[1] = gammaG;
    in.gamma[2] = gammaB;
    // This just completes the inputs; BuildColourGamma starts from its own default points.
    in.points = DefaultTonePoints();
    DebugTrace("Fixed=%d,bFixedByIni=%d,FillGammaTbl->%u,%u,%u", in.fixed, byStore, TraceHundredths(gammaR),
               TraceHundredths(gammaG), TraceHundredths(gammaB));
    unsigned char tables[3][kChipGammaTableSize];
    BuildColourGamma(in, tables);
    // The caller's CWriteWatch sees a bank the chip missed; no later bank follows it.
    for (int c = 0; c < 3; ++c) {
        if (!WriteChipBank(kGammaBanks[c], tables[c], kChipGammaTableSize, BANK_ADDRESS_BY_IMAGE))
            return;
    }
}

void FillOneChannelGammaTbl(const OneChannelGammaForm& form, int fixed, float gammaR, float gammaG, float gammaB)
{
    CCalibrationStore store;
    // The form names the switch to read, so the fourth light can be fixed independently of the
    // gray engines.
    const int byStore = store.GetInt(*form.fixSetting);
    GammaInputs in;
    ReadSettings(&in);
    in.fixed = FixedFlag(fixed, byStore);
    in.gamma[0] = gammaR;
    in.gamma[1] = gammaG;
    in.gamma[2] = gammaB;
    ReadStorePoints(store, form.pointsSection, &in.points);
    DebugTrace("Fixed=%d,bFixedByIni=%d,%s->%u,%u,%u", in.fixed, byStore, form.traceName, TraceHundredths(gammaR),
               TraceHundredths(gammaG), TraceHundredths(gammaB));
    unsigned char table[kChipGammaTableSize];
    BuildOneChannelGamma(in, form, table);
    WriteChipBank(CHIP_RAM_GAMMA_BLUE, table, kChipGammaTableSize, BANK_ADDRESS_BY_REGISTERS);
}

}  // namespace Calibration
