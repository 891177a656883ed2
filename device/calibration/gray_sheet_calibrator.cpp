/*
 * Runs the one-channel calibration on a sheet whose black and white areas are moved under the
 * sensor in turn. Calibrate finds a first offset and gain, saves them for the sheet moves, then
 * alternates between the areas for lit offset, gain, dark row and gain row. When the scanner has
 * both sensor sets, each of those four stages runs on one set and is repeated on the other. The
 * measuring itself is done by shared one-channel functions that work on this object's codes.
 */
#include "gray_sheet_calibrator.h"

#include "gamma_tables.h"
#include "shading_loader.h"

#include "../../shared/scan_settings.h"
#include "../chip/chip_access.h"
#include "../models/scanner_model.h"
#include "../models/sensor_profile.h"

namespace {

const int kBothSetsMode = 3;
const unsigned long kSheetSeekWaitMs = 300;

// Mode 3 repeats a step on the 300-dpi set, leaving it selected; from600
// first returns to the 600-dpi set after a seek that the 300-dpi set made.
template <class Step, class Repeat>
int OnBothSets(bool from600, Step step, Repeat repeat)
{
    const bool both = pScannerModel->GetResolutionMode() == kBothSetsMode;
    // The previous stage left the 300-dpi set selected. The switch back happens here, after the
    // caller's seek.
    if (both && from600)
        pSensorProfile->Select600Dpi();
    if (!step())
        return 0;
    if (!both)
        return 1;
    // Reached only when the first set succeeded, so a failure leaves the selection as it was for
    // that step.
    pSensorProfile->Select300Dpi();
    return repeat();
}

}  // namespace

CGraySheetCalibrator::CGraySheetCalibrator()
    : m_Offset(0), m_Gain(kUnityGain), m_szTrace(), m_SavedOffset(0), m_SavedGain(0)
{
    m_nShadingLines = 1024;
}

int CGraySheetCalibrator::Calibrate()
{
    // A calibration that could not begin returns directly, without going through FailCalibration.
    if (!BeginCalibration(SCANMODE_COLOR))
        return 0;
    PrepareCalibration();
    if (!LineOffset(0) || !LineGain())
        return FailCalibration();
    // Saved before the later stages change the members, so each sheet move uses the same codes
    // whatever has been measured since.
    m_SavedOffset = m_Offset;
    m_SavedGain = m_Gain;

    const auto litOffset = [this] { return LineOffset(1); };
    const auto gain = [this] { return LineGain(); };
    // No stage has selected the 300-dpi set yet, so this one does not ask for the return to 600
    // dpi; the three stages below do.
    if (!SeekAndWait(Calibration::SHEET_AREA_BLACK) || !OnBothSets(false, litOffset, litOffset))
        return FailCalibration();
    if (!SeekAndWait(Calibration::SHEET_AREA_WHITE) || !OnBothSets(true, gain, gain))
        return FailCalibration();
    // The repeat also calls PixelOffset, which does nothing and succeeds for one channel.
    if (!SeekAndWait(Calibration::SHEET_AREA_BLACK) ||
        !OnBothSets(true, [this] { return GrayPixelOffset(); },
                    [this] { return PixelOffset() && GrayPixelOffset(); }))
        return FailCalibration();
    if (!SeekAndWait(Calibration::SHEET_AREA_WHITE) ||
        !OnBothSets(true, [this] { return GrayPixelGain(); }, [this] { return PixelGain() && GrayPixelGain(); }))
        return FailCalibration();
    return SucceedCalibration();
}

int CGraySheetCalibrator::SeekAndWait(int area)
{
    if (!SeekSheetArea(area))
        return 0;
    // The pause follows a successful seek, before the next measurement starts.
    ChipWait(kSheetSeekWaitMs);
    return 1;
}

void CGraySheetCalibrator::PrepareCalibration() { Calibration::PrepareOneChannelCalibration(Afe(), m_szTrace); }

int CGraySheetCalibrator::LineOffset(int readMode)
{
    return Calibration::OneChannelLineOffset(*this, Afe(), Calibration::kGraySheetForm, readMode, m_szTrace);
}

int CGraySheetCalibrator::LineGain()
{
    return Calibration::OneChannelLineGain(*this, Afe(), Calibration::kGraySheetForm, m_szTrace);
}

int CGraySheetCalibrator::PixelOffset() { return 1; }
int CGraySheetCalibrator::PixelGain() { return 1; }

int CGraySheetCalibrator::GrayPixelOffset()
{
    return Calibration::OneChannelGrayPixelOffset(*this, Afe(), Calibration::kGraySheetForm);
}

int CGraySheetCalibrator::GrayPixelGain() { return Calibration::OneChannelGrayPixelGain(*this, Afe()); }

int CGraySheetCalibrator::GetOneGrayLine(unsigned char* destination, int lit, unsigned short count)
{
    return Calibration::ReadCalibrationLine(Calibration::kOneChannelReader, destination, lit, count);
}

int CGraySheetCalibrator::SeekSheetArea(int area)
{
    // Passes the saved codes rather than the current ones, so Calibrate must have saved them
    // before the first seek.
    return Calibration::SeekOneChannelSheetArea(m_SavedOffset, m_SavedGain, area);
}

void CGraySheetCalibrator::FillGammaTbl(int fixed, float gammaR, float gammaG, float gammaB)
{
    Calibration::FillOneChannelGammaTbl(Calibration::kGraySheetGammaForm, fixed, gammaR, gammaG, gammaB);
}

void CGraySheetCalibrator::FillCalibData()
{
    Calibration::FillOneChannelCalibData(Calibration::kOneChannelShadingForm, &m_Offset, &m_Gain);
}
