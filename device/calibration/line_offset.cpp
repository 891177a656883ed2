/*
 * Finds the AFE offset code of the three colour channels with a measure-and-step loop and stores
 * the codes. A pass puts the current codes into the register image, sends it, reads a calibration
 * line and lets the engine step the channels that have not settled yet. The codes live in the
 * caller's AFE members during the search, so after a return of 0 those may hold a half-finished
 * result.
 */
#include <memory>
#include <new>

#include "../models/calibration_store.h"
#include "../models/calibrator.h"
#include "colour_steps.h"

#include "../chip/chip_register.h"
#include "../chip/register_image.h"
#include "../chip/scan_control.h"
#include "../models/sensor_profile.h"
#include "../transport/scanner_port.h"

namespace Calibration {

const LineOffsetForm kSheetLineOffset = {&kSheetColourReader, 5, 100, 400, 1000, 0};
const LineOffsetForm kSheet2LineOffset = {&kSheetColourReader, 5, 100, 3000, 3600, 0};
const LineOffsetForm kWhiteLineOffset = {&kWhiteColourReader, 5, 100, 2000, 2500, 0};
const LineOffsetForm kFourLineOffset = {&kFourColourReader, 5, 100, 400, 1000, 1};

namespace {
const int kMaxOffsetIterations = 32;
const StoreSetting* const kOffsetKeys[3] = {&kLineOffsetR, &kLineOffsetG, &kLineOffsetB};
}  // namespace

int ColourLineOffset(CCalibrator& engine, const ColourAfeMembers& afe, const LineOffsetForm& form, int lit,
                     char* trace)
{
    const unsigned long lineBytes = LineBytes(*form.reader);
    if (lineBytes == 0 || !pScannerPort || !pScanControl)
        return 0;
    // The line is three planes one after the other, not interleaved: with 3000 bytes red starts at
    // 0, green at 1000 and blue at 2000.
    const int pixels = static_cast<int>(lineBytes / 3);
    std::unique_ptr<unsigned char[]> line(new (std::nothrow) unsigned char[lineBytes]);
    if (!line)
        return 0;
    int settled[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c)
        *afe.offset[c] = 0;

    engine.FillGammaTbl(1, 1.0f, 1.0f, 1.0f);
    pScanControl->InitColorRegisters();
    // Shading is off here, so the search sees levels without the per-pixel correction, which is
    // measured later with these offsets in place.
    g_RegisterImage[CHIP_SHADING] = CHIP_SHADING_NONE;
    for (int c = 0; c < 3; ++c)
        g_RegisterImage[CHIP_GAIN_RED + c] = form.currentGains ? static_cast<unsigned char>(*afe.gain[c]) : 1;
    g_RegisterImage[CHIP_AFE_SETUP] = 0;
    g_RegisterImage[CHIP_AFE_SETUP + 1] = 0;
    g_RegisterImage[CHIP_AFE_SETUP + 2] = 0x40;
    g_RegisterImage[CHIP_AFE_SETUP + 3] = 0;

    bool all = false;
    for (int iteration = 0; iteration < kMaxOffsetIterations && !all; ++iteration) {
        // Settled channels are written again with an unchanged code, so the image holds a complete
        // set in every pass.
        for (int c = 0; c < 3; ++c)
            g_RegisterImage[CHIP_OFFSET_RED + c] = static_cast<unsigned char>(*afe.offset[c]);
        g_RegisterImage[CHIP_MOTOR] = CHIP_MOTOR_OFF;
        if (!SendSetupBlock() ||
            !ReadCalibrationLine(*form.reader, line.get(), lit, form.lines))
            return 0;
        for (int c = 0; c < 3; ++c) {
            // A settled channel drops out of the search while the others go on; the 32 passes are
            // shared by the three channels, not counted per channel.
            if (settled[c])
                continue;
            int maxAverage = 0;
            int level = 0;
            engine.FindWindowLevels(line.get() + c * pixels, form.window, &maxAverage, &level, form.low, form.high,
                                    pixels);
            // The code is changed through the pointer, and the result tells whether this channel
            // is finished.
            settled[c] = engine.StepOffsetCode(level, form.low, form.high, afe.offset[c]);
        }
        all = settled[0] && settled[1] && settled[2];
        if (!all)
            Trace(trace, "sOffsetR=%02xh,ddR=%u  ,sOffsetG=%02xh,ddG=%u  ,sOffsetB=%02xh,ddB=%u", *afe.offset[0], 0u,
                  *afe.offset[1], 0u, *afe.offset[2], 0u);
    }
    // A search that ran out of passes or a failed chip write ends here, before the store is
    // touched, so the codes stored earlier stay in use.
    if (!all || !ChipWritesIntact())
        return 0;

    CCalibrationStore store;
    for (int c = 0; c < 3; ++c)
        if (!store.WriteInt(*kOffsetKeys[c], *afe.offset[c])) {
            ShowFileError();
            return 0;
        }
    Trace(trace, "Line Offset->R=%u G=%u B=%u", *afe.offset[0], *afe.offset[1], *afe.offset[2]);
    return 1;
}

}  // namespace Calibration
