/*
 * Sets the exposure windows and AFE gains of the three colour lights so that each plane's
 * brightest window average approaches a common target. ColourLineGain first rescales the windows
 * and the line period from lit readings, then, if the form asks for it, computes gain codes from
 * further readings, checks them and stores the results. The window arithmetic is kept in two small
 * functions that the fourth light's gain step also calls.
 */
#include <memory>
#include <new>

#include "calibration_math.h"
#include "../models/calibration_store.h"
#include "../models/calibrator.h"
#include "colour_steps.h"

#include "../chip/chip_register.h"
#include "../chip/register_image.h"
#include "../chip/scan_control.h"
#include "../models/scanner_model.h"
#include "../models/sensor_profile.h"

namespace Calibration {

const LineGainForm kSheetLineGain = {&kSheetColourReader, 5, 4, 3, 1, nullptr};
const LineGainForm kWhiteLineGain = {&kWhiteColourReader, 5, 4, 3, 1, nullptr};
const LineGainForm kFourLineGain = {&kFourColourReader, 5, 0, 3, 0, nullptr};

namespace {

const int kWindow = 100;
const int kLow = 400;
const int kHigh = 1000;
const int kCappedGainIterations = 3;
const int kOneLightGap = 4;

// Profile accessors and the register for one colour's window, so that a single loop can serve all
// three lights.
struct ColourWindow {
    int (CSensorProfile::*start)();
    int (CSensorProfile::*end)();
    void (CSensorProfile::*setEnd)(int);
    unsigned char offRegister;
};
const ColourWindow kWindows[3] = {
    {&CSensorProfile::GetColorStartR, &CSensorProfile::GetColorEndR, &CSensorProfile::SetColorEndR, CHIP_RED_OFF},
    {&CSensorProfile::GetColorStartG, &CSensorProfile::GetColorEndG, &CSensorProfile::SetColorEndG, CHIP_GREEN_OFF},
    {&CSensorProfile::GetColorStartB, &CSensorProfile::GetColorEndB, &CSensorProfile::SetColorEndB, CHIP_BLUE_OFF},
};

// Each one-light window a third of its colour window, one after another with gaps of 4 clocks.
void SetOneLightWindows(CSensorProfile& p)
{
    // The order matters, since each start is taken from the end just set. With a red start of 10
    // and colour widths of 300, 240 and 180, the windows become 10..110, 114..194 and 198..258.
    p.SetGrayEndR(p.GetGrayStartR() + (p.GetColorEndR() - p.GetColorStartR()) / 3);
    p.SetGrayStartG(p.GetGrayEndR() + kOneLightGap);
    p.SetGrayEndG(p.GetGrayStartG() + (p.GetColorEndG() - p.GetColorStartG()) / 3);
    p.SetGrayStartB(p.GetGrayEndG() + kOneLightGap);
    p.SetGrayEndB(p.GetGrayStartB() + (p.GetColorEndB() - p.GetColorStartB()) / 3);
}

// The maximum window averages of the three planes; 0 when a plane has none.
int MeasureMaxima(CCalibrator& engine, const unsigned char* line, int pixels, int maxima[3])
{
    for (int c = 0; c < 3; ++c) {
        int level = 0;
        // The planes lie one after another in the line, each pixels bytes long.
        engine.FindWindowLevels(line + c * pixels, kWindow, &maxima[c], &level, kLow, kHigh, pixels);
        if (maxima[c] == 0)
            return 0;
    }
    return 1;
}

}  // namespace

// Scales the window's width by target over reading and keeps its start. maxAverage must not be 0;
// the callers check it first. Multiplying before dividing keeps the precision of the integer
// arithmetic.
int ScaledWindowEnd(int start, int end, int maxAverage) { return (end - start) * kLineGainTarget / maxAverage + start; }

int RoundedLinePeriod(int longestEnd, int currentPeriod)
{
    // Rounds down to a multiple of 8 and adds 16, which leaves 9 to 16 clocks after the longest
    // window: 700 gives 712, 704 gives 720. The period never drops below the current one.
    int period = longestEnd - longestEnd % 8 + 16;
    return period < currentPeriod ? currentPeriod : period;
}

int ColourLineGain(CCalibrator& engine, const ColourAfeMembers& afe, const LineGainForm& form, char* trace)
{
    const unsigned long lineBytes = LineBytes(*form.reader);
    if (lineBytes == 0 || !pScannerModel || !pScanControl)
        return 0;
    CSensorProfile& profile = *pSensorProfile;
    const int pixels = static_cast<int>(lineBytes / 3);
    const int cap = pScannerModel->GetLinePeriodCap();
    bool capped = false;
    std::unique_ptr<unsigned char[]> line(new (std::nothrow) unsigned char[lineBytes]);
    if (!line)
        return 0;

    pScanControl->InitColorRegisters();
    for (int c = 0; c < 3; ++c) {
        g_RegisterImage[CHIP_OFFSET_RED + c] = static_cast<unsigned char>(*afe.offset[c]);
        // With a gain phase the exposure is measured at code 1, and the gain search starts from
        // that same code; without one, the engine's present codes are used.
        g_RegisterImage[CHIP_GAIN_RED + c] = form.gainPhase ? 1 : static_cast<unsigned char>(*afe.gain[c]);
    }
    g_RegisterImage[CHIP_AFE_SETUP] = 0;
    g_RegisterImage[CHIP_AFE_SETUP + 1] = 0;
    g_RegisterImage[CHIP_AFE_SETUP + 2] = 0x40;
    g_RegisterImage[CHIP_AFE_SETUP + 3] = 0;
    g_RegisterImage[CHIP_SHADING] = CHIP_SHADING_NONE;
    g_RegisterImage[CHIP_MOTOR] = CHIP_MOTOR_OFF;

    int period = profile.GetLinePeriod();
    int gainIterations = 1;
    int maxima[3] = {0, 0, 0};
    for (int iteration = 0; iteration < form.exposureIterations; ++iteration) {
        // The first pass skips the sheet check, and a form without the callback skips it on later
        // passes too.
        if (iteration > 0 && form.sheetPresent && !form.sheetPresent(engine))
            return 0;
        if (!ReadCalibrationLine(*form.reader, line.get(), 1, form.exposureLines) ||
            !MeasureMaxima(engine, line.get(), pixels, maxima))
            return 0;
        int ends[3];
        int longest = 0;
        for (int c = 0; c < 3; ++c) {
            ends[c] = ScaledWindowEnd((profile.*kWindows[c].start)(), (profile.*kWindows[c].end)(), maxima[c]);
            if (ends[c] > longest)
                longest = ends[c];
        }
        // The three lights share one line period, so the longest window decides it.
        period = RoundedLinePeriod(longest, profile.GetLinePeriod());
        if (period > pScannerModel->GetMaxLinePeriod())
            return 0;
        if (cap != 0 && period > cap) {
            // All three ends shrink by one factor, which keeps their proportions. A period of 1000
            // with a cap of 800 gives 1.25, so an end of 990 becomes 792 and one of 750 becomes
            // 600.
            const double factor = static_cast<double>(period) / cap;
            for (int c = 0; c < 3; ++c)
                ends[c] = static_cast<int>(ends[c] / factor);
            period = cap;
            capped = true;
        }
        // The profile has to be updated before the next pass, which scales from these windows, and
        // before SetOneLightWindows, which derives its thirds from them.
        profile.SetLinePeriod(period);
        for (int c = 0; c < 3; ++c)
            (profile.*kWindows[c].setEnd)(ends[c]);
        SetOneLightWindows(profile);
        SetImageWord(CHIP_LINE_PERIOD, static_cast<unsigned>(period));
        for (int c = 0; c < 3; ++c)
            SetImageWord(kWindows[c].offRegister, static_cast<unsigned>(ends[c]));
        // The windows cannot grow past the cap, so the remaining shortfall is left to three gain
        // rounds instead of one.
        if (capped) {
            gainIterations = kCappedGainIterations;
            break;
        }
    }

    // Zero rounds also switch off the target check below, and the maxima stored are then those of
    // the last exposure reading.
    if (!form.gainPhase)
        gainIterations = 0;
    else
        for (int c = 0; c < 3; ++c)
            *afe.gain[c] = 1;
    for (int iteration = 0; iteration < gainIterations; ++iteration) {
        // Each round reads at the codes computed by the round before, so the image is refreshed
        // first.
        for (int c = 0; c < 3; ++c)
            g_RegisterImage[CHIP_GAIN_RED + c] = static_cast<unsigned char>(*afe.gain[c]);
        // A plane without any light has no gain that would help it: fail, as the exposure phase does.
        if (!ReadCalibrationLine(*form.reader, line.get(), 1, form.gainLines) ||
            !MeasureMaxima(engine, line.get(), pixels, maxima))
            return 0;
        // A plane reading half the target yields a ratio of 2; each plane is corrected on its own.
        for (int c = 0; c < 3; ++c)
            engine.GainCodeFromRatio(static_cast<float>(static_cast<double>(kLineGainTarget) / maxima[c]),
                                     afe.gain[c]);
    }
    // The four-channel colour pass keeps its codes: only a computed code is judged.
    if (gainIterations > 0)
        for (int c = 0; c < 3; ++c)
            if (!GainReachesTarget(*afe.gain[c], maxima[c], kLineGainTarget))
                return 0;
    // Checked before the store is opened, so results measured after a missed chip write are not
    // saved.
    if (!ChipWritesIntact())
        return 0;

    const CCalibrationStore store;
    // Codes, the maxima behind them, window ends and line period are stored as one set. The loop
    // stops at the first failed write, and entries already written remain.
    const struct {
        const StoreSetting& key;
        int value;
    } keys[] = {
        {kLineGainR, *afe.gain[0]}, {kLineGainG, *afe.gain[1]}, {kLineGainB, *afe.gain[2]},
        {kLineGainMaxR, maxima[0]}, {kLineGainMaxG, maxima[1]}, {kLineGainMaxB, maxima[2]},
        {kAutoRedEnd, profile.GetColorEndR()}, {kAutoGreenEnd, profile.GetColorEndG()},
        {kAutoBlueEnd, profile.GetColorEndB()}, {kAutoGrayRedEnd, profile.GetGrayEndR()},
        {kAutoGrayGreenEnd, profile.GetGrayEndG()}, {kAutoGrayBlueEnd, profile.GetGrayEndB()},
        {kAutoClkEnd, period},
    };
    for (const auto& key : keys)
        if (!store.WriteInt(key.key, key.value)) {
            ShowFileError();
            return 0;
        }
    Trace(trace, "Line Gain->R=%u G=%u B=%u", *afe.gain[0], *afe.gain[1], *afe.gain[2]);
    return 1;
}

}  // namespace Calibration
