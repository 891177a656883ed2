// The chip's gamma tables: a threshold step for black and white, otherwise a
// tone curve through five control points, or the identity. A table maps the
// 256 input levels; the chip's copy repeats each value 16 times (4096 bytes)
// in the gamma banks 2 (R), 6 (G) and 10 (B).
#pragma once

#include "../chip/chip_register.h"
#include "../models/calibration_store_keys.h"

namespace Calibration {

const int kToneLevels = 256;
const int kTonePoints = 5;

struct TonePoints {
    int x[kTonePoints];
    int y[kTonePoints];
};

// The points (0, 0), (63, 63), (127, 127), (191, 191), (255, 255).
TonePoints DefaultTonePoints();

// The Lagrange polynomial through the five points at x, truncated toward
// zero and at most 255 (negative values are the caller's to clamp). Points
// that share an x are collapsed to the first of them and the curve runs
// straight through the distinct ones, clamped to 0..255.
int LagrangeInterpolate5(int x, int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
int InterpolateTone(int x, const TonePoints& points);

// Raises y0 to y3 to the power 1/gamma (y4 stays 255); a gamma of 0 or
// below keeps them.
void RaiseTonePoints(TonePoints* points, float gamma);

// Inputs below 128 - bright give 0, the others 255; bright outside the
// table's range puts the step at its end.
void BuildThresholdTable(int bright, unsigned char* chipTable);
void BuildIdentityLevels(unsigned char* levels);
// levels[v] for v below `count` from the curve, 0 where it is negative.
void BuildCurveLevels(const TonePoints& points, int count, unsigned char* levels);
void ExpandLevels(const unsigned char* levels, unsigned char* chipTable);

// What a gamma table is made from.
struct GammaInputs {
    int scanMode;
    int bright;     // master tone channel
    int shadow;
    int highlight;
    int fixed;      // the caller's flag, or 1 when the store fixes gamma
    float gamma[3]; // R, G, B
    TonePoints points;  // the store's [Gamma] or [GammaF] points
};

// The colour engines' tables, R, G and B.
void BuildColourGamma(const GammaInputs& inputs, unsigned char (*chipTables)[kChipGammaTableSize]);

// The one-channel forms differ in when they use the store's points and in
// their store keys.
struct OneChannelGammaForm {
    const char* traceName;      // "FillGammaTbl" or "FillFGammaTbl"
    const StoreSetting* fixSetting;  // [Main] "FixGamma" or "FixGammaF"
    const char* pointsSection;  // "Gamma" or "GammaF"
    int pointsWhenFixed;        // 1: the points form when fixed, else the gamma form
};
extern const OneChannelGammaForm kGraySheetGammaForm;  // CGraySheetCalibrator::FillGammaTbl
extern const OneChannelGammaForm kGrayGammaForm;       // CGrayCalibrator::FillGammaTbl
extern const OneChannelGammaForm kFourthLightGammaForm;  // CFourChannelCalibrator::FillFGammaTbl

// The one table of bank 10.
void BuildOneChannelGamma(const GammaInputs& inputs, const OneChannelGammaForm& form, unsigned char* chipTable);

// The engines' FillGammaTbl and FillFGammaTbl: the inputs from the library's
// settings copy and the store, the tables into the chip.
void FillColourGammaTbl(int fixed, float gammaR, float gammaG, float gammaB);
void FillOneChannelGammaTbl(const OneChannelGammaForm& form, int fixed, float gammaR, float gammaG, float gammaB);

}  // namespace Calibration
