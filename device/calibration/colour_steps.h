// The colour forms of the calibration steps, shared by the colour engines:
// line offset, line gain and light timing, and the dark and white shading.
// Each takes the engine (for its measuring helpers and gamma tables), its
// AFE members and a small form of what its variant differs in. 1 success,
// 0 failure; a failed store write shows "File Error".
#pragma once

#include "calibration_lines.h"
#include "shading_loader.h"

class CCalibrator;

namespace Calibration {

// The AFE members into 0x38-0x3D and 0x3E-0x41 := 0, 0, 0x40, 0.
void SetColourAfeRegisters(const unsigned short* const offset[3], const unsigned short* const gain[3]);

// The colour form of PrepareCalibration: colour registers, the register
// load, offsets 0 and gains 0x4000 (members only), then a short feed.
void PrepareColourCalibration(const ColourAfeMembers& afe, char* trace);

struct LineOffsetForm {
    const LineReaderVariant* reader;
    unsigned short lines;
    int window;
    int low;
    int high;
};
extern const LineOffsetForm kSheetLineOffset;  // band 400..1000 over 100 pixels
int ColourLineOffset(CCalibrator& engine, const ColourAfeMembers& afe, const LineOffsetForm& form, int lit,
                     char* trace);

struct LineGainForm {
    const LineReaderVariant* reader;
    unsigned short exposureLines;
    unsigned short gainLines;
    int exposureIterations;
};
extern const LineGainForm kSheetLineGain;
const int kLineGainTarget = 224;
// The exposure phase's new end of a window whose maximum average was m (m > 0).
int ScaledWindowEnd(int start, int end, int maxAverage);
// The line period for the longest new end: down to a multiple of 8, plus 16, never below current.
int RoundedLinePeriod(int longestEnd, int currentPeriod);
int ColourLineGain(CCalibrator& engine, const ColourAfeMembers& afe, const LineGainForm& form, char* trace);

struct ShadingForm {
    const LineReaderVariant* colourReader;
    const LineReaderVariant* oneLightReader;
    int darkLit;  // the dark reads: lit over the sheet's black area, or dark
};
extern const ShadingForm kSheetShading;
// [Main] line count as the readers take it (16 bits); 0 or absent: the engine's default.
unsigned short ShadingLines(const StoreSetting& setting, int defaultLines);
int ColourPixelOffset(CCalibrator& engine, const ColourAfeMembers& afe, const ShadingForm& form);
int ColourPixelGain(CCalibrator& engine, const ColourAfeMembers& afe, const ShadingForm& form);
int ColourGrayPixelOffset(CCalibrator& engine, const ColourAfeMembers& afe, const ShadingForm& form);
int ColourGrayPixelGain(CCalibrator& engine, const ColourAfeMembers& afe, const ShadingForm& form);

}  // namespace Calibration
