/*
 * Binds the shared one-channel steps to this engine's offset and gain codes. Calibrate runs line
 * offset, line gain, dark row and gain row in that order for each sensor set, and most methods
 * simply pass the engine, its AFE codes and the gray form to the shared functions. Those functions
 * work on the members through pointers.
 */
#include "gray_calibrator.h"

#include "gamma_tables.h"
#include "shading_loader.h"

#include "../../shared/scan_settings.h"

CGrayCalibrator::CGrayCalibrator() : m_Offset(0), m_Gain(kUnityGain), m_szTrace()
{
    m_nShadingLines = 1024;
}

int CGrayCalibrator::Calibrate()
{
    return CalibrateOnePassPerSet(SCANMODE_GRAY, [](CCalibrator& e) -> int {
        // The chain stops at the first step that fails; the later steps rely on the codes that the
        // earlier ones leave in the members.
        return e.LineOffset() && e.LineGain() && e.GrayPixelOffset() && e.GrayPixelGain();
    });
}

void CGrayCalibrator::PrepareCalibration() { Calibration::PrepareOneChannelCalibration(Afe(), m_szTrace); }

int CGrayCalibrator::LineOffset()
{
    // The 0 is the read mode: lights off.
    return Calibration::OneChannelLineOffset(*this, Afe(), Calibration::kGrayForm, 0, m_szTrace);
}

int CGrayCalibrator::LineGain()
{
    return Calibration::OneChannelLineGain(*this, Afe(), Calibration::kGrayForm, m_szTrace);
}

int CGrayCalibrator::PixelOffset() { return 1; }
int CGrayCalibrator::PixelGain() { return 1; }

int CGrayCalibrator::GrayPixelOffset()
{
    return Calibration::OneChannelGrayPixelOffset(*this, Afe(), Calibration::kGrayForm);
}

int CGrayCalibrator::GrayPixelGain() { return Calibration::OneChannelGrayPixelGain(*this, Afe()); }

int CGrayCalibrator::GetOneGrayLine(unsigned char* destination, int lit, unsigned short count)
{
    return Calibration::ReadCalibrationLine(Calibration::kOneChannelReader, destination, lit, count);
}

void CGrayCalibrator::FillGammaTbl(int fixed, float gammaR, float gammaG, float gammaB)
{
    Calibration::FillOneChannelGammaTbl(Calibration::kGrayGammaForm, fixed, gammaR, gammaG, gammaB);
}

void CGrayCalibrator::FillCalibData()
{
    Calibration::FillOneChannelCalibData(Calibration::kOneChannelShadingForm, &m_Offset, &m_Gain);
}
