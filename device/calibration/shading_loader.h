// Loading calibration data into the scanner for a page: the AFE codes from
// the store into the register image, and the dark and gain rows, cut to the
// page's window of the sensor and reduced to its resolution, into the
// chip's shading banks (dark 0, 4, 8; gain 1, 5, 9; one light: 8 and 9).
#pragma once

#include "../models/calibration_store.h"

namespace Calibration {

// Cuts a big-endian row of `pixels` entries to the sensor pixels first..last
// and reduces it by ratio in place: output i belongs to the page's pixel i.
// Entries after the reduced part keep their values. The window is held to
// the row (no entry at or past `pixels` is read; the last one stands in for
// those beyond it) and a ratio below 1 counts as 1.
void ResampleShadingRow(unsigned char* row, unsigned pixels, unsigned short first, unsigned short last, float ratio);

// The page's window in sensor pixels and its reduction ratio.
struct ShadingWindow {
    unsigned short first;
    unsigned short last;
    float ratio;
};
// From the settings copy's left and right edges, the selected set's dpi and
// g_ScanDpi, which counts as 300 while it is 0.
ShadingWindow CurrentShadingWindow();

// The AFE gain codes of an engine form: their store keys and registers.
struct AfeGainRegisters {
    int count;
    const StoreSetting* setting[3];
    unsigned char reg[3];
};
extern const AfeGainRegisters kColourAfeGains;        // 0x3B to 0x3D
extern const AfeGainRegisters kOneChannelAfeGains;    // "Line Gain B" into 0x3D
extern const AfeGainRegisters kFourthLightAfeGains;   // "Line Gain F" into 0x3D
// The stored codes into the register image.
void ProgramStoredAfeGains(const CCalibrationStore& store, const AfeGainRegisters& gains);

// The colour engines' FillCalibData, with the engine's AFE members R, G, B.
struct ColourAfeMembers {
    unsigned short* offset[3];
    unsigned short* gain[3];
};
void FillColourCalibData(const ColourAfeMembers& members);

// The one-light forms: the one-channel engines' FillCalibData and the
// fourth light's FillFCalibData.
struct OneChannelShadingForm {
    const char* traceName;
    const StoreSetting* offsetSetting;
    const AfeGainRegisters* gains;
    ShadingFile darkFile;
    ShadingFile gainFile;
    const StoreSetting* darkSwitch;
    const StoreSetting* gainSwitch;
};
extern const OneChannelShadingForm kOneChannelShadingForm;
extern const OneChannelShadingForm kFourthLightShadingForm;
void FillOneChannelCalibData(const OneChannelShadingForm& form, unsigned short* offset, unsigned short* gain);

}  // namespace Calibration
