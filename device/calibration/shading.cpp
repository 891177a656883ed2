/*
 * Measures dark and white lines and turns every sample into a shading entry, which goes into the
 * shading file for that kind of row. The colour and the grey steps share one path,
 * MeasureAndStore, where a target of 0 means dark entries and another value means gain entries. A
 * gain step first loads the dark rows back into the chip, so the matching offset step has to run
 * before it. The helpers outside the unnamed namespace also serve the one-channel steps.
 */
#include <memory>
#include <new>

#include "../chip/chip_memory.h"
#include "../models/calibration_store.h"
#include "../models/calibrator.h"
#include "calibration_math.h"
#include "colour_steps.h"

#include "../chip/chip_access.h"
#include "../chip/chip_register.h"
#include "../chip/register_image.h"
#include "../chip/scan_control.h"
#include "../models/sensor_profile.h"
#include "../transport/scanner_port.h"

namespace Calibration {

const ShadingForm kSheetShading = {&kSheetColourReader, &kSheetOneLightReader, 1};

namespace {

const unsigned char kDarkBanks[3] = {CHIP_RAM_DARK_RED, CHIP_RAM_DARK_GREEN, CHIP_RAM_DARK_BLUE};

void SetAfe(const ColourAfeMembers& afe) { SetColourAfeRegisters(afe.offset, afe.gain); }

// Gives the pixels of one plane, or 0 without a profile, which MeasureRows rejects before it
// divides by the number.
unsigned Pixels() { return pSensorProfile ? static_cast<unsigned>(pSensorProfile->GetPixelsPerLine()) : 0; }

// Reads the averaged line and turns every sample into a row entry.
int MeasureRows(const LineReaderVariant& reader, int lit, unsigned short lines, int target, unsigned char* rows)
{
    const unsigned long bytes = LineBytes(reader);
    std::unique_ptr<unsigned char[]> line(new (std::nothrow) unsigned char[bytes ? bytes : 1]);
    if (!line || bytes == 0 || !ReadCalibrationLine(reader, line.get(), lit, lines))
        return 0;
    const unsigned pixels = Pixels();
    // A white line that is too dark is refused before an entry is made from it. The quotient is
    // the number of planes: 3 for a colour line of 15300 bytes with 5100 pixels, 1 for a one-light
    // line of 5100 bytes. The zero test must stay to the left of the division.
    if (target && (pixels == 0 || !WhiteSamplesReachTarget(line.get(), pixels, bytes / pixels, target)))
        return 0;
    // Entries keep the order of the line, one plane after the other, which is how LoadDarkRows
    // splits them again. The buffer must have room for one entry per byte of the line.
    for (unsigned long i = 0; i < bytes; ++i)
        SetRowEntry(rows, static_cast<unsigned>(i), target ? GainEntry(line[i], target) : DarkEntry(line[i]));
    return 1;
}

int StoreRows(ShadingFile file, const unsigned char* rows, unsigned entries)
{
    // A chip write that failed during the step makes the measurement doubtful, so the existing
    // file is left alone. The error box is kept for file errors and does not appear here.
    if (!ChipWritesIntact())
        return 0;
    if (CCalibrationStore().WriteShadingRows(file, rows, entries))
        return 1;
    ShowFileError();
    return 0;
}

std::unique_ptr<unsigned char[]> AllocateRows(unsigned entries)
{
    return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[entries ? entries * kShadingEntryBytes : 1]);
}

}  // namespace

void ShadingBanner(const char* name) { Trace(nullptr, "%s............................................", name); }

unsigned char WhiteShadingMode(const StoreSetting& pixelOffsetSwitch)
{
    // Only a stored 1 turns the dark correction on; a 0 or a 2 leaves it off.
    return CCalibrationStore().GetInt(pixelOffsetSwitch) == 1 ? CHIP_SHADING_DARK : CHIP_SHADING_NONE;
}

void SetOneLightMode()
{
    // This changes the image alone and takes effect when the image is next sent. The callers do it
    // after InitColorRegisters, so that the set-up cannot replace it.
    g_RegisterImage[CHIP_LINE_MODE] = CHIP_LINE_ONE_LIGHT;
    g_RegisterImage[CHIP_LIGHT] = CHIP_LIGHT_ONE;
}

// The pixel steps use these three pointers without another test, so this check has to come first
// in them.
int HaveShadingCollaborators() { return pScanControl && pScannerPort && pSensorProfile; }

// The dark file of the pair into the dark banks; 0 (after the box) when it cannot be opened.
int LoadDarkRows(ShadingFile file, int planes)
{
    const unsigned pixels = Pixels();
    // The number of planes may be 3 at most, the size of kDarkBanks.
    const unsigned entries = pixels * planes;
    std::unique_ptr<unsigned char[]> rows = AllocateRows(entries);
    if (!rows)
        return 0;
    if (!CCalibrationStore().ReadShadingRows(file, rows.get(), entries, kNeutralDarkEntry)) {
        ShowFileError();
        return 0;
    }
    const unsigned long rowBytes = pixels * kShadingEntryBytes;
    for (int c = 0; c < planes; ++c) {
        // A single row goes into the blue bank, not into the first bank of the table, because the
        // one-channel calibration works through channel B.
        unsigned char bank = planes == 1 ? static_cast<unsigned char>(CHIP_RAM_DARK_BLUE) : kDarkBanks[c];
        if (!WriteChipBank(bank, rows.get() + c * rowBytes, rowBytes, BANK_ADDRESS_BY_IMAGE))
            return 0;
    }
    return 1;
}

int MeasureAndStore(const LineReaderVariant& reader, int lit, unsigned short lines, int target, ShadingFile file)
{
    // One byte of the line becomes one entry, so the length in bytes is also the number of
    // entries.
    const unsigned entries = static_cast<unsigned>(LineBytes(reader));
    std::unique_ptr<unsigned char[]> rows = AllocateRows(entries);
    if (!rows || entries == 0 || !MeasureRows(reader, lit, lines, target, rows.get()))
        return 0;
    return StoreRows(file, rows.get(), entries);
}

unsigned short ShadingLines(const StoreSetting& setting, int defaultLines)
{
    // A nonzero setting overrides the default: a stored 8 gives 8 lines, while 0 leaves the choice
    // to the engine's own count.
    unsigned short lines = static_cast<unsigned short>(CCalibrationStore().GetInt(setting, 0));
    return lines ? lines : static_cast<unsigned short>(defaultLines);
}

int ColourPixelOffset(CCalibrator& engine, const ColourAfeMembers& afe, const ShadingForm& form)
{
    if (!HaveShadingCollaborators())
        return 0;
    ShadingBanner("PixelOffset");
    pScanControl->InitColorRegisters();
    pScannerPort->ResetChip();
    SetAfe(afe);
    g_RegisterImage[CHIP_SHADING] = CHIP_SHADING_NONE;
    const unsigned short lines = ShadingLines(kPixelOffsetLines, engine.m_nShadingLines);
    // The target of 0 makes dark entries, and the colour reader fills three planes of them.
    return MeasureAndStore(*form.colourReader, form.darkLit, lines, 0, SHADING_DARK);
}

int ColourPixelGain(CCalibrator& engine, const ColourAfeMembers& afe, const ShadingForm& form)
{
    if (!HaveShadingCollaborators())
        return 0;
    ShadingBanner("PixelGain");
    pScanControl->InitColorRegisters();
    g_RegisterImage[CHIP_SHADING] = WhiteShadingMode(kPixelOffsetSwitch);
    SetAfe(afe);
    // Loads what ColourPixelOffset stored; if that file cannot be opened, no white line is read.
    if (!LoadDarkRows(SHADING_DARK, 3))
        return 0;
    const unsigned short lines = ShadingLines(kPixelGainLines, engine.m_nShadingLines);
    // The register load sends the image's motor value again, so the motor runs during the read.
    WriteChipRegister(CHIP_MOTOR, CHIP_MOTOR_OFF);
    int result = MeasureAndStore(*form.colourReader, 1, lines, kGainTarget, SHADING_GAIN);
    // The result is kept in a variable so that this write follows a failed measurement as well as
    // a good one.
    WriteChipRegister(CHIP_MOTOR, CHIP_MOTOR_FORWARD);
    return result;
}

int ColourGrayPixelOffset(CCalibrator& engine, const ColourAfeMembers& afe, const ShadingForm& form)
{
    if (!HaveShadingCollaborators())
        return 0;
    ShadingBanner("GrayPixelOffset");
    pScanControl->InitColorRegisters();
    pScannerPort->ResetChip();
    // The grey steps fill the gamma tables themselves, while the two colour steps above use them
    // as they find them.
    engine.FillGammaTbl(1, 1.0f, 1.0f, 1.0f);
    SetAfe(afe);
    g_RegisterImage[CHIP_SHADING] = CHIP_SHADING_NONE;
    SetOneLightMode();
    const unsigned short lines = ShadingLines(kGrayPixelsOffsetLines, engine.m_nShadingLines);
    return MeasureAndStore(*form.oneLightReader, form.darkLit, lines, 0, SHADING_GRAY_DARK);
}

int ColourGrayPixelGain(CCalibrator& engine, const ColourAfeMembers& afe, const ShadingForm& form)
{
    if (!HaveShadingCollaborators())
        return 0;
    ShadingBanner("GrayPixelGain");
    pScanControl->InitColorRegisters();
    g_RegisterImage[CHIP_SHADING] = WhiteShadingMode(kPixelOffsetSwitch);
    engine.FillGammaTbl(1, 1.0f, 1.0f, 1.0f);
    SetAfe(afe);
    // The grey dark file holds one row, so this has to be the one-light file with a plane count of
    // 1.
    if (!LoadDarkRows(SHADING_GRAY_DARK, 1))
        return 0;
    SetOneLightMode();
    const unsigned short lines = ShadingLines(kGrayPixelsGainLines, engine.m_nShadingLines);
    return MeasureAndStore(*form.oneLightReader, 1, lines, kGainTarget, SHADING_GRAY_GAIN);
}

}  // namespace Calibration
