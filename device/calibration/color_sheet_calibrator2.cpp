/*
 * Calibrates on the sheet's black and white areas through the shared sequence, with a check during
 * the line gain that the sheet is still there. The check compares the brightness of two spots in
 * one lit line, and LineGain reaches it through a function pointer in its form. When the check
 * returns 0 the line gain fails, and the sequence then ends the calibration as failed. The other
 * steps pass the engine's AFE codes to the shared colour routines.
 */
#include "color_sheet_calibrator2.h"

#include <memory>
#include <new>

#include "colour_sheet_sequence.h"
#include "gamma_tables.h"

namespace {

const unsigned short kSheetTestLines = 32;
const int kEdgeFrom = 0;       // pixels 0..9: the backing beside the sheet
const int kSheetFrom = 150;    // pixels 150..159: the sheet
const int kTestPixels = 10;
const int kBrightnessRatioTenths = 42;
const unsigned long kSmallestTestedLine = 160;

// The cast holds because kSheet2LineGain is private to these definitions and only this class's
// LineGain passes it on, with *this as the engine. Using that form with another engine type would
// break it.
int SheetPresentBeforeExposure(CCalibrator& engine)
{
    return static_cast<CColorSheetCalibrator2&>(engine).IsSheetPresent();
}

// Exposure reads take 5 lines and gain reads 4. With 3 exposure iterations, the sheet is asked for
// before the second and third, so at most twice in one line gain. The 1 turns the gain phase on.
const Calibration::LineGainForm kSheet2LineGain = {&Calibration::kSheetColourReader, 5, 4, 3, 1,
                                                   &SheetPresentBeforeExposure};

}  // namespace

CColorSheetCalibrator2::CColorSheetCalibrator2()
    : m_OffsetR(0), m_OffsetG(0), m_OffsetB(0), m_GainR(kUnityGain), m_GainG(kUnityGain), m_GainB(kUnityGain),
      m_szTrace(),
      m_SavedOffsetR(0), m_SavedOffsetG(0), m_SavedOffsetB(0), m_SavedGainR(0), m_SavedGainG(0), m_SavedGainB(0)
{
    m_nShadingLines = 512;
}

Calibration::ColourAfeMembers CColorSheetCalibrator2::Afe()
{
    return {{&m_OffsetR, &m_OffsetG, &m_OffsetB}, {&m_GainR, &m_GainG, &m_GainB}};
}

int CColorSheetCalibrator2::Calibrate() { return Calibration::CColourSheetSequence<CColorSheetCalibrator2>(*this).Run(); }

void CColorSheetCalibrator2::PrepareCalibration() { Calibration::PrepareColourCalibration(Afe(), m_szTrace); }

int CColorSheetCalibrator2::LineOffset(int readMode)
{
    return Calibration::ColourLineOffset(*this, Afe(), Calibration::kSheet2LineOffset, readMode, m_szTrace);
}

int CColorSheetCalibrator2::LineGain() { return Calibration::ColourLineGain(*this, Afe(), kSheet2LineGain, m_szTrace); }

int CColorSheetCalibrator2::PixelOffset()
{
    return Calibration::ColourPixelOffset(*this, Afe(), Calibration::kSheetShading);
}

int CColorSheetCalibrator2::PixelGain() { return Calibration::ColourPixelGain(*this, Afe(), Calibration::kSheetShading); }

int CColorSheetCalibrator2::GrayPixelOffset()
{
    return Calibration::ColourGrayPixelOffset(*this, Afe(), Calibration::kSheetShading);
}

int CColorSheetCalibrator2::GrayPixelGain()
{
    return Calibration::ColourGrayPixelGain(*this, Afe(), Calibration::kSheetShading);
}

int CColorSheetCalibrator2::GetOneLine(unsigned char* destination, int lit, unsigned short count)
{
    return Calibration::ReadCalibrationLine(Calibration::kSheetColourReader, destination, lit, count);
}

int CColorSheetCalibrator2::GetOneGrayLine(unsigned char* destination, int lit, unsigned short count)
{
    return Calibration::ReadCalibrationLine(Calibration::kSheetOneLightReader, destination, lit, count);
}

int CColorSheetCalibrator2::SeekSheetArea(int area) { return Calibration::SeekColourSheetArea(*this, area); }

int CColorSheetCalibrator2::IsSheetPresent()
{
    const unsigned long lineBytes = Calibration::LineBytes(Calibration::kSheetColourReader);
    if (lineBytes + 2 < kSmallestTestedLine)
        return 0;
    // The size must come from the reader that GetOneLine uses, since that call fills the buffer.
    // With nothrow, a failed allocation gives a null pointer and ends as "no sheet" instead of an
    // exception.
    std::unique_ptr<unsigned char[]> line(new (std::nothrow) unsigned char[lineBytes]);
    // A line that could not be read shows no sheet.
    if (!line || !GetOneLine(line.get(), 1, kSheetTestLines))
        return 0;
    // Sums serve as well as averages here, since both spots have ten pixels and the count cancels
    // out in the ratio. Ten bytes add up to 2550 at most.
    long edge = 0;
    long sheet = 0;
    for (int i = 0; i < kTestPixels; ++i) {
        edge += line[kEdgeFrom + i];
        sheet += line[kSheetFrom + i];
    }
    // A fully black edge counts as a sheet, whatever the other spot reads. It also keeps a zero
    // divisor out of the ratio below, whose result could not be converted to int.
    if (edge == 0)
        return 1;
    // The ratio is cut down to whole tenths, and the sheet must be at least 4.2 times as bright as
    // the edge. With an edge sum of 100, a sheet sum of 420 gives 42 and passes, while 419 gives
    // 41 and does not.
    return static_cast<int>(static_cast<double>(sheet) / edge * 10) >= kBrightnessRatioTenths;
}

int CColorSheetCalibrator2::FindFirstLine()
{
    int reads = 0;
    return Calibration::FindFirstDarkLine(Calibration::kSheetColourReader, &reads);
}

void CColorSheetCalibrator2::FillGammaTbl(int fixed, float gammaR, float gammaG, float gammaB)
{
    Calibration::FillColourGammaTbl(fixed, gammaR, gammaG, gammaB);
}

void CColorSheetCalibrator2::FillCalibData() { Calibration::FillColourCalibData(Afe()); }
