/*
 * Puts a stored calibration back into use: offset and gain codes go into the caller's members and
 * the register image, and the dark and gain rows go from the shading files into the chip's banks.
 * The files hold one entry per sensor pixel, so on the way the rows are cut to the scan window and
 * averaged down to the scan resolution. The colour and the one-channel entry points choose files,
 * settings and banks, then share LoadDarkAndGain. Where rows are missing, neutral ones are
 * written, so that the banks do not keep those of an earlier scan.
 */
#include "shading_loader.h"

#include <cstring>
#include <memory>
#include <new>

#include "../../shared/scan_settings.h"
#include "../chip/chip_memory.h"
#include "../chip/chip_register.h"
#include "../chip/device_globals.h"
#include "../chip/register_image.h"
#include "../models/calibration_reload.h"
#include "../models/scan_ui.h"
#include "../models/sensor_profile.h"
#include "../transport/debug_log.h"

namespace Calibration {

namespace {

const unsigned short kDefaultScanDpi = 300;
const unsigned kLargestEntry = 0xFFFF;
const int kHundredthsPerInch = 100;
const int kChannels = 3;

const StoreSetting* const kColourOffsets[kChannels] = {&kLineOffsetR, &kLineOffsetG, &kLineOffsetB};
const unsigned char kDarkBanks[kChannels] = {CHIP_RAM_DARK_RED, CHIP_RAM_DARK_GREEN, CHIP_RAM_DARK_BLUE};
const unsigned char kGainBanks[kChannels] = {CHIP_RAM_WHITE_RED, CHIP_RAM_WHITE_GREEN, CHIP_RAM_WHITE_BLUE};

unsigned short EntryOf(double value)
{
    // The limit has to be tested first, because converting a double that is too large for the type
    // is undefined in C++. Below the limit the fraction is cut off, so 2.9 becomes 2.
    return value >= kLargestEntry ? static_cast<unsigned short>(kLargestEntry) : static_cast<unsigned short>(value);
}

unsigned short SensorPixelOf(int dpi, int hundredths)
{
    // Multiplying before dividing keeps the part of an inch: 600 dpi at 150 hundredths gives 900,
    // while dividing first would give 600. The result is then held within 0 to 65535.
    const long pixel = static_cast<long>(dpi) * hundredths / kHundredthsPerInch;
    return pixel < 0 ? 0 : pixel > 0xFFFF ? 0xFFFF : static_cast<unsigned short>(pixel);
}

unsigned SensorPixels()
{
    // Without a profile, or with a count that is not positive, this gives 0, and LoadDarkAndGain
    // then leaves the banks alone.
    const int pixels = pSensorProfile ? pSensorProfile->GetPixelsPerLine() : 0;
    return pixels > 0 ? static_cast<unsigned>(pixels) : 0;
}

int GreyPage() { return pScanUI && pScanUI->pS && pScanUI->pS->scanMode == SCANMODE_GRAY; }

std::unique_ptr<unsigned char[]> AllocateRows(unsigned entries)
{
    return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[entries * kShadingEntryBytes]);
}

// The colour rows of a file, or in a grey page its one-light row as B with
// R and G cleared; 0 when a file is missing.
int ReadColourRows(const CCalibrationStore& store, ShadingFile colourFile, ShadingFile greyFile, unsigned char* rows,
                   unsigned pixels, unsigned short fill)
{
    // The colour file must be readable for a grey page too, although its blue row is replaced and
    // the other two are cleared afterwards.
    if (!store.ReadShadingRows(colourFile, rows, kChannels * pixels, fill))
        return 0;
    if (!GreyPage())
        return 1;
    // Two rows are skipped, so the one-light row lands on the blue row of the buffer.
    if (!store.ReadShadingRows(greyFile, rows + 2 * pixels * kShadingEntryBytes, pixels, fill))
        return 0;
    // Red and green become 0 here, not the neutral value.
    std::memset(rows, 0, 2 * pixels * kShadingEntryBytes);
    return 1;
}

void WriteRows(const unsigned char* rows, unsigned pixels, const unsigned char* banks, int count,
               ChipBankAddressing addressing)
{
    // The caller's CWriteWatch sees a bank the chip missed; no later bank follows it.
    for (int c = 0; c < count; ++c) {
        if (!WriteChipBank(banks[c], rows + c * pixels * kShadingEntryBytes, pixels * kShadingEntryBytes, addressing))
            return;
    }
}

// One kind of row (dark or gain) of every channel of a form: read, cut and
// reduced, the switch applied, into the banks. A missing file loads neutral
// rows; 0 then, so the caller loads neutral rows for the rest as well.
struct RowLoad {
    ShadingFile file;
    ShadingFile greyFile;  // colour form only
    // Used in two ways: as the fill value handed to the file read, and as the content of the rows
    // when the file is missing or the switch is 0.
    unsigned short neutral;
    const StoreSetting* onSwitch;
    const unsigned char* banks;
};

int LoadRows(const CCalibrationStore& store, const RowLoad& load, int channels, unsigned char* rows, unsigned pixels,
             const ShadingWindow& window, ChipBankAddressing addressing)
{
    const unsigned entries = channels * pixels;
    int loaded = channels == kChannels
                     ? ReadColourRows(store, load.file, load.greyFile, rows, pixels, load.neutral)
                     : store.ReadShadingRows(load.file, rows, entries, load.neutral);
    // The result reports on the file and not on the switch: a correction that is switched off
    // still counts as loaded when its file could be read.
    if (loaded) {
        for (int c = 0; c < channels; ++c)
            ResampleShadingRow(rows + c * pixels * kShadingEntryBytes, pixels, window.first, window.last, window.ratio);
        // The switch is applied after the read, and only 0 turns the correction off. The rows are
        // then neutral but are still written, which replaces what the bank held.
        if (store.GetInt(*load.onSwitch) == 0)
            FillRowEntries(rows, entries, load.neutral);
    } else {
        FillRowEntries(rows, entries, load.neutral);
    }
    WriteRows(rows, pixels, load.banks, channels, addressing);
    return loaded;
}

void LoadDarkAndGain(const CCalibrationStore& store, const RowLoad& dark, const RowLoad& gain, int channels,
                     ChipBankAddressing addressing)
{
    const unsigned pixels = SensorPixels();
    if (!pixels)
        return;
    // This sets the global itself, so code that reads it later sees 300 as well.
    if (g_ScanDpi == 0)
        g_ScanDpi = kDefaultScanDpi;
    const ShadingWindow window = CurrentShadingWindow();
    std::unique_ptr<unsigned char[]> rows = AllocateRows(channels * pixels);
    if (!rows)
        return;
    // Both kinds of row share one buffer. That works because LoadRows has sent the dark rows to
    // the chip before the gain rows overwrite them.
    if (LoadRows(store, dark, channels, rows.get(), pixels, window, addressing)) {
        LoadRows(store, gain, channels, rows.get(), pixels, window, addressing);
        return;
    }
    // The store stops at a missing file: the gains go neutral too, not stale.
    FillRowEntries(rows.get(), channels * pixels, gain.neutral);
    WriteRows(rows.get(), pixels, gain.banks, channels, addressing);
}

}  // namespace

// Cuts a row to the window and averages it down, in place. With first 10, last 13 and a ratio of
// 2, entries 10 and 11 are averaged into entry 0, and 12 and 13 into entry 1. Entries behind the
// last output keep what the move left there.
void ResampleShadingRow(unsigned char* row, unsigned pixels, unsigned short first, unsigned short last, float ratio)
{
    if (pixels == 0)
        return;
    // A window that starts beyond the row gives available = 0. Then n is 0 as well, so the loops
    // do not run and the index available - 1 is not used.
    const unsigned a = first < pixels ? first : pixels;
    const unsigned available = pixels - a;  // sensor pixels from the window's first on
    // Drop the pixels left of the window; the last a entries keep their values.
    std::memmove(row, row + a * kShadingEntryBytes, available * kShadingEntryBytes);
    // Written as a negation so that a ratio that is not a number ends here too. At 1 or below, the
    // row is cut but not averaged.
    if (!(ratio > 1.0f))
        return;
    const unsigned end = last < pixels ? last : pixels - 1;
    // The window includes its last pixel, hence the + 1; a window that ends before it starts gives
    // 0.
    const unsigned n = end >= a ? end - a + 1 : 0;
    // The last group may reach past n, first into pixels right of the window and then past the
    // row. The clamp repeats the row's last pixel there instead of reading beyond the buffer.
    auto at = [&](unsigned j) { return static_cast<double>(GetRowEntry(row, j < available ? j : available - 1)); };

    // Outputs go over the front of the row; an output index never passes an
    // input still to be read.
    unsigned i = 0;
    unsigned j = 0;
    if (ratio == 1.5f) {
        // Three inputs give two outputs.
        while (j < n) {
            // An output takes one whole input and half of the one it shares with its neighbour, a
            // weight of 1.5 that the factor of two thirds undoes. Inputs 30, 60, 90 give (30 + 30)
            // * 2/3 = 40 and (30 + 90) * 2/3 = 80. The index moves by 1 and then by 2, so the
            // middle input is read twice.
            double t;
            if (i % 2 == 0) {
                t = static_cast<double>(static_cast<long>(at(j) + 0.5 * at(j + 1)));
                j += 1;
            } else {
                t = static_cast<double>(static_cast<long>(0.5 * at(j) + at(j + 1)));
                j += 2;
            }
            SetRowEntry(row, i++, EntryOf(t * 0.6666666666666666));
        }
        return;
    }
    // r values for a whole r, the next whole number of values otherwise.
    while (j < n) {
        double sum = 0;
        int k = 0;
        // At least one value is read per output, so j moves on and the outer loop ends. With a
        // ratio of 2, inputs 100 and 140 sum to 240 and give 120.
        do {
            sum += at(j++);
            ++k;
        } while (k < ratio);
        SetRowEntry(row, i++, EntryOf(sum / ratio));
    }
}

ShadingWindow CurrentShadingWindow()
{
    ShadingWindow window = {0, 0, 1.0f};
    // The fallback keeps the divisor of the ratio from being 0, also when this is called before
    // LoadDarkAndGain has set the global.
    const unsigned short scanDpi = g_ScanDpi ? g_ScanDpi : kDefaultScanDpi;
    const int dpi = pSensorProfile ? pSensorProfile->GetDpi() : 0;
    if (pScanUI && pScanUI->pS) {
        window.first = SensorPixelOf(dpi, pScanUI->pS->left);
        window.last = SensorPixelOf(dpi, pScanUI->pS->right);
    }
    // A 600 dpi sensor scanned at 300 gives 2. Without a profile the ratio is 0, which
    // ResampleShadingRow takes as nothing to average.
    window.ratio = static_cast<float>(dpi) / static_cast<float>(scanDpi);
    return window;
}

const AfeGainRegisters kColourAfeGains = {
    3, {&kLineGainR, &kLineGainG, &kLineGainB}, {CHIP_GAIN_RED, CHIP_GAIN_GREEN, CHIP_GAIN_BLUE}};
// The first number is the count of used slots. The others hold null settings, so a loop over such
// a table must stop at the count.
const AfeGainRegisters kOneChannelAfeGains = {1, {&kLineGainB, nullptr, nullptr}, {CHIP_GAIN_BLUE, 0, 0}};
const AfeGainRegisters kFourthLightAfeGains = {1, {&kLineGainF, nullptr, nullptr}, {CHIP_GAIN_BLUE, 0, 0}};

void ProgramStoredAfeGains(const CCalibrationStore& store, const AfeGainRegisters& gains)
{
    for (int c = 0; c < gains.count; ++c)
        g_RegisterImage[gains.reg[c]] = static_cast<unsigned char>(store.GetInt(*gains.setting[c]));
}

void FillColourCalibData(const ColourAfeMembers& members)
{
    DebugTrace("FillCalibData");
    CCalibrationStore store;
    // The table is handed over by address; it is a constant at namespace scope, so the pointer
    // stays valid after this call.
    NoteLoadedAfeGains(&kColourAfeGains);
    for (int c = 0; c < kChannels; ++c) {
        *members.offset[c] = static_cast<unsigned short>(store.GetInt(*kColourOffsets[c]));
        *members.gain[c] = static_cast<unsigned short>(store.GetInt(*kColourAfeGains.setting[c]));
        // Counting up from the red register relies on red, green and blue offsets being
        // neighbours. The gain registers are taken from the table instead.
        g_RegisterImage[CHIP_OFFSET_RED + c] = static_cast<unsigned char>(*members.offset[c]);
        g_RegisterImage[kColourAfeGains.reg[c]] = static_cast<unsigned char>(*members.gain[c]);
    }
    // The dark and gain sets differ in files, neutral value, switch and banks, and LoadRows treats
    // them alike. The grey file is used only when the page is scanned in grey.
    const RowLoad dark = {SHADING_DARK, SHADING_GRAY_DARK, kNeutralDarkEntry, &kPixelOffsetSwitch, kDarkBanks};
    const RowLoad gain = {SHADING_GAIN, SHADING_GRAY_GAIN, kNeutralGainEntry, &kPixelGainSwitch, kGainBanks};
    LoadDarkAndGain(store, dark, gain, kChannels, BANK_ADDRESS_BY_IMAGE);
}

const OneChannelShadingForm kOneChannelShadingForm = {
    "FillCalibData", &kLineOffsetB, &kOneChannelAfeGains, SHADING_GRAY_DARK, SHADING_GRAY_GAIN,
    &kPixelOffsetSwitch, &kPixelGainSwitch};
// The fourth light has its own settings and files but uses the same blue gain register as the form
// above, so the form loaded last decides what the image holds.
const OneChannelShadingForm kFourthLightShadingForm = {
    "FillFCalibData", &kLineOffsetF, &kFourthLightAfeGains, SHADING_FOURTH_DARK, SHADING_FOURTH_GAIN_COPY,
    &kPixelOffsetFSwitch, &kPixelGainFSwitch};

void FillOneChannelCalibData(const OneChannelShadingForm& form, unsigned short* offset, unsigned short* gain)
{
    DebugTrace("%s", form.traceName);
    CCalibrationStore store;
    NoteLoadedAfeGains(form.gains);
    *offset = static_cast<unsigned short>(store.GetInt(*form.offsetSetting));
    *gain = static_cast<unsigned short>(store.GetInt(*form.gains->setting[0]));
    g_RegisterImage[CHIP_OFFSET_BLUE] = static_cast<unsigned char>(*offset);
    g_RegisterImage[form.gains->reg[0]] = static_cast<unsigned char>(*gain);
    static const unsigned char darkBank[1] = {CHIP_RAM_DARK_BLUE};
    static const unsigned char gainBank[1] = {CHIP_RAM_WHITE_BLUE};
    // With one channel LoadRows reads the first file directly and the scan mode plays no part, so
    // the second field just repeats it.
    const RowLoad dark = {form.darkFile, form.darkFile, kNeutralDarkEntry, form.darkSwitch, darkBank};
    const RowLoad gainRows = {form.gainFile, form.gainFile, kNeutralGainEntry, form.gainSwitch, gainBank};
    LoadDarkAndGain(store, dark, gainRows, 1, BANK_ADDRESS_BY_REGISTERS);
}

}  // namespace Calibration
