// The engine of the sensor with a fourth light: the three colour channels,
// then the fourth one, whose codes go to the channel-B registers.
#pragma once

#include "calibrator.h"

class CFourChannelCalibrator : public CCalibrator {
public:
    CFourChannelCalibrator();

    // The colour tables and rows; the fourth light's forms load its own
    // table and rows into the blue banks.
    void FillGammaTbl(int fixed, float gammaR, float gammaG, float gammaB) override;
    void FillFGammaTbl(int fixed, float gammaR, float gammaG, float gammaB) override;
    void FillCalibData() override;
    void FillFCalibData() override;

    void SetOffsetR(unsigned short value) { m_OffsetR = value; }
    void SetOffsetG(unsigned short value) { m_OffsetG = value; }
    void SetOffsetB(unsigned short value) { m_OffsetB = value; }
    void SetOffsetF(unsigned short value) { m_OffsetF = value; }
    void SetGainR(unsigned short value) { m_GainR = value; }
    void SetGainG(unsigned short value) { m_GainG = value; }
    void SetGainB(unsigned short value) { m_GainB = value; }
    void SetGainF(unsigned short value) { m_GainF = value; }

    unsigned short m_OffsetR;
    unsigned short m_OffsetG;
    unsigned short m_OffsetB;
    unsigned short m_OffsetF;
    unsigned short m_GainR;
    unsigned short m_GainG;
    unsigned short m_GainB;
    unsigned short m_GainF;
    char m_szTrace[200];
};
