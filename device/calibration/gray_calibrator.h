// The one-channel engine that calibrates on a white sheet in one pass per sensor set.
#pragma once

#include "../models/calibrator.h"
#include "one_channel_steps.h"

class CGrayCalibrator : public CCalibrator {
public:
    CGrayCalibrator();

    // One pass per sensor set over a white sheet; mode 3 feeds again for the 300-dpi pass.
    int Calibrate() override;
    void PrepareCalibration() override;
    // Always dark; the band is 2000..4000.
    int LineOffset() override;
    int LineGain() override;
    // One channel only: nothing to do, and success.
    int PixelOffset() override;
    int PixelGain() override;
    // The dark row is read with the lights off.
    int GrayPixelOffset() override;
    int GrayPixelGain() override;

    // One table and one row pair, in the blue banks; the [Gamma] points
    // when gamma is fixed.
    void FillGammaTbl(int fixed, float gammaR, float gammaG, float gammaB) override;
    void FillCalibData() override;

    // The averaged one-light line of the green light (P bytes).
    int GetOneGrayLine(unsigned char* destination, int lit, unsigned short count);

    void SetOffset(unsigned short value) { m_Offset = value; }
    void SetGain(unsigned short value) { m_Gain = value; }

    // One channel, programmed into the channel-B registers.
    unsigned short m_Offset;
    unsigned short m_Gain;
    char m_szTrace[200];

private:
    Calibration::OneChannelAfe Afe() { return {&m_Offset, &m_Gain}; }
};
