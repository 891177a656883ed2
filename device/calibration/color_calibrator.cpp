#include "color_calibrator.h"

#include "gamma_tables.h"
#include "shading_loader.h"

CColorCalibrator::CColorCalibrator()
    : m_OffsetR(0), m_OffsetG(0), m_OffsetB(0), m_GainR(kUnityGain), m_GainG(kUnityGain), m_GainB(kUnityGain),
      m_szTrace()
{
    m_nShadingLines = 200;
}

void CColorCalibrator::FillGammaTbl(int fixed, float gammaR, float gammaG, float gammaB)
{
    Calibration::FillColourGammaTbl(fixed, gammaR, gammaG, gammaB);
}

void CColorCalibrator::FillCalibData()
{
    Calibration::FillColourCalibData({{&m_OffsetR, &m_OffsetG, &m_OffsetB}, {&m_GainR, &m_GainG, &m_GainB}});
}
