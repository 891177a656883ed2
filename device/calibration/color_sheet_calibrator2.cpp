#include "color_sheet_calibrator2.h"

#include "gamma_tables.h"
#include "shading_loader.h"

CColorSheetCalibrator2::CColorSheetCalibrator2()
    : m_OffsetR(0), m_OffsetG(0), m_OffsetB(0), m_GainR(kUnityGain), m_GainG(kUnityGain), m_GainB(kUnityGain),
      m_szTrace(),
      m_SavedOffsetR(0), m_SavedOffsetG(0), m_SavedOffsetB(0), m_SavedGainR(0), m_SavedGainG(0), m_SavedGainB(0)
{
    m_nShadingLines = 512;
}

void CColorSheetCalibrator2::FillGammaTbl(int fixed, float gammaR, float gammaG, float gammaB)
{
    Calibration::FillColourGammaTbl(fixed, gammaR, gammaG, gammaB);
}

void CColorSheetCalibrator2::FillCalibData()
{
    Calibration::FillColourCalibData({{&m_OffsetR, &m_OffsetG, &m_OffsetB}, {&m_GainR, &m_GainG, &m_GainB}});
}
