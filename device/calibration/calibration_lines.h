// The read machinery every calibration step shares: the register load
// sequence, the line readers (one routine, driven by a descriptor of each
// engine's variant), the sheet seek and the first-line search. Every routine
// returns 1 when the chip took every transfer, 0 on a port failure or a
// buffer that cannot be had; a line is then not to be measured.
#pragma once

namespace Calibration {

enum MotorClock {
    MOTOR_CLOCK_NONE,        // the motor period stays as the register set-up left it
    MOTOR_CLOCK_CLOCK_BASE,  // CSensorProfile::GetClockBase
    MOTOR_CLOCK_DPI,         // CSensorProfile::GetDpi
};

enum LedWindows {
    LED_WINDOWS_NONE,        // the colour windows already in the image
    LED_WINDOWS_ONE_LIGHT,   // the R, G and B one-light windows
    LED_WINDOWS_GREEN,       // the G one-light window alone
    LED_WINDOWS_FOURTH,      // the fourth light's one-light window, in the G registers
};

struct LineReaderVariant {
    int planes;                // 3: colour line (0x29 = 2 when lit); 1: one-light line (3)
    int setsOneLightLineMode;  // 0x26 := 0x14 by the reader itself
    MotorClock clock;
    unsigned clockFactor;      // k of the motor period
    LedWindows windows;
    int stopsMotor;            // 0x2D := 0 and the motor off after the load
    unsigned long litWaitMs;   // between the two idle commands of a lit read
    unsigned long settleMs;    // after the read command
};

// The colour sheet engines' GetOneLine and GetOneGrayLine.
extern const LineReaderVariant kSheetColourReader;
extern const LineReaderVariant kSheetOneLightReader;
// CColorCalibrator's: the motor clock from the sensor's dpi.
extern const LineReaderVariant kWhiteColourReader;
extern const LineReaderVariant kWhiteOneLightReader;
// CFourChannelCalibrator's colour readers, which also stop the motor, and
// its fourth-light reader GetOneFLine.
extern const LineReaderVariant kFourColourReader;
extern const LineReaderVariant kFourOneLightReader;
extern const LineReaderVariant kFourthLightReader;
// The one-channel engines' GetOneGrayLine: the green light alone, one light per line.
extern const LineReaderVariant kOneChannelReader;

// Bytes of one line of the variant at the selected set's P; 0 without a profile.
unsigned long LineBytes(const LineReaderVariant& reader);

// Clock registers, reset, then the image blocks 0x08-0x5E, 0x03-0x05 and
// 0x5C-0x7F (the RAM address and the tail cleared).
int LoadCalibrationRegisters();

// base x ("Auto Clk End" + 1) x k / (motor dpi x 4), at most 0xFFFF; -1 when
// the registers are to keep their value (no stored period, no motor dpi).
long MotorPeriodValue(unsigned base, int clockEnd, unsigned k, int motorDpi);

// Reads count + 1 lines (lit: with the lights) and writes the average of
// the first count into destination (LineBytes bytes).
int ReadCalibrationLine(const LineReaderVariant& reader, unsigned char* destination, int lit, unsigned short count);

enum SheetArea { SHEET_AREA_BLACK = 0, SHEET_AREA_WHITE = 1 };

struct SheetSeekForm {
    const LineReaderVariant* reader;  // light, motor clock and line layout
    unsigned short linesPerRead;      // averaged; one more is read
    int maxReads;
    int setsLineModeBeforeRead;       // 0x26 := 0x14 between the idle commands
};
extern const SheetSeekForm kColourSheetSeek;
// CGraySheetCalibrator's: 100 one-light lines a read, at most 30 reads.
extern const SheetSeekForm kOneChannelSheetSeek;

// Both end windows of an averaged line past the area's threshold: the sums
// of bytes 200..999 and (P - 1000)..(P - 201) below 40000 (black) or above
// 120000 (white). A start past its end (P below 1000) sums to 0.
int SheetAreaReached(const unsigned char* line, unsigned long lineBytes, unsigned pixels, int area);

// Moves the sheet with the motor running until the area lies under the
// sensor or the read limit passes (both succeed). The caller has set the
// AFE registers.
int SeekSheetArea(const SheetSeekForm& form, int area);

// Reads single lit lines (0x4E := 2) until the red samples 1000..1199
// average below 100, at most 100 times. 1 when such a line came; reads: the
// lines before it (100 when none did).
int FindFirstDarkLine(const LineReaderVariant& reader, int* reads);

// Formats a bounded trace text into the engine's buffer and passes it to the debug log.
const unsigned kTraceSize = 200;
void Trace(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));

// "File Error" / "Error", the box every failed store access shows.
void ShowFileError();

}  // namespace Calibration
