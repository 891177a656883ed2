// The one-channel engine that calibrates on the calibration sheet's black and white areas.
#pragma once

#include "calibrator.h"

class CGraySheetCalibrator : public CCalibrator {
public:
    CGraySheetCalibrator();

    // One table and one row pair, in the blue banks; the [Gamma] points
    // unless gamma is fixed.
    void FillGammaTbl(int fixed, float gammaR, float gammaG, float gammaB) override;
    void FillCalibData() override;

    void SetOffset(unsigned short value) { m_Offset = value; }
    void SetGain(unsigned short value) { m_Gain = value; }

    // One channel, programmed into the channel-B registers.
    unsigned short m_Offset;
    unsigned short m_Gain;
    char m_szTrace[200];
    // The AFE values after the first line gain; the sheet seek programs them.
    unsigned short m_SavedOffset;
    unsigned short m_SavedGain;
};
