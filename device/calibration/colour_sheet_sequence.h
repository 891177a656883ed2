// The calibration sequence of the colour sheet engines: a first offset and
// gain on the sheet's white lead-in, then, with the sheet moved under the
// sensor, the lit offset over black, the gain over white and the shading
// over black and white. Mode 3 repeats each of those on the 300-dpi set and
// ends with it selected. Both engines share it; they differ only in the
// steps they give it.
#pragma once

#include "colour_steps.h"

#include "../chip/chip_access.h"
#include "../chip/chip_register.h"
#include "../chip/register_image.h"
#include "../chip/scan_control.h"
#include "../models/scanner_model.h"
#include "../models/sensor_profile.h"
#include "../transport/scanner_port.h"

namespace Calibration {

const unsigned long kSheetSeekWaitMs = 300;
const int kBothSetsMode = 3;

// Moves the sheet with the AFE values saved after the first line gain.
template <class Engine>
int SeekColourSheetArea(Engine& e, int area)
{
    if (!pScanControl || !pScannerPort)
        return 0;
    pScanControl->InitColorRegisters();
    pScannerPort->ResetChip();
    const unsigned short* offsets[3] = {&e.m_SavedOffsetR, &e.m_SavedOffsetG, &e.m_SavedOffsetB};
    const unsigned short* gains[3] = {&e.m_SavedGainR, &e.m_SavedGainG, &e.m_SavedGainB};
    SetColourAfeRegisters(offsets, gains);
    g_RegisterImage[CHIP_SHADING] = CHIP_SHADING_NONE;
    return SeekSheetArea(kColourSheetSeek, area);
}

template <class Engine>
class CColourSheetSequence {
public:
    explicit CColourSheetSequence(Engine& engine) : e(engine) {}

    int Run()
    {
        if (!e.BeginCalibration(SCANMODE_COLOR))
            return 0;
        e.PrepareCalibration();
        if (!e.LineOffset(0) || !e.LineGain())
            return e.FailCalibration();
        e.m_SavedOffsetR = e.m_OffsetR;
        e.m_SavedOffsetG = e.m_OffsetG;
        e.m_SavedOffsetB = e.m_OffsetB;
        e.m_SavedGainR = e.m_GainR;
        e.m_SavedGainG = e.m_GainG;
        e.m_SavedGainB = e.m_GainB;

        if (!SeekAndWait(SHEET_AREA_BLACK) || !OnBothSets(&CColourSheetSequence::LitOffset, false))
            return e.FailCalibration();
        if (!SeekAndWait(SHEET_AREA_WHITE) || !OnBothSets(&CColourSheetSequence::WhiteGain, true))
            return e.FailCalibration();
        if (!SeekAndWait(SHEET_AREA_BLACK) || !OnBothSets(&CColourSheetSequence::DarkShading, true))
            return e.FailCalibration();
        // Here the wait comes before the seek.
        ChipWait(kSheetSeekWaitMs);
        if (!e.SeekSheetArea(SHEET_AREA_WHITE) || !OnBothSets(&CColourSheetSequence::WhiteShading, true))
            return e.FailCalibration();
        return e.SucceedCalibration();
    }

private:
    // Mode 3 repeats a step on the 300-dpi set, leaving it selected; from600
    // first returns to the 600-dpi set after the seek the 300-dpi set made.
    int OnBothSets(int (CColourSheetSequence::*step)(), bool from600)
    {
        const bool both = pScannerModel->GetResolutionMode() == kBothSetsMode;
        if (both && from600)
            pSensorProfile->Select600Dpi();
        if (!(this->*step)())
            return 0;
        if (!both)
            return 1;
        pSensorProfile->Select300Dpi();
        return (this->*step)();
    }

    int SeekAndWait(int area)
    {
        if (!e.SeekSheetArea(area))
            return 0;
        ChipWait(kSheetSeekWaitMs);
        return 1;
    }

    int LitOffset() { return e.LineOffset(1); }
    int WhiteGain() { return e.LineGain(); }
    int DarkShading() { return e.PixelOffset() && e.GrayPixelOffset(); }
    int WhiteShading() { return e.PixelGain() && e.GrayPixelGain(); }

    Engine& e;
};

}  // namespace Calibration
