// The colour engine that calibrates on a white sheet in one pass per sensor set.
#pragma once

#include "../models/calibrator.h"
#include "shading_loader.h"

class CColorCalibrator : public CCalibrator {
public:
    CColorCalibrator();

    // One pass per sensor set over a white sheet; mode 3 feeds again for the 300-dpi pass.
    int Calibrate() override;
    void PrepareCalibration() override;
    // Always dark; the band is 2000..2500.
    int LineOffset() override;
    int LineGain() override;
    // The dark rows are read with the lights off.
    int PixelOffset() override;
    int PixelGain() override;
    int GrayPixelOffset() override;
    int GrayPixelGain() override;
    int FindFirstLine() override;

    // The motor clock of its readers comes from the sensor's dpi.
    int GetOneLine(unsigned char* destination, int lit, unsigned short count);
    int GetOneGrayLine(unsigned char* destination, int lit, unsigned short count);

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

private:
    Calibration::ColourAfeMembers Afe();
};
