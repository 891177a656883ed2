// The one-channel engine that calibrates on the calibration sheet's black and white areas.
#pragma once

#include "../models/calibrator.h"
#include "one_channel_steps.h"

class CGraySheetCalibrator : public CCalibrator {
public:
    CGraySheetCalibrator();

    // The first offset and gain on the sheet's white lead-in; then, with the
    // sheet moved under the sensor, the lit offset over black, the gain over
    // white and the shading over black and white. Mode 3 repeats each of
    // those on the 300-dpi set and ends with it selected.
    int Calibrate() override;
    void PrepareCalibration() override;
    int LineGain() override;
    // One channel only: nothing to do, and success.
    int PixelOffset() override;
    int PixelGain() override;
    int GrayPixelOffset() override;
    int GrayPixelGain() override;

    // One table and one row pair, in the blue banks; the [Gamma] points
    // unless gamma is fixed.
    void FillGammaTbl(int fixed, float gammaR, float gammaG, float gammaB) override;
    void FillCalibData() override;

    // readMode 0 reads dark, 1 lit over the sheet's black area.
    int LineOffset(int readMode);
    // The averaged one-light line of the green light (P bytes).
    int GetOneGrayLine(unsigned char* destination, int lit, unsigned short count);
    // area 0 black, 1 white; the saved AFE values read while the sheet moves.
    int SeekSheetArea(int area);

    void SetOffset(unsigned short value) { m_Offset = value; }
    void SetGain(unsigned short value) { m_Gain = value; }

    // One channel, programmed into the channel-B registers.
    unsigned short m_Offset;
    unsigned short m_Gain;
    char m_szTrace[200];
    // The AFE values after the first line gain; the sheet seek programs them.
    unsigned short m_SavedOffset;
    unsigned short m_SavedGain;

private:
    Calibration::OneChannelAfe Afe() { return {&m_Offset, &m_Gain}; }
    int SeekAndWait(int area);
};
