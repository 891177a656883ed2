#include "four_channel_calibrator.h"

#include "gamma_tables.h"
#include "shading_loader.h"

namespace {

// Its gains are programmed as they stand, so they start as codes.
const unsigned short kColourGainCode = 25;
const unsigned short kFourthGainCode = 1;

}  // namespace

CFourChannelCalibrator::CFourChannelCalibrator()
    : m_OffsetR(0), m_OffsetG(0), m_OffsetB(0), m_OffsetF(0), m_GainR(kColourGainCode), m_GainG(kColourGainCode),
      m_GainB(kColourGainCode), m_GainF(kFourthGainCode), m_szTrace()
{
    m_nShadingLines = 512;
}

void CFourChannelCalibrator::FillGammaTbl(int fixed, float gammaR, float gammaG, float gammaB)
{
    Calibration::FillColourGammaTbl(fixed, gammaR, gammaG, gammaB);
}

void CFourChannelCalibrator::FillCalibData()
{
    Calibration::FillColourCalibData({{&m_OffsetR, &m_OffsetG, &m_OffsetB}, {&m_GainR, &m_GainG, &m_GainB}});
}

void CFourChannelCalibrator::FillFGammaTbl(int fixed, float gammaR, float gammaG, float gammaB)
{
    Calibration::FillOneChannelGammaTbl(Calibration::kFourthLightGammaForm, fixed, gammaR, gammaG, gammaB);
}

void CFourChannelCalibrator::FillFCalibData()
{
    Calibration::FillOneChannelCalibData(Calibration::kFourthLightShadingForm, &m_OffsetF, &m_GainF);
}
