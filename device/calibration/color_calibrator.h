// The colour engine that calibrates on a white sheet in one pass per sensor set.
#pragma once

#include "calibrator.h"

class CColorCalibrator : public CCalibrator {
public:
    CColorCalibrator();

    // The colour tables (banks 2, 6, 10) and the store's colour rows.
    void FillGammaTbl(int fixed, float gammaR, float gammaG, float gammaB) override;
    void FillCalibData() override;

    void SetOffsetR(unsigned short value) { m_OffsetR = value; }
    void SetOffsetG(unsigned short value) { m_OffsetG = value; }
    void SetOffsetB(unsigned short value) { m_OffsetB = value; }
    void SetGainR(unsigned short value) { m_GainR = value; }
    void SetGainG(unsigned short value) { m_GainG = value; }
    void SetGainB(unsigned short value) { m_GainB = value; }

    // AFE codes: offsets 6-bit sign-magnitude, gains as the gain registers take them.
    unsigned short m_OffsetR;
    unsigned short m_OffsetG;
    unsigned short m_OffsetB;
    unsigned short m_GainR;
    unsigned short m_GainG;
    unsigned short m_GainB;
    char m_szTrace[200];
};
