/*
 * Runs the white-sheet colour calibration on six AFE codes held in the object, an offset and a
 * gain for each of red, green and blue. Every step passes the shared colour routines pointers to
 * those codes, together with a constant form or reader that sets this engine's variant. The line
 * steps come before the shading steps, which take the same codes. A step that returns 0 ends the
 * pass.
 */
#include "color_calibrator.h"

#include "colour_steps.h"
#include "gamma_tables.h"

#include "../../shared/scan_settings.h"

namespace {

const Calibration::ShadingForm kWhiteShading = {&Calibration::kWhiteColourReader, &Calibration::kWhiteOneLightReader,
                                                0};

}  // namespace

CColorCalibrator::CColorCalibrator()
    : m_OffsetR(0), m_OffsetG(0), m_OffsetB(0), m_GainR(kUnityGain), m_GainG(kUnityGain), m_GainB(kUnityGain),
      m_szTrace()
{
    m_nShadingLines = 200;
}

// Bundles pointers to the members, not copies, so a step that writes through them changes this
// object. The order red, green, blue matters, because SetColourAfeRegisters adds the index to the
// first offset and gain register.
Calibration::ColourAfeMembers CColorCalibrator::Afe()
{
    return {{&m_OffsetR, &m_OffsetG, &m_OffsetB}, {&m_GainR, &m_GainG, &m_GainB}};
}

int CColorCalibrator::Calibrate()
{
    return CalibrateOnePassPerSet(SCANMODE_COLOR, [](CCalibrator& e) -> int {
        // The && chain fixes the order and skips everything after the first step that returns 0.
        // Colour shading is finished before gray shading starts, and in each pair the offset
        // precedes the gain.
        return e.LineOffset() && e.LineGain() && e.PixelOffset() && e.PixelGain() && e.GrayPixelOffset() &&
               e.GrayPixelGain();
    });
}

void CColorCalibrator::PrepareCalibration() { Calibration::PrepareColourCalibration(Afe(), m_szTrace); }

int CColorCalibrator::LineOffset()
{
    return Calibration::ColourLineOffset(*this, Afe(), Calibration::kWhiteLineOffset, 0, m_szTrace);
}

int CColorCalibrator::LineGain()
{
    return Calibration::ColourLineGain(*this, Afe(), Calibration::kWhiteLineGain, m_szTrace);
}

int CColorCalibrator::PixelOffset() { return Calibration::ColourPixelOffset(*this, Afe(), kWhiteShading); }
int CColorCalibrator::PixelGain() { return Calibration::ColourPixelGain(*this, Afe(), kWhiteShading); }
int CColorCalibrator::GrayPixelOffset() { return Calibration::ColourGrayPixelOffset(*this, Afe(), kWhiteShading); }
int CColorCalibrator::GrayPixelGain() { return Calibration::ColourGrayPixelGain(*this, Afe(), kWhiteShading); }

int CColorCalibrator::GetOneLine(unsigned char* destination, int lit, unsigned short count)
{
    return Calibration::ReadCalibrationLine(Calibration::kWhiteColourReader, destination, lit, count);
}

int CColorCalibrator::GetOneGrayLine(unsigned char* destination, int lit, unsigned short count)
{
    return Calibration::ReadCalibrationLine(Calibration::kWhiteOneLightReader, destination, lit, count);
}

int CColorCalibrator::FindFirstLine()
{
    // FindFirstDarkLine needs somewhere to put its count, which is dropped here.
    int reads = 0;
    return Calibration::FindFirstDarkLine(Calibration::kWhiteColourReader, &reads);
}

void CColorCalibrator::FillGammaTbl(int fixed, float gammaR, float gammaG, float gammaB)
{
    Calibration::FillColourGammaTbl(fixed, gammaR, gammaG, gammaB);
}

void CColorCalibrator::FillCalibData() { Calibration::FillColourCalibData(Afe()); }
