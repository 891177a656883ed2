/*
 * Binds the sheet variant of the colour steps to this engine's AFE codes and leaves their order to
 * CColourSheetSequence. The sequence calls back into the line, shading and seek methods, which all
 * work on the same six current codes. A second set of six holds the codes found on the white
 * lead-in, and these are what the chip gets while the sheet moves.
 */
#include "color_sheet_calibrator.h"

#include "colour_sheet_sequence.h"
#include "gamma_tables.h"

// The saved codes start at 0 and are filled by the sequence after its first LineGain. A
// SeekSheetArea before that would program offset 0 and gain 0.
CColorSheetCalibrator::CColorSheetCalibrator()
    : m_OffsetR(0), m_OffsetG(0), m_OffsetB(0), m_GainR(kUnityGain), m_GainG(kUnityGain), m_GainB(kUnityGain),
      m_szTrace(),
      m_SavedOffsetR(0), m_SavedOffsetG(0), m_SavedOffsetB(0), m_SavedGainR(0), m_SavedGainG(0), m_SavedGainB(0)
{
    m_nShadingLines = 512;
}

Calibration::ColourAfeMembers CColorSheetCalibrator::Afe()
{
    return {{&m_OffsetR, &m_OffsetG, &m_OffsetB}, {&m_GainR, &m_GainG, &m_GainB}};
}

// In mode 3 the sequence calls LineOffset three times, once dark and twice lit, and LineGain three
// times as well. Both sensor sets share the same six current codes.
int CColorSheetCalibrator::Calibrate() { return Calibration::CColourSheetSequence<CColorSheetCalibrator>(*this).Run(); }

void CColorSheetCalibrator::PrepareCalibration() { Calibration::PrepareColourCalibration(Afe(), m_szTrace); }

int CColorSheetCalibrator::LineOffset(int readMode)
{
    return Calibration::ColourLineOffset(*this, Afe(), Calibration::kSheetLineOffset, readMode, m_szTrace);
}

int CColorSheetCalibrator::LineGain()
{
    return Calibration::ColourLineGain(*this, Afe(), Calibration::kSheetLineGain, m_szTrace);
}

int CColorSheetCalibrator::PixelOffset() { return Calibration::ColourPixelOffset(*this, Afe(), Calibration::kSheetShading); }
int CColorSheetCalibrator::PixelGain() { return Calibration::ColourPixelGain(*this, Afe(), Calibration::kSheetShading); }

int CColorSheetCalibrator::GrayPixelOffset()
{
    return Calibration::ColourGrayPixelOffset(*this, Afe(), Calibration::kSheetShading);
}

int CColorSheetCalibrator::GrayPixelGain()
{
    return Calibration::ColourGrayPixelGain(*this, Afe(), Calibration::kSheetShading);
}

int CColorSheetCalibrator::GetOneLine(unsigned char* destination, int lit, unsigned short count)
{
    return Calibration::ReadCalibrationLine(Calibration::kSheetColourReader, destination, lit, count);
}

int CColorSheetCalibrator::GetOneGrayLine(unsigned char* destination, int lit, unsigned short count)
{
    return Calibration::ReadCalibrationLine(Calibration::kSheetOneLightReader, destination, lit, count);
}

// Returns 0 without a scan control or a port. The seek programs the saved codes, so LineOffset and
// LineGain may change the current ones between two seeks without affecting it.
int CColorSheetCalibrator::SeekSheetArea(int area) { return Calibration::SeekColourSheetArea(*this, area); }

int CColorSheetCalibrator::FindFirstLine()
{
    int reads = 0;
    return Calibration::FindFirstDarkLine(Calibration::kSheetColourReader, &reads);
}

void CColorSheetCalibrator::FillGammaTbl(int fixed, float gammaR, float gammaG, float gammaB)
{
    Calibration::FillColourGammaTbl(fixed, gammaR, gammaG, gammaB);
}

void CColorSheetCalibrator::FillCalibData()
{
    Calibration::FillColourCalibData(Afe());
}
