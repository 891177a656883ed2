#include "gray_sheet_calibrator.h"

#include "gamma_tables.h"
#include "shading_loader.h"

CGraySheetCalibrator::CGraySheetCalibrator()
    : m_Offset(0), m_Gain(kUnityGain), m_szTrace(), m_SavedOffset(0), m_SavedGain(0)
{
    m_nShadingLines = 1024;
}

void CGraySheetCalibrator::FillGammaTbl(int fixed, float gammaR, float gammaG, float gammaB)
{
    Calibration::FillOneChannelGammaTbl(Calibration::kGraySheetGammaForm, fixed, gammaR, gammaG, gammaB);
}

void CGraySheetCalibrator::FillCalibData()
{
    Calibration::FillOneChannelCalibData(Calibration::kOneChannelShadingForm, &m_Offset, &m_Gain);
}
