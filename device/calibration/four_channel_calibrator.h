// The engine of the sensor with a fourth light: the three colour channels,
// then the fourth one, whose codes go to the channel-B registers. The film
// lies under the sensor line, so nothing is fed before a calibration.
#pragma once

#include "../models/calibrator.h"
#include "shading_loader.h"

class CFourChannelCalibrator : public CCalibrator {
public:
    CFourChannelCalibrator();

    // The colour pass, then the fourth light's; mode 3 repeats both on the 300-dpi set.
    int Calibrate() override;
    // The registers and offsets 0; the gains stay, so each pass starts from
    // the codes the last one used.
    void PrepareCalibration() override;
    // The light timing at the current gain codes, which it leaves unchanged.
    int LineGain() override;
    // The dark rows are read with the lights off.
    int PixelOffset() override;
    int PixelGain() override;
    int GrayPixelOffset() override;
    int GrayPixelGain() override;
    int FindFirstLine() override;

    // The colour tables and rows; the fourth light's forms load its own
    // table and rows into the blue banks.
    void FillGammaTbl(int fixed, float gammaR, float gammaG, float gammaB) override;
    void FillFGammaTbl(int fixed, float gammaR, float gammaG, float gammaB) override;
    void FillCalibData() override;
    void FillFCalibData() override;

    // readMode 0 reads dark, 1 lit; the search reads at the current gain codes.
    int LineOffset(int readMode);
    // The averaged colour line (3P bytes) and one-light line (P bytes); both stop the motor.
    int GetOneLine(unsigned char* destination, int lit, unsigned short count);
    int GetOneGrayLine(unsigned char* destination, int lit, unsigned short count);

    // The fourth light (fourth_light.cpp). Lights: kFourthLight or kColourLights.
    static const int kFourthLight = 1;
    static const int kColourLights = 2;
    void SelectLight(int light);
    // The averaged line of the fourth light alone (P bytes).
    int GetOneFLine(unsigned char* destination, int lit, unsigned short count);
    int FourLineOffset(int readMode);
    // The fourth light's window end and line period, then m_GainF from the codes it holds.
    int FourLineGain();
    // "PxOffGF" and "PxGanGF", each copied onto "PixOffF" and "PixGanF".
    int FourPixelOffset();
    int FourPixelGain();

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

private:
    Calibration::ColourAfeMembers Afe();
    int ColourPass();
    int FourthLightPass();
    // The fourth light's AFE codes into the channel-B registers.
    void SetFourthAfeRegisters();
};
