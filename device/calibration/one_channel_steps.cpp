/*
 * Runs the calibration steps for one light per line, with the blue AFE registers as the working
 * channel. The steps pass their results on through the caller's OneChannelAfe members and the
 * store. That fixes their order: the line gain reads with the offset already found, the pixel
 * steps read with both codes, and the pixel gain needs the dark file that the pixel offset wrote.
 * The measuring steps call InitColorRegisters before they write their own registers, so settings
 * made in the image before a step should not be counted on.
 */
#include "one_channel_steps.h"

#include <memory>
#include <new>

#include "../models/calibration_store.h"
#include "../models/calibrator.h"
#include "calibration_math.h"
#include "colour_steps.h"

#include "../chip/chip_register.h"
#include "../chip/register_image.h"
#include "../chip/scan_control.h"
#include "../models/scanner_model.h"
#include "../models/sensor_profile.h"
#include "../transport/scanner_port.h"

namespace Calibration {

const OneChannelForm kGraySheetForm = {200, 800, 2000, 1, 3, 1};
const OneChannelForm kGrayForm = {200, 2000, 4000, 0, 6, 0};

namespace {

const int kMaxOffsetIterations = 32;
const unsigned short kOffsetLines = 4;
const unsigned short kGainLines = 4;
const int kCappedGainIterations = 3;
// The white reading of the line gain.
const int kGainWindow = 200;
const int kGainLow = 800;
const int kGainHigh = 2000;

// 0x3A and 0x3D, and 0x3E-0x41 := 0, 0, 0x40, 0; the red and green AFE
// registers keep what the register set-up or the caller put there.
void SetOneChannelAfe(unsigned short offset, unsigned short gain)
{
    g_RegisterImage[CHIP_OFFSET_BLUE] = static_cast<unsigned char>(offset);
    // The register takes the low byte only. The 0x4000 that the preparation leaves in the gain
    // member would arrive as 0, so the line gain has to replace it with a real code before the
    // pixel steps pass the member in.
    g_RegisterImage[CHIP_GAIN_BLUE] = static_cast<unsigned char>(gain);
    g_RegisterImage[CHIP_AFE_SETUP] = 0;
    g_RegisterImage[CHIP_AFE_SETUP + 1] = 0;
    g_RegisterImage[CHIP_AFE_SETUP + 2] = 0x40;
    g_RegisterImage[CHIP_AFE_SETUP + 3] = 0;
}

std::unique_ptr<unsigned char[]> AllocateLine(unsigned long bytes)
{
    // The nothrow form gives a null pointer when memory runs out, which the callers test. The
    // bytes are not initialised, so they mean nothing until a read has succeeded.
    return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[bytes]);
}

// A lit line's maximum window average; 0 when the read failed or no light came.
int ReadWhiteMaximum(CCalibrator& engine, unsigned char* line, int pixels)
{
    // Both callers treat 0 as failure, and they have to: the maximum is used as a divisor or a
    // scale right after.
    if (!ReadCalibrationLine(kOneChannelReader, line, 1, kGainLines))
        return 0;
    int maxAverage = 0;
    int level = 0;
    // The call also needs a band and a place for the level, but only the maximum is used here.
    engine.FindWindowLevels(line, kGainWindow, &maxAverage, &level, kGainLow, kGainHigh, pixels);
    return maxAverage;
}

// The colour file of the set receives the one-light row as well, which the
// calibration-needed test looks at; a copy that fails is a failed write.
int CopyRow(ShadingFile from, ShadingFile to)
{
    // The source file must be complete by now. The callers ensure this by joining the measurement
    // and the copy with &&, so a failed measurement copies nothing.
    if (CCalibrationStore().CopyShadingFile(from, to))
        return 1;
    ShowFileError();
    return 0;
}

}  // namespace

void PrepareOneChannelCalibration(const OneChannelAfe& afe, char* trace)
{
    LoadPrepareRegisters();
    *afe.offset = 0;
    *afe.gain = kUnityGain;
    TracePrepare(trace);
    // Feed the sheet a little way in before the first read.
    FeedCalibrationSheet();
}

int OneChannelLineOffset(CCalibrator& engine, const OneChannelAfe& afe, const OneChannelForm& form, int lit,
                         char* trace)
{
    const unsigned long lineBytes = LineBytes(kOneChannelReader);
    if (lineBytes == 0 || !pScannerPort || !pScanControl)
        return 0;
    std::unique_ptr<unsigned char[]> line = AllocateLine(lineBytes);
    if (!line)
        return 0;
    *afe.offset = 0;

    // A gamma of 1.0 keeps the samples linear, so the sums can be compared with the band directly.
    engine.FillGammaTbl(1, 1.0f, 1.0f, 1.0f);
    pScanControl->InitColorRegisters();
    g_RegisterImage[CHIP_SHADING] = CHIP_SHADING_NONE;
    if (form.clearsOtherOffsets) {
        g_RegisterImage[CHIP_OFFSET_RED] = 0;
        g_RegisterImage[CHIP_OFFSET_GREEN] = 0;
    }
    g_RegisterImage[CHIP_GAIN_RED] = 1;
    g_RegisterImage[CHIP_GAIN_GREEN] = 1;
    // The blue offset starts at code 0 and gain 1; from here on the loop rewrites just the offset.
    SetOneChannelAfe(0, 1);

    int settled = 0;
    for (int iteration = 0; iteration < kMaxOffsetIterations && !settled; ++iteration) {
        g_RegisterImage[CHIP_OFFSET_BLUE] = static_cast<unsigned char>(*afe.offset);
        g_RegisterImage[CHIP_MOTOR] = CHIP_MOTOR_OFF;
        if (!SendSetupBlock() || !ReadCalibrationLine(kOneChannelReader, line.get(), lit, kOffsetLines))
            return 0;
        int maxAverage = 0;
        int level = 0;
        // There is one plane, so the pixel count is the whole line and not a third of it. A band
        // of 800 to 2000 for a sum over 200 pixels means an average sample of 4 to 10; the band
        // 2000 to 4000 means 10 to 20.
        engine.FindWindowLevels(line.get(), form.offsetWindow, &maxAverage, &level, form.offsetLow, form.offsetHigh,
                                static_cast<int>(lineBytes));
        settled = engine.StepOffsetCode(level, form.offsetLow, form.offsetHigh, afe.offset);
        if (!settled)
            Trace(trace, "sOffsetB=%02xh,ddB=%u", *afe.offset, 0u);
    }
    // Nothing is stored unless the search settled and the chip took the writes, so a failure keeps
    // the stored offset as it was.
    if (!settled || !ChipWritesIntact())
        return 0;

    if (!CCalibrationStore().WriteInt(kLineOffsetB, *afe.offset)) {
        ShowFileError();
        return 0;
    }
    Trace(trace, "Line Offset->B=%u", *afe.offset);
    return 1;
}

// Works in two phases. The first measures white at gain 1 and rescales the green window and the
// line period, as often as the form says and without stopping early when the level is already
// good. The second finds the gain code with that exposure. A cap on the period ends the first
// phase and gives the second more passes, because then the light alone may not reach the target.
int OneChannelLineGain(CCalibrator& engine, const OneChannelAfe& afe, const OneChannelForm& form, char* trace)
{
    const unsigned long lineBytes = LineBytes(kOneChannelReader);
    if (lineBytes == 0 || !pScannerModel || !pScanControl)
        return 0;
    CSensorProfile& profile = *pSensorProfile;
    const int pixels = static_cast<int>(lineBytes);
    // A cap of 0 means that this model has none; the test below relies on that before it divides
    // by the cap.
    const int cap = pScannerModel->GetLinePeriodCap();
    std::unique_ptr<unsigned char[]> line = AllocateLine(lineBytes);
    if (!line)
        return 0;

    pScanControl->InitColorRegisters();
    SetOneChannelAfe(*afe.offset, 1);
    g_RegisterImage[CHIP_SHADING] = CHIP_SHADING_NONE;
    g_RegisterImage[CHIP_MOTOR] = CHIP_MOTOR_OFF;

    // The green light's window sets the exposure; the one-light line uses the same end.
    int period = profile.GetLinePeriod();
    int gainIterations = 1;
    int maxAverage = 0;
    for (int iteration = 0; iteration < form.exposureIterations; ++iteration) {
        maxAverage = ReadWhiteMaximum(engine, line.get(), pixels);
        if (maxAverage == 0)
            return 0;
        int end = ScaledWindowEnd(profile.GetColorStartG(), profile.GetColorEndG(), maxAverage);
        period = RoundedLinePeriod(end, profile.GetLinePeriod());
        // This limit is tested before the cap is applied, so a period above the maximum fails even
        // where the cap would have cut it.
        if (period > pScannerModel->GetMaxLinePeriod())
            return 0;
        const bool capped = cap != 0 && period > cap;
        if (capped) {
            // The window shrinks by the same factor as the period, so it still fits: with a cap of
            // 4000, a period of 6000 and an end of 4500, the factor is 1.5 and the end becomes
            // 3000. This must come before the period is overwritten with the cap, or the factor
            // would be 1.
            end = static_cast<int>(end / (static_cast<double>(period) / cap));
            period = cap;
        }
        // The new values go to two places. The profile feeds the next pass's calculation and the
        // store writes at the end; the image words set the exposure for the chip.
        profile.SetLinePeriod(period);
        profile.SetColorEndG(end);
        profile.SetGrayEndG(end);
        SetImageWord(CHIP_LINE_PERIOD, static_cast<unsigned>(period));
        SetImageWord(CHIP_GREEN_OFF, static_cast<unsigned>(end));
        if (capped) {
            // The exposure cannot grow any more: the gain has to make up the rest.
            gainIterations = kCappedGainIterations;
            break;
        }
    }

    *afe.gain = 1;
    // Each pass reads with the code from the pass before, starting at 1. Without a cap one pass is
    // enough; with a cap there are three, so that the code can be refined against what it really
    // gave.
    for (int iteration = 0; iteration < gainIterations; ++iteration) {
        g_RegisterImage[CHIP_GAIN_BLUE] = static_cast<unsigned char>(*afe.gain);
        // No light at all has no gain that would help it: fail, as the exposure phase does.
        maxAverage = ReadWhiteMaximum(engine, line.get(), pixels);
        if (maxAverage == 0)
            return 0;
        // For the target of 224, a measured maximum of 112 gives a ratio of 2.0. The zero test
        // above keeps this division valid.
        engine.GainCodeFromRatio(static_cast<float>(static_cast<double>(kLineGainTarget) / maxAverage), afe.gain);
    }
    // The last code was worked out after the last read, so maxAverage belongs to the code before
    // it. The check therefore takes both values and does not measure again.
    if (!GainReachesTarget(*afe.gain, maxAverage, kLineGainTarget) || !ChipWritesIntact())
        return 0;

    const CCalibrationStore store;
    // The keys are held by reference and the values are taken now, after the checks, so a run that
    // failed earlier writes none of them. The first write that fails ends the loop.
    const struct {
        const StoreSetting& key;
        int value;
    } keys[] = {
        {kLineGainB, *afe.gain},
        {kLineGainMaxB, maxAverage},
        {kAutoGreenEnd, profile.GetColorEndG()},
        {kAutoGrayGreenEnd, profile.GetGrayEndG()},
        {kAutoClkEnd, period},
    };
    for (const auto& key : keys)
        if (!store.WriteInt(key.key, key.value)) {
            ShowFileError();
            return 0;
        }
    Trace(trace, "Line Gain->B=%u", *afe.gain);
    return 1;
}

int OneChannelGrayPixelOffset(CCalibrator& engine, const OneChannelAfe& afe, const OneChannelForm& form)
{
    if (!HaveShadingCollaborators())
        return 0;
    ShadingBanner("GrayPixelOffset");
    pScanControl->InitColorRegisters();
    pScannerPort->ResetChip();
    engine.FillGammaTbl(1, 1.0f, 1.0f, 1.0f);
    SetOneChannelAfe(*afe.offset, *afe.gain);
    g_RegisterImage[CHIP_SHADING] = CHIP_SHADING_NONE;
    SetOneLightMode();
    const unsigned short lines = ShadingLines(kGrayPixelsOffsetLines, engine.m_nShadingLines);
    // The target of 0 asks for dark entries. Whether the lamp is on for this read depends on the
    // form, since one variant reads over a black area.
    return MeasureAndStore(kOneChannelReader, form.darkLit, lines, 0, SHADING_GRAY_DARK) &&
           CopyRow(SHADING_GRAY_DARK, SHADING_DARK);
}

int OneChannelGrayPixelGain(CCalibrator& engine, const OneChannelAfe& afe)
{
    if (!HaveShadingCollaborators())
        return 0;
    ShadingBanner("PixelGain");
    pScanControl->InitColorRegisters();
    // The white is read with the dark correction on if the switch allows it, so that the gain rows
    // fit the level left after that correction.
    g_RegisterImage[CHIP_SHADING] = WhiteShadingMode(kPixelOffsetSwitch);
    engine.FillGammaTbl(1, 1.0f, 1.0f, 1.0f);
    SetOneChannelAfe(*afe.offset, *afe.gain);
    // The dark rows must be in the chip before the white read. This loads the file that
    // OneChannelGrayPixelOffset wrote, so without that step the gain step fails here.
    if (!LoadDarkRows(SHADING_GRAY_DARK, 1))
        return 0;
    SetOneLightMode();
    const unsigned short lines = ShadingLines(kGrayPixelsGainLines, engine.m_nShadingLines);
    return MeasureAndStore(kOneChannelReader, 1, lines, kOneChannelGainTarget, SHADING_GRAY_GAIN) &&
           CopyRow(SHADING_GRAY_GAIN, SHADING_GAIN);
}

int SeekOneChannelSheetArea(unsigned short savedOffset, unsigned short savedGain, int area)
{
    if (!pScanControl || !pScannerPort)
        return 0;
    pScanControl->InitColorRegisters();
    pScannerPort->ResetChip();
    g_RegisterImage[CHIP_OFFSET_RED] = 0;
    g_RegisterImage[CHIP_OFFSET_GREEN] = 0;
    g_RegisterImage[CHIP_GAIN_RED] = 1;
    g_RegisterImage[CHIP_GAIN_GREEN] = 1;
    // The saved codes come in as arguments because the AFE members may have changed since; nothing
    // is written back to them here.
    SetOneChannelAfe(savedOffset, savedGain);
    g_RegisterImage[CHIP_SHADING] = CHIP_SHADING_NONE;
    return SeekSheetArea(kOneChannelSheetSeek, area);
}

}  // namespace Calibration
