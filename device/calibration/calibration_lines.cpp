/*
 * Sets up the chip for calibration reads, fetches raw lines through the scanner port and reduces
 * them to one averaged line or an answer about what lies under the sensor. Settings travel through
 * the shared g_RegisterImage: a routine edits the image first, then LoadCalibrationRegisters
 * resets the chip and sends the image blocks, so an edit made later misses that load.
 * ReadCalibrationLine goes through load, read command and idle command once per call, and
 * FindFirstDarkLine repeats it for each line. SeekSheetArea loads once and keeps reading until
 * SheetAreaReached accepts a line. Within a line the samples lie plane after plane.
 */
#include "calibration_lines.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "../chip/chip_access.h"
#include "../chip/chip_register.h"
#include "../chip/register_image.h"
#include "../models/calibration_store.h"
#include "../models/scanner_model.h"
#include "../models/sensor_profile.h"
#include "../transport/debug_log.h"
#include "../transport/scanner_port.h"

namespace Calibration {

// The values follow the field order of LineReaderVariant. This one reads three planes, takes clock
// base x 3 for the motor period, leaves the LED windows alone and waits 20 ms after the read
// command.
const LineReaderVariant kSheetColourReader = {3, 0, MOTOR_CLOCK_CLOCK_BASE, 3, LED_WINDOWS_NONE, 0, 0, 20};
const LineReaderVariant kSheetOneLightReader = {1, 0, MOTOR_CLOCK_CLOCK_BASE, 1, LED_WINDOWS_ONE_LIGHT, 0, 0, 0};
const LineReaderVariant kWhiteColourReader = {3, 0, MOTOR_CLOCK_DPI, 3, LED_WINDOWS_NONE, 0, 0, 20};
const LineReaderVariant kWhiteOneLightReader = {1, 0, MOTOR_CLOCK_DPI, 1, LED_WINDOWS_ONE_LIGHT, 0, 0, 0};
const LineReaderVariant kFourColourReader = {3, 0, MOTOR_CLOCK_DPI, 3, LED_WINDOWS_NONE, 1, 0, 20};
const LineReaderVariant kFourOneLightReader = {1, 0, MOTOR_CLOCK_DPI, 1, LED_WINDOWS_ONE_LIGHT, 1, 0, 20};
const LineReaderVariant kFourthLightReader = {1, 1, MOTOR_CLOCK_NONE, 0, LED_WINDOWS_FOURTH, 1, 1000, 200};
const LineReaderVariant kOneChannelReader = {1, 1, MOTOR_CLOCK_NONE, 0, LED_WINDOWS_GREEN, 0, 1000, 200};
// At most 50 reads of 51 lines each, so the seek gives up after 2550 lines.
const SheetSeekForm kColourSheetSeek = {&kSheetColourReader, 50, 50, 0};
namespace {
// The one-channel seek reads one-light lines with the windows the register set-up left.
const LineReaderVariant kOneChannelSeekReader = {1, 0, MOTOR_CLOCK_DPI, 3, LED_WINDOWS_NONE, 0, 0, 20};
}  // namespace
const SheetSeekForm kOneChannelSheetSeek = {&kOneChannelSeekReader, 100, 30, 1};

namespace {

const unsigned char kClockSetupBefore = 0x18;  // register 0x18 before the reset command
const unsigned char kClockSetupAfter = 6;      // register 0x19 after it
const unsigned long kClockSettleMs = 2;
const unsigned char kSearchFirstLine = 2;  // register 0x4E while the first line is sought
const int kFirstLineReads = 100;
const unsigned kFirstLineFrom = 1000;
const unsigned kFirstLineSamples = 200;
const unsigned kFirstLineDark = 100;
// Both limits apply to a sum over 800 bytes: 40000 is an average sample of 50, 120000 one of 150.
// A line in between, say 100 throughout with a sum of 80000, is neither black nor white.
const long kBlackSum = 40000;
const long kWhiteSum = 120000;
const unsigned long kSeekSettleMs = 20;

int Command(unsigned char command) { return pScannerPort->WriteRegister(CHIP_COMMAND, command); }

// Needs the sensor profile and the scanner model. The callers make sure of both beforehand, since
// a LineBytes other than 0 already proves that there is a profile.
void ProgramMotorPeriod(const LineReaderVariant& reader)
{
    if (reader.clock == MOTOR_CLOCK_NONE)
        return;
    CSensorProfile& profile = *pSensorProfile;
    unsigned base = static_cast<unsigned>(reader.clock == MOTOR_CLOCK_CLOCK_BASE ? profile.GetClockBase()
                                                                                  : profile.GetDpi());
    long value = MotorPeriodValue(base, CCalibrationStore().GetInt(kAutoClkEnd), reader.clockFactor,
                                  pScannerModel->GetMotorDpi());
    // On -1 the image word is left untouched, and the load sends the period that was there before.
    if (value >= 0)
        SetImageWord(CHIP_MOTOR_PERIOD, static_cast<unsigned>(value));
}

void ProgramLedWindows(const LineReaderVariant& reader)
{
    CSensorProfile& profile = *pSensorProfile;
    if (reader.windows == LED_WINDOWS_ONE_LIGHT) {
        SetImageWord(CHIP_RED_ON, static_cast<unsigned>(profile.GetGrayStartR()));
        SetImageWord(CHIP_RED_OFF, static_cast<unsigned>(profile.GetGrayEndR()));
        SetImageWord(CHIP_BLUE_ON, static_cast<unsigned>(profile.GetGrayStartB()));
        SetImageWord(CHIP_BLUE_OFF, static_cast<unsigned>(profile.GetGrayEndB()));
    }
    // The fourth light borrows the green registers, so its case must come before the general one,
    // which would fill them with the G window.
    if (reader.windows == LED_WINDOWS_FOURTH) {
        SetImageWord(CHIP_GREEN_ON, static_cast<unsigned>(profile.GetGrayStartF()));
        SetImageWord(CHIP_GREEN_OFF, static_cast<unsigned>(profile.GetGrayEndF()));
    } else if (reader.windows != LED_WINDOWS_NONE) {
        SetImageWord(CHIP_GREEN_ON, static_cast<unsigned>(profile.GetGrayStartG()));
        SetImageWord(CHIP_GREEN_OFF, static_cast<unsigned>(profile.GetGrayEndG()));
    }
}

unsigned char LitLight(const LineReaderVariant& reader)
{
    return reader.planes == 3 ? CHIP_LIGHT_THREE : CHIP_LIGHT_ONE;
}

// Sum over buffer[j x lineBytes + i] of the first `lines`, per byte position, into the first line.
void AverageLines(unsigned char* buffer, unsigned long lineBytes, unsigned lines)
{
    // Each column is summed completely before its result overwrites the first line, so working in
    // place loses no input. The division drops the fraction: 10 and 11 average to 10. lines must
    // not be 0, which both callers rule out before they read.
    for (unsigned long i = 0; i < lineBytes; ++i) {
        unsigned long sum = 0;
        for (unsigned j = 0; j < lines; ++j)
            sum += buffer[j * lineBytes + i];
        buffer[i] = static_cast<unsigned char>(sum / lines);
    }
}

void TraceSamples(const unsigned char* line, unsigned long lineBytes, unsigned pixels, int planes)
{
    if (!pDebugLog)
        return;
    char text[kTraceSize] = "";
    size_t used = 0;
    // Ten samples from each plane, at 1000, 1010 up to 1090. An entry such as "255," takes four
    // characters and the terminator a fifth, hence the room for 5; three planes need at most 120
    // characters.
    for (int c = 0; c < planes; ++c)
        for (unsigned x = 1000; x < 1100 && used + 5 < sizeof text; x += 10) {
            unsigned long at = static_cast<unsigned long>(c) * pixels + x;
            if (at < lineBytes)
                used += std::snprintf(text + used, sizeof text - used, "%u,", line[at]);
        }
    DebugTrace("%s", text);
}

long SumBytes(const unsigned char* line, unsigned long lineBytes, unsigned long from, unsigned long to)
{
    long sum = 0;
    // The end is inclusive and the sum is also cut at the end of the line; a from beyond to gives
    // 0.
    for (unsigned long i = from; i <= to && i < lineBytes; ++i)
        sum += line[i];
    return sum;
}

}  // namespace

unsigned long LineBytes(const LineReaderVariant& reader)
{
    if (!pSensorProfile || pSensorProfile->GetPixelsPerLine() <= 0)
        return 0;
    return static_cast<unsigned long>(pSensorProfile->GetPixelsPerLine()) * reader.planes;
}

int LoadCalibrationRegisters()
{
    if (!pScannerPort)
        return 0;
    // The order matters: register 0x18 is written and given 2 ms before the reset, register 0x19
    // follows the reset, and the image blocks come last so that the reset cannot wipe them. Since
    // &= does not short-circuit, the remaining transfers still go out after a failed one, and the
    // failure shows in the result.
    int ok = pScannerPort->WriteRegister(CHIP_RESET_SETUP_B, kClockSetupBefore);
    ChipWait(kClockSettleMs);
    ok &= Command(CHIP_CMD_RESET);
    g_RegisterImage[CHIP_COMMAND] = CHIP_CMD_RESET;
    ok &= pScannerPort->WriteRegister(CHIP_RESET_SETUP_C, kClockSetupAfter);
    ok &= SendSetupBlock();
    ok &= SendRamAddressBlock(0);
    ok &= SendTailBlock();
    return ok ? 1 : 0;
}

long MotorPeriodValue(unsigned base, int clockEnd, unsigned k, int motorDpi)
{
    // A negative period in the file is as good as none.
    if (clockEnd <= 0 || motorDpi <= 0)
        return -1;
    // All factors are multiplied before the one division, in 64 bits, so neither overflow nor
    // early rounding spoils the value. Base 600, clock end 99, k 3 and 1200 motor dpi give 180000
    // / 4800, which is 37 after truncation.
    unsigned long long value = static_cast<unsigned long long>(base) * (static_cast<unsigned long long>(clockEnd) + 1) *
                               k / (static_cast<unsigned long long>(motorDpi) * 4);
    return value > 0xFFFF ? 0xFFFF : static_cast<long>(value);
}

int ReadCalibrationLine(const LineReaderVariant& reader, unsigned char* destination, int lit, unsigned short count)
{
    const unsigned long lineBytes = LineBytes(reader);
    if (!pScannerPort || !pScannerModel || count == 0 || lineBytes == 0)
        return 0;
    // One line more than is averaged: a count of 4 fetches five lines and the fifth is dropped.
    // The buffer must hold them all.
    const unsigned long total = lineBytes * (count + 1ul);
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[total]);
    if (!buffer)
        return 0;

    // Light, line mode, motor period and LED windows all have to be in the image before the load
    // below sends it.
    g_RegisterImage[CHIP_LIGHT] = lit ? LitLight(reader) : static_cast<unsigned char>(CHIP_LIGHT_OFF);
    if (reader.setsOneLightLineMode)
        g_RegisterImage[CHIP_LINE_MODE] = CHIP_LINE_ONE_LIGHT;
    ProgramMotorPeriod(reader);
    ProgramLedWindows(reader);
    int ok = LoadCalibrationRegisters();
    if (reader.stopsMotor) {
        g_RegisterImage[CHIP_RED_ON + 1] = 0;  // 0x2D
        ok &= pScannerPort->WriteRegister(CHIP_MOTOR, CHIP_MOTOR_OFF);
    }
    ok &= Command(CHIP_CMD_IDLE);
    // Any lit other than 0 switches the light on, but only the value 1 brings the extra wait.
    if (reader.litWaitMs && lit == 1)
        ChipWait(reader.litWaitMs);
    ok &= Command(CHIP_CMD_IDLE);
    ok &= Command(CHIP_CMD_READ);
    if (reader.settleMs)
        ChipWait(reader.settleMs);
    ok &= pScannerPort->ReadBlock(CHIP_IMAGE_DATA, buffer.get(), total, 0);
    ok &= Command(CHIP_CMD_IDLE);

    TraceSamples(buffer.get(), lineBytes, static_cast<unsigned>(lineBytes / reader.planes), reader.planes);
    AverageLines(buffer.get(), lineBytes, count);
    // The copy is made even after a failed transfer, so destination means nothing when the result
    // is 0. The early returns above leave it untouched.
    std::memcpy(destination, buffer.get(), lineBytes);
    return ok ? 1 : 0;
}

// Only the first plane is looked at, as both windows lie below pixels. With 2500 pixels the second
// window runs from 1500 to 2299.
int SheetAreaReached(const unsigned char* line, unsigned long lineBytes, unsigned pixels, int area)
{
    long s1 = SumBytes(line, lineBytes, 200, 999);
    // The start is taken as a 16-bit number: below 1000 pixels it lies past the end.
    unsigned long from = static_cast<unsigned short>(pixels - 1000);
    // When this sum is 0 for want of pixels, the black test rests on the first window alone and
    // the white test cannot succeed.
    long s2 = pixels >= 201 ? SumBytes(line, lineBytes, from, pixels - 201) : 0;
    if (area == SHEET_AREA_BLACK)
        return s1 < kBlackSum && s2 < kBlackSum;
    return s1 > kWhiteSum && s2 > kWhiteSum;
}

int SeekSheetArea(const SheetSeekForm& form, int area)
{
    const LineReaderVariant& reader = *form.reader;
    const unsigned long lineBytes = LineBytes(reader);
    if (!pScannerPort || !pScannerModel || lineBytes == 0 || form.linesPerRead == 0)
        return 0;
    const unsigned long total = lineBytes * (form.linesPerRead + 1ul);
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[total]);
    if (!buffer)
        return 0;

    // The seek takes only the planes, the clock and its factor from the reader. Its LED windows,
    // waits and line mode flag are not used here, so the windows must already be in the image.
    g_RegisterImage[CHIP_LIGHT] = LitLight(reader);
    ProgramMotorPeriod(reader);
    int ok = LoadCalibrationRegisters();
    ok &= Command(CHIP_CMD_IDLE);
    if (form.setsLineModeBeforeRead) {
        g_RegisterImage[CHIP_LINE_MODE] = CHIP_LINE_ONE_LIGHT;
        ok &= pScannerPort->WriteRegister(CHIP_LINE_MODE, CHIP_LINE_ONE_LIGHT);
    }
    ok &= Command(CHIP_CMD_IDLE);
    ok &= Command(CHIP_CMD_READ);
    ChipWait(kSeekSettleMs);
    const unsigned pixels = static_cast<unsigned>(lineBytes / reader.planes);
    // Ends on a failed transfer, on the wanted area or at the read limit. The last two both return
    // 1, so the caller cannot tell them apart by the result.
    for (int read = 0; ok && read < form.maxReads; ++read) {
        // The chip keeps reading and the sheet keeps moving between reads.
        ok &= pScannerPort->ReadBlock(CHIP_IMAGE_DATA, buffer.get(), total, 0);
        AverageLines(buffer.get(), lineBytes, form.linesPerRead);
        if (ok && SheetAreaReached(buffer.get(), lineBytes, pixels, area))
            break;
    }
    // Sent however the loop ended, since the read command is still in force until then.
    ok &= Command(CHIP_CMD_IDLE);
    return ok ? 1 : 0;
}

int FindFirstDarkLine(const LineReaderVariant& reader, int* reads)
{
    *reads = 0;
    const unsigned long lineBytes = LineBytes(reader);
    // At least one byte is requested so that a line length of 0 reaches the length check below.
    std::unique_ptr<unsigned char[]> line(new (std::nothrow) unsigned char[lineBytes ? lineBytes : 1]);
    if (!line || lineBytes < kFirstLineFrom + kFirstLineSamples)
        return 0;
    for (int n = 0; n < kFirstLineReads; ++n) {
        // Set anew before each read, because the load inside ReadCalibrationLine carries it to the
        // chip.
        g_RegisterImage[CHIP_FIRST_LINE_SEARCH] = kSearchFirstLine;
        // A failed read returns with reads still 0, whereas a search without a dark line returns
        // with 100.
        if (!ReadCalibrationLine(reader, line.get(), 1, 1))
            return 0;
        unsigned long sum = 0;
        for (unsigned i = 0; i < kFirstLineSamples; ++i)
            sum += line[kFirstLineFrom + i];
        // The average is truncated first: a sum of 19999 gives 99 and counts as dark, 20000 gives
        // 100 and does not.
        if (sum / kFirstLineSamples < kFirstLineDark) {
            Trace(nullptr, "Fisrt Line at %d line!", n);
            *reads = n;
            return 1;
        }
    }
    *reads = kFirstLineReads;
    Trace(nullptr, "Fisrt Line at %d line!", kFirstLineReads);
    return 0;
}

// A buffer passed in must have room for kTraceSize bytes; with null the text goes through a local
// one. Longer text is cut off.
void Trace(char* buffer, const char* format, ...)
{
    char local[kTraceSize];
    char* text = buffer ? buffer : local;
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, kTraceSize, format, args);
    va_end(args);
    // The finished text is passed as an argument and not as the format, so a percent sign in it is
    // printed as it stands.
    DebugTrace("%s", text);
}

void ShowFileError() { MessageBoxA(nullptr, "File Error", "Error", MB_OK); }

}  // namespace Calibration
