/*
 * Calibrates a sensor with three colour lights and a fourth one, in two passes for each sensor
 * set. The colour pass uses the shared colour steps on the red, green and blue codes, and the
 * fourth light has its own steps and its own pair of codes. Each pass goes from offset through
 * light timing to dark and white shading, and the first step to return 0 fails the calibration.
 * Registers are prepared and the light selected before every pass.
 */
#include "four_channel_calibrator.h"

#include "colour_steps.h"
#include "gamma_tables.h"

#include "../../shared/scan_settings.h"
#include "../chip/chip_access.h"
#include "../chip/chip_register.h"
#include "../chip/scan_control.h"
#include "../models/scanner_model.h"
#include "../models/sensor_profile.h"
#include "../transport/scanner_port.h"

namespace {

// Its gains are programmed as they stand, so they start as codes.
const unsigned short kColourGainCode = 25;
// Both starting codes fit in the low byte that SetColourAfeRegisters keeps. kUnityGain, with which
// the other colour engines start, would be programmed as 0.
const unsigned short kFourthGainCode = 1;
// Has to stay equal to the constant of the same name in colour_sheet_sequence.h, which is not
// included here.
const int kBothSetsMode = 3;
// The shading steps get the same two readers as GetOneLine and GetOneGrayLine. The final 0 selects
// dark reads with the lights off.
const Calibration::ShadingForm kFourShading = {&Calibration::kFourColourReader, &Calibration::kFourOneLightReader,
                                               0};

}  // namespace

CFourChannelCalibrator::CFourChannelCalibrator()
    : m_OffsetR(0), m_OffsetG(0), m_OffsetB(0), m_OffsetF(0), m_GainR(kColourGainCode), m_GainG(kColourGainCode),
      m_GainB(kColourGainCode), m_GainF(kFourthGainCode), m_szTrace()
{
    m_nShadingLines = 512;
}

Calibration::ColourAfeMembers CFourChannelCalibrator::Afe()
{
    return {{&m_OffsetR, &m_OffsetG, &m_OffsetB}, {&m_GainR, &m_GainG, &m_GainB}};
}

int CFourChannelCalibrator::ColourPass()
{
    return LineOffset(0) && LineGain() && PixelOffset() && PixelGain() && GrayPixelOffset() && GrayPixelGain();
}

// PrepareCalibration clears the colour offsets along with the fourth one, so the colour pass must
// be done with them before this starts. The light is chosen after the register load, in the same
// order as in Calibrate.
int CFourChannelCalibrator::FourthLightPass()
{
    PrepareCalibration();
    SelectLight(kFourthLight);
    return FourLineOffset(0) && FourLineGain() && FourPixelOffset() && FourPixelGain();
}

// When BeginCalibration refuses, the method returns 0 directly. Once it has succeeded, every exit
// goes through FailCalibration or SucceedCalibration. Mode 3 makes four passes and prepares the
// registers four times, twice here and twice in FourthLightPass.
int CFourChannelCalibrator::Calibrate()
{
    if (!BeginCalibration(SCANMODE_COLOR))
        return 0;
    PrepareCalibration();
    SelectLight(kColourLights);
    // The interface object's BeforeCalibrate, straight to the scan control
    // it forwards to, so that the engines stay below the interface object.
    if (pScannerPort && pScannerPort->IsOpen() && pScanControl)
        pScanControl->BeforeCalibrate();
    if (!ColourPass() || !FourthLightPass())
        return FailCalibration();
    if (pScannerModel->GetResolutionMode() == kBothSetsMode) {
        pSensorProfile->Select300Dpi();
        // The second set starts again from offset 0, but with the gain codes left by the first
        // set's passes.
        PrepareCalibration();
        SelectLight(kColourLights);
        if (!ColourPass() || !FourthLightPass())
            return FailCalibration();
    }
    return SucceedCalibration();
}

void CFourChannelCalibrator::PrepareCalibration()
{
    // LoadPrepareRegisters uses the scan control untested, so this check must come first. Without
    // a scan control the offsets keep their old values, and the caller is not told.
    if (!pScanControl)
        return;
    Calibration::LoadPrepareRegisters();
    m_OffsetR = 0;
    m_OffsetG = 0;
    m_OffsetB = 0;
    m_OffsetF = 0;
    Calibration::TracePrepare(m_szTrace);
    // The film already lies under the sensor line: no feed.
    WriteChipRegister(CHIP_COMMAND, CHIP_CMD_IDLE);
}

int CFourChannelCalibrator::LineOffset(int readMode)
{
    return Calibration::ColourLineOffset(*this, Afe(), Calibration::kFourLineOffset, readMode, m_szTrace);
}

int CFourChannelCalibrator::LineGain()
{
    return Calibration::ColourLineGain(*this, Afe(), Calibration::kFourLineGain, m_szTrace);
}

int CFourChannelCalibrator::PixelOffset() { return Calibration::ColourPixelOffset(*this, Afe(), kFourShading); }
int CFourChannelCalibrator::PixelGain() { return Calibration::ColourPixelGain(*this, Afe(), kFourShading); }

int CFourChannelCalibrator::GrayPixelOffset()
{
    return Calibration::ColourGrayPixelOffset(*this, Afe(), kFourShading);
}

int CFourChannelCalibrator::GrayPixelGain() { return Calibration::ColourGrayPixelGain(*this, Afe(), kFourShading); }

int CFourChannelCalibrator::GetOneLine(unsigned char* destination, int lit, unsigned short count)
{
    return Calibration::ReadCalibrationLine(Calibration::kFourColourReader, destination, lit, count);
}

int CFourChannelCalibrator::GetOneGrayLine(unsigned char* destination, int lit, unsigned short count)
{
    return Calibration::ReadCalibrationLine(Calibration::kFourOneLightReader, destination, lit, count);
}

int CFourChannelCalibrator::FindFirstLine()
{
    int reads = 0;
    return Calibration::FindFirstDarkLine(Calibration::kFourColourReader, &reads);
}

void CFourChannelCalibrator::FillGammaTbl(int fixed, float gammaR, float gammaG, float gammaB)
{
    Calibration::FillColourGammaTbl(fixed, gammaR, gammaG, gammaB);
}

void CFourChannelCalibrator::FillCalibData() { Calibration::FillColourCalibData(Afe()); }

void CFourChannelCalibrator::FillFGammaTbl(int fixed, float gammaR, float gammaG, float gammaB)
{
    // The form makes this a load for one channel, although all three gammas are passed on.
    Calibration::FillOneChannelGammaTbl(Calibration::kFourthLightGammaForm, fixed, gammaR, gammaG, gammaB);
}

void CFourChannelCalibrator::FillFCalibData()
{
    // Passes the addresses of the fourth light's own codes, which Afe() leaves out, so colour
    // steps cannot reach them through that bundle.
    Calibration::FillOneChannelCalibData(Calibration::kFourthLightShadingForm, &m_OffsetF, &m_GainF);
}
