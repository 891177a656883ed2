#include "color_sheet_calibrator.h"

#include "colour_steps.h"
#include "gamma_tables.h"

#include "../control/chip_access.h"
#include "../control/chip_register.h"
#include "../control/register_image.h"
#include "../control/scan_control.h"
#include "../model/scanner_model.h"
#include "../models/sensor_profile.h"
#include "../transport/scanner_port.h"

namespace {
const unsigned long kSeekWaitMs = 300;
const int kBothSets = 3;
}  // namespace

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

int CColorSheetCalibrator::Calibrate()
{
    if (!BeginCalibration(SCANMODE_COLOR))
        return 0;
    PrepareCalibration();
    if (!LineOffset(0) || !LineGain())
        return FailCalibration();
    m_SavedOffsetR = m_OffsetR;
    m_SavedOffsetG = m_OffsetG;
    m_SavedOffsetB = m_OffsetB;
    m_SavedGainR = m_GainR;
    m_SavedGainG = m_GainG;
    m_SavedGainB = m_GainB;

    if (!SeekAndWait(Calibration::SHEET_AREA_BLACK) || !OnBothSets(&CColorSheetCalibrator::LitOffset, false))
        return FailCalibration();
    if (!SeekAndWait(Calibration::SHEET_AREA_WHITE) || !OnBothSets(&CColorSheetCalibrator::WhiteGain, true))
        return FailCalibration();
    if (!SeekAndWait(Calibration::SHEET_AREA_BLACK) || !OnBothSets(&CColorSheetCalibrator::DarkShading, true))
        return FailCalibration();
    ChipWait(kSeekWaitMs);
    if (!SeekSheetArea(Calibration::SHEET_AREA_WHITE) || !OnBothSets(&CColorSheetCalibrator::WhiteShading, true))
        return FailCalibration();
    return SucceedCalibration();
}

int CColorSheetCalibrator::OnBothSets(int (CColorSheetCalibrator::*step)(), bool from600)
{
    const bool both = pScannerModel->GetResolutionMode() == kBothSets;
    if (both && from600)
        pSensorProfile->Select600Dpi();
    if (!(this->*step)())
        return 0;
    if (!both)
        return 1;
    pSensorProfile->Select300Dpi();
    return (this->*step)();
}

int CColorSheetCalibrator::SeekAndWait(int area)
{
    if (!SeekSheetArea(area))
        return 0;
    ChipWait(kSeekWaitMs);
    return 1;
}

int CColorSheetCalibrator::LitOffset() { return LineOffset(1); }
int CColorSheetCalibrator::WhiteGain() { return LineGain(); }
int CColorSheetCalibrator::DarkShading() { return PixelOffset() && GrayPixelOffset(); }
int CColorSheetCalibrator::WhiteShading() { return PixelGain() && GrayPixelGain(); }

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

int CColorSheetCalibrator::SeekSheetArea(int area)
{
    if (!pScanControl || !pScannerPort)
        return 0;
    pScanControl->InitColorRegisters();
    pScannerPort->ResetChip();
    g_RegisterImage[CHIP_SHADING] = CHIP_SHADING_NONE;
    const unsigned short* offsets[3] = {&m_SavedOffsetR, &m_SavedOffsetG, &m_SavedOffsetB};
    const unsigned short* gains[3] = {&m_SavedGainR, &m_SavedGainG, &m_SavedGainB};
    Calibration::SetColourAfeRegisters(offsets, gains);
    return Calibration::SeekSheetArea(Calibration::kColourSheetSeek, area);
}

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
