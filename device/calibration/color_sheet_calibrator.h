// The colour engine that calibrates on the calibration sheet's black and white areas.
#pragma once

#include "../models/calibrator.h"
#include "shading_loader.h"

namespace Calibration {
template <class Engine>
class CColourSheetSequence;
}

class CColorSheetCalibrator : public CCalibrator {
public:
    CColorSheetCalibrator();

    int Calibrate() override;
    void PrepareCalibration() override;
    int LineGain() override;
    int PixelOffset() override;
    int PixelGain() override;
    int GrayPixelOffset() override;
    int GrayPixelGain() override;
    int FindFirstLine() override;

    // The colour tables (banks 2, 6, 10) and the store's colour rows.
    void FillGammaTbl(int fixed, float gammaR, float gammaG, float gammaB) override;
    void FillCalibData() override;

    // readMode 0 reads dark, 1 lit over the sheet's black area.
    int LineOffset(int readMode);
    // The averaged colour line (3P bytes) and one-light line (P bytes).
    int GetOneLine(unsigned char* destination, int lit, unsigned short count);
    int GetOneGrayLine(unsigned char* destination, int lit, unsigned short count);
    // area 0 black, 1 white; the saved AFE values read while the sheet moves.
    int SeekSheetArea(int area);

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
    // The AFE values after the first line gain; the sheet seek programs them.
    unsigned short m_SavedOffsetR;
    unsigned short m_SavedOffsetG;
    unsigned short m_SavedOffsetB;
    unsigned short m_SavedGainR;
    unsigned short m_SavedGainG;
    unsigned short m_SavedGainB;

private:
    friend class Calibration::CColourSheetSequence<CColorSheetCalibrator>;
    Calibration::ColourAfeMembers Afe();
};
