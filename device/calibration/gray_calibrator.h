// The one-channel engine that calibrates on a white sheet in one pass per sensor set.
#pragma once

#include "calibrator.h"

class CGrayCalibrator : public CCalibrator {
public:
    CGrayCalibrator();

    // One table and one row pair, in the blue banks; the [Gamma] points
    // when gamma is fixed.
    void FillGammaTbl(int fixed, float gammaR, float gammaG, float gammaB) override;
    void FillCalibData() override;

    void SetOffset(unsigned short value) { m_Offset = value; }
    void SetGain(unsigned short value) { m_Gain = value; }

    // One channel, programmed into the channel-B registers.
    unsigned short m_Offset;
    unsigned short m_Gain;
    char m_szTrace[200];
};
