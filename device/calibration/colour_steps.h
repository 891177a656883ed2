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

// What every PrepareCalibration starts with: the colour registers, the
// register load and the idle command.
void LoadPrepareRegisters();
void TracePrepare(char* trace);
// The short feed that brings the sheet in: 300 ms with [Main] "Test
// Program" 1, else 500 ms, at [Main] "Fast Step Size".
void FeedCalibrationSheet();
// The colour form of PrepareCalibration: the registers, offsets 0 and
// gains 0x4000 (members only), then the feed.
void PrepareColourCalibration(const ColourAfeMembers& afe, char* trace);

struct LineOffsetForm {
    const LineReaderVariant* reader;
    unsigned short lines;
    int window;
    int low;
    int high;
    int currentGains;  // the search reads with the engine's gain codes, not 1
};
extern const LineOffsetForm kSheetLineOffset;   // band 400..1000 over 100 pixels
extern const LineOffsetForm kSheet2LineOffset;  // band 3000..3600
extern const LineOffsetForm kWhiteLineOffset;   // CColorCalibrator: band 2000..2500, always dark
extern const LineOffsetForm kFourLineOffset;    // band 400..1000 at the current gains
int ColourLineOffset(CCalibrator& engine, const ColourAfeMembers& afe, const LineOffsetForm& form, int lit,
                     char* trace);

struct LineGainForm {
    const LineReaderVariant* reader;
    unsigned short exposureLines;
    unsigned short gainLines;
    int exposureIterations;
    // 0: the exposure phase reads at the engine's gain codes, and they stay.
    int gainPhase;
    // Asked before every exposure iteration but the first; 0 fails the step. May be null.
    int (*sheetPresent)(CCalibrator& engine);
};
extern const LineGainForm kSheetLineGain;
extern const LineGainForm kWhiteLineGain;  // CColorCalibrator
extern const LineGainForm kFourLineGain;   // CFourChannelCalibrator's colour pass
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
// The shading steps' common pieces, for the one-channel and fourth-light forms too.
void ShadingBanner(const char* name);  // the name and 44 full stops, to the debug log
// 0x42 of a white step: dark subtraction when the switch ([Main] "PixelOffset" or "PixelOffsetF") is 1.
unsigned char WhiteShadingMode(const StoreSetting& pixelOffsetSwitch);
int HaveShadingCollaborators();
// One light per line, lit by one light: the image set-up of every one-light shading read.
void SetOneLightMode();
// The dark file of the pair into the dark banks (one plane: bank 8); 0,
// after "File Error", when it cannot be opened.
int LoadDarkRows(ShadingFile file, int planes);
// Reads the averaged line (lit or dark) and stores one entry per sample:
// dark entries, or gain entries for `target` when it is not 0.
int MeasureAndStore(const LineReaderVariant& reader, int lit, unsigned short lines, int target, ShadingFile file);
// [Main] line count as the readers take it (16 bits); 0 or absent: the engine's default.
unsigned short ShadingLines(const StoreSetting& setting, int defaultLines);
int ColourPixelOffset(CCalibrator& engine, const ColourAfeMembers& afe, const ShadingForm& form);
int ColourPixelGain(CCalibrator& engine, const ColourAfeMembers& afe, const ShadingForm& form);
int ColourGrayPixelOffset(CCalibrator& engine, const ColourAfeMembers& afe, const ShadingForm& form);
int ColourGrayPixelGain(CCalibrator& engine, const ColourAfeMembers& afe, const ShadingForm& form);

}  // namespace Calibration
