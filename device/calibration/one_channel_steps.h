// The one-channel forms of the calibration steps, shared by
// CGraySheetCalibrator and CGrayCalibrator: the green light alone, read one
// light per line, with the engine's offset and gain in the channel-B AFE
// registers (0x3A, 0x3D). Each takes the engine (for its measuring helpers
// and gamma tables), its AFE members and the form of what its variant
// differs in. 1 success, 0 failure; a failed store write shows "File Error".
#pragma once

#include "calibration_lines.h"

class CCalibrator;

namespace Calibration {

struct OneChannelAfe {
    unsigned short* offset;
    unsigned short* gain;
};

struct OneChannelForm {
    // The line offset's search: window sums of `offsetWindow` pixels into the band.
    int offsetWindow;
    int offsetLow;
    int offsetHigh;
    int clearsOtherOffsets;  // 0x38 and 0x39 := 0 once before the search
    int exposureIterations;  // of the line gain while no cap cuts the period
    int darkLit;             // the dark shading read: lit over the sheet's black area, or dark
};
extern const OneChannelForm kGraySheetForm;  // band 800..2000, 3 exposures, dark rows over black
extern const OneChannelForm kGrayForm;       // band 2000..4000, 6 exposures, dark rows unlit

// The registers, offset 0 and gain 0x4000 (members only), then the feed.
void PrepareOneChannelCalibration(const OneChannelAfe& afe, char* trace);
int OneChannelLineOffset(CCalibrator& engine, const OneChannelAfe& afe, const OneChannelForm& form, int lit,
                         char* trace);
// The green window's end and the line period for a white of 224, then the gain code.
int OneChannelLineGain(CCalibrator& engine, const OneChannelAfe& afe, const OneChannelForm& form, char* trace);
// "PixOffG", copied onto "PixOff" of the set.
int OneChannelGrayPixelOffset(CCalibrator& engine, const OneChannelAfe& afe, const OneChannelForm& form);
// "PixGanG" for a target of 240, copied onto "PixGan" of the set.
int OneChannelGrayPixelGain(CCalibrator& engine, const OneChannelAfe& afe);
// CGraySheetCalibrator's seek, reading with the AFE values saved after its first line gain.
int SeekOneChannelSheetArea(unsigned short savedOffset, unsigned short savedGain, int area);

}  // namespace Calibration
