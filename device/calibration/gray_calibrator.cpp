#include "gray_calibrator.h"

#include "gamma_tables.h"
#include "shading_loader.h"

CGrayCalibrator::CGrayCalibrator() : m_Offset(0), m_Gain(kUnityGain), m_szTrace()
{
    m_nShadingLines = 1024;
}

void CGrayCalibrator::FillGammaTbl(int fixed, float gammaR, float gammaG, float gammaB)
{
    Calibration::FillOneChannelGammaTbl(Calibration::kGrayGammaForm, fixed, gammaR, gammaG, gammaB);
}

void CGrayCalibrator::FillCalibData()
{
    Calibration::FillOneChannelCalibData(Calibration::kOneChannelShadingForm, &m_Offset, &m_Gain);
}
