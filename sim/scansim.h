// The scanner simulator, scansim.dll: a model of the scanner chip, its
// sensor and the paper path, behind the still-image driver's device files.
// Its state, clock and transcript live in this DLL, so they outlast the
// device library that drives it. Every function is plain __cdecl C.
//
// Units: distances in inches, virtual time in milliseconds. The clock runs
// only when the device library sleeps (or a test advances it) and while
// lines are read; motor and paper move with it. A reading chip makes its
// lines as the host reads them, so a pause between reads moves nothing.
//
// Chip rules beyond the register map: a 6 MHz pixel clock; a light period
// of (0x20/0x21) + 1 clocks; the motor periods (0x46/0x47) and move speeds
// (0x48/0x49) in units of 4 clocks per motor step; 0x45 bit 4 drives the
// motor while reading and bit 5 reverses every motion; the step count
// 0x4A/0x4B counts motor steps for moves and sensor lines for the top skip.
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---------------------------------------------------------------- model

enum SimLight {
    SIM_LIGHT_RED = 1,
    SIM_LIGHT_GREEN = 2,
    SIM_LIGHT_BLUE = 4,
    SIM_LIGHT_FOURTH = 8,  // in one-light lines it takes the green window when red and blue are dark
};

// One geometry of the sensor, chosen by the value of chip register 0x0B.
typedef struct SimSensorSet {
    int sensorMode;  // register 0x0B value that selects it
    int dpi;
    int startPixel;  // pixel clock of the first sensor element
    int pixels;      // sensor elements from there
} SimSensorSet;

typedef struct SimModel {
    unsigned short vendorId;
    unsigned short productId;
    SimSensorSet sets[2];
    int setCount;
    int mirror;              // 1: the image is read from the sheet's right edge
    int motorDpi;            // motor steps per inch of paper
    unsigned lights;         // SimLight bits
    double sensor1Distance;  // paper sensors, inches before the sensor line
    double sensor2Distance;
    unsigned seed;           // sensor element flaws
    double sheetLeft;        // the sheet's left edge, inches right of the line's first pixel
    // 1: a sheet is laid under the sensor line when inserted (a film holder
    // placed by hand) instead of resting between the paper sensors.
    int sheetAtLine;
    // The calibration sheet that comes with the model (SIM_SHEET_CALIBRATION):
    // 0 the zoned black and white sheet, 1 the plain white one.
    int plainCalibrationSheet;
} SimModel;

// The model the simulator starts as.
void SimDefaultModel(SimModel* model);
// The family's model CModel<number> as the catalogue describes it: its ids,
// sensor sets, mirror and motor; the lights its engine calibrates (green
// alone for the one-channel engines, a fourth light for the four-channel
// one); CModel05's sheet guide leaves pixels 0 to 79 on the backing; the
// four-channel models take their sheet under the line. 0 for a number
// outside 1..39.
//
// Each model comes with the calibration paper its engine expects. The sheet
// engines (colour sheet, second colour sheet, grey sheet) seek the black and
// the white areas of the zoned sheet, so they get it. The colour, grey and
// four-channel engines read their white lines wherever the feed left the
// paper and keep reading while it moves; on the zoned sheet those reads run
// into black, so they get the plain white sheet, long enough for all of them.
int SimCatalogueModel(int number, SimModel* model);

// Power-on state of the given model: registers scrambled, RAM with identity
// gamma, dark 0 and gain 0x4000, the model's device at usbscan0, an empty
// feeder, logs cleared, clock 0, faults and options back to their defaults.
void SimReset(const SimModel* model);

// ---------------------------------------------------------------- devices

// A device file "\\.\usbscanN" answering with these ids. Only devices with
// the model's ids speak the chip's protocol.
void SimSetDevice(int index, unsigned short vendorId, unsigned short productId);
void SimRemoveDevice(int index);
// Unplugs every device: open handles fail from now on.
void SimUnplug(void);
int SimOpenHandleCount(void);

// ---------------------------------------------------------------- paper

enum SimSheetKind {
    SIM_SHEET_CHART = 1,        // the test chart
    SIM_SHEET_CALIBRATION = 2,  // the model's calibration paper (plainCalibrationSheet)
    SIM_SHEET_BMP = 3,          // a BMP file (8, 24 or 32 bits, uncompressed)
    SIM_SHEET_UNIFORM = 4,      // one reflectance
    SIM_SHEET_CARD = 5,         // a business card with the chart's features, smaller
};

typedef struct SimSheetSpec {
    int kind;
    double width;  // 0: letter width (a card: 3.5; a BMP: its own)
    double length; // 0: letter length (a card: 2; a BMP: its own)
    double reflectance[3];  // uniform sheet: red, green, blue, 0..1
    const char* bmpPath;
    double bmpDpi;  // 0: the file's resolution, or 300 without one
    double jamAt;   // > 0: the sheet sticks once its leading edge is this far past the line
} SimSheetSpec;

// Puts a sheet into the feeder (covering sensor 1, short of sensor 2).
// 0 when a sheet is already in or the BMP cannot be read.
int SimInsertSheet(const SimSheetSpec* spec);
void SimRemoveSheet(void);
void SimSetBacking(double red, double green, double blue);

typedef struct SimSheetState {
    int present;
    double lead;  // leading edge past the sensor line; negative before it
    double width;
    double length;
    int sensor1;  // covered
    int sensor2;
    int jammed;
    int ejected;  // sheets that left at the exit since the reset
} SimSheetState;
void SimGetSheetState(SimSheetState* state);

// The current sheet's reflectance at x from its left edge, y from its
// leading edge; 0 (and the backing) off the sheet or without one.
int SimSheetReflectance(double x, double y, double rgb[3]);

// The zoned calibration sheet's zones along its length, from its leading
// edge: white [0, 2.0), black [2.0, 2.6), white [2.6, 3.2), black [3.2, 4.6),
// white [4.6, 6.0) inches and white to its end; 0.90 white, 0.05 black. The
// plain calibration sheet is 0.90 white all over, zone 0 from end to end,
// and 20 inches long unless asked otherwise. Both lie on a dark backing, so
// a read beside them shows.
enum { SIM_CALIBRATION_ZONES = 6 };
static inline int SimCalibrationZoneIsBlack(int zone) { return zone == 1 || zone == 3; }

// One entry per line delivered while either calibration sheet is in the feeder:
// the zone under the sensor line (-1 off the sheet) and whether a light was on.
typedef struct SimZoneEntry {
    double lead;
    int zone;
    int lit;
} SimZoneEntry;
int SimGetZoneLogCount(void);
int SimGetZoneLogEntry(int index, SimZoneEntry* entry);

// Buttons 1..3 as bits 0..2.
void SimSetButtons(int mask);

enum SimPaperEventKind {
    SIM_PAPER_INSERTED = 1,
    SIM_PAPER_REMOVED,
    SIM_PAPER_EJECTED,
    SIM_PAPER_JAMMED,
    SIM_PAPER_SENSOR1_ON,
    SIM_PAPER_SENSOR1_OFF,
    SIM_PAPER_SENSOR2_ON,
    SIM_PAPER_SENSOR2_OFF,
    SIM_PAPER_MOVED,  // a motor run, step move or read ended; distance is the motor's, signed
};

typedef struct SimPaperEvent {
    double time;
    int kind;
    double lead;      // the sheet's leading edge afterwards
    double distance;  // SIM_PAPER_MOVED
} SimPaperEvent;
int SimGetPaperEventCount(void);
int SimGetPaperEvent(int index, SimPaperEvent* event);

// ---------------------------------------------------------------- chip

// Register 0x01 bits.
enum SimStatusBit {
    SIM_STATUS_READING = 0x01,
    SIM_STATUS_MOVING = 0x02,
    SIM_STATUS_POWER_DOWN = 0x10,
    SIM_STATUS_FINAL = 0x20,
};

// The two trailer bytes after every sub-line, and the value of an output
// pixel that reaches past the sensor's elements.
enum { SIM_TRAILER_FIRST = 0xA5, SIM_TRAILER_SECOND = 0x5A, SIM_BEYOND_SENSOR = 0x3C };

unsigned char SimGetRegister(int reg);
// Copies chip RAM; returns the bytes copied.
int SimGetRam(unsigned long address, unsigned char* buffer, int length);
// Fills all RAM with seeded garbage, to catch a missing load.
void SimFillRamGarbage(unsigned seed);

typedef struct SimElement {
    double dark[3];          // raw dark level per channel
    double illumination[4];  // relative light per SimLight, in that bit order
} SimElement;
// The sensor element at an absolute pixel clock of the active set; 0 beyond the sensor.
int SimGetElement(int clock, SimElement* element);

typedef struct SimReadInfo {
    int reading;
    int subLines;         // 3 (red, green, blue) or 1
    int pixels;           // per sub-line
    int bytesPerSubLine;  // with the trailer
    int oneBit;
    double reduction;
    long linesScanned;
    long linesDelivered;
} SimReadInfo;
void SimGetReadInfo(SimReadInfo* info);

enum SimOption {
    SIM_OPT_STRICT = 1,     // record protocol errors (default 1)
    SIM_OPT_SNAP_TO_LINE,   // a read start with the motor on pulls a sheet up to the line (default 1)
    SIM_OPT_PATTERN,        // lines carry SimPatternValue instead of the sheet (default 0)
    SIM_OPT_NOISE,          // sensor noise, hundredths of a level; 0 is exact mode (default 0)
    // An empty feeder takes another sheet like the last one inserted when
    // the paper sensor is read with the motor still, as a user feeds the
    // next page (1 at load, with its chart; 0 after SimReset).
    SIM_OPT_REFILL,
};
void SimSetOption(int option, int value);

// Pattern mode: the 8-bit value of output pixel `pixel` in the sub-line of
// `channel` (0 red, 1 green, 2 blue; one-light lines are channel 2) of the
// `line`-th line delivered since the read started. In 1-bit lines a pixel
// is set when its value is 128 or more. Pixels past the sensor still read
// SIM_BEYOND_SENSOR.
static inline unsigned char SimPatternValue(long line, int pixel, int channel)
{
    return (unsigned char)(pixel * 5 + line * 11 + channel * 80);
}

// ---------------------------------------------------------------- logs

enum SimCallKind {
    SIM_CALL_OPEN = 1,  // data: the path
    SIM_CALL_IOCTL,     // size: the code; data: the reply
    SIM_CALL_WRITE,     // data: every byte
    SIM_CALL_READ,      // data: the first bytes delivered
    SIM_CALL_CLOSE,
    SIM_CALL_SLEEP,     // size: milliseconds
    SIM_CALL_TICK,
};

typedef struct SimCall {
    int kind;
    double time;
    int device;  // usbscan index of the handle, -1 for none
    unsigned handle;
    unsigned size;         // bytes asked, the I/O control code or the sleep
    unsigned transferred;  // bytes written, read or returned
    int result;            // the call's BOOL (an open: 1 when it gave a handle)
    unsigned error;        // last error after a failed call
    int dataLength;
} SimCall;
int SimGetCallCount(void);
int SimGetCall(int index, SimCall* call);
int SimGetCallData(int index, unsigned char* buffer, int size);

typedef struct SimCommand {
    double time;
    unsigned char value;
} SimCommand;
int SimGetCommandCount(void);
int SimGetCommand(int index, SimCommand* command);

// Protocol errors: what the device library must never send. Warnings: what
// a scan should not ask of the chip (pixels past the sensor, unknown commands).
int SimGetProtocolErrorCount(void);
int SimGetProtocolError(int index, char* text, int size);
int SimGetWarningCount(void);
int SimGetWarning(int index, char* text, int size);

// Clears the transcript, the command, paper and zone logs, errors and warnings.
void SimClearLogs(void);

double SimGetTime(void);
void SimAdvanceTime(double ms);

// ---------------------------------------------------------------- accounting

// What the simulator costs its host, apart from the device library's own
// work: the host time spent inside the seam entry points (a high-resolution
// counter around each call, summed since the load or the last SimReset),
// and the virtual paper time of the last page, from the first motion of its
// sheet to the end of the last image read while it was in.
typedef struct SimAccounting {
    double seamMs;
    long seamCalls;
    double pageMs;  // 0 before any page delivered image data
} SimAccounting;
void SimGetAccounting(SimAccounting* accounting);

// ---------------------------------------------------------------- faults

enum SimFault {
    SIM_FAULT_WRITE_FAILS = 1,   // the k-th write fails, nothing reaches the chip
    SIM_FAULT_WRITE_SHORT,       // the k-th write takes only half its bytes
    SIM_FAULT_READ_SHORT,        // the k-th read delivers half
    SIM_FAULT_READ_FAILS,        // the k-th read fails
    SIM_FAULT_DESCRIPTOR_FAILS,  // the k-th descriptor request fails
    SIM_FAULT_DESCRIPTOR_SHORT,  // the k-th descriptor reply has only 4 bytes
    SIM_FAULT_UNPLUG_AFTER_READ, // the device is unplugged after the k-th read
};
// Arms a fault for the k-th call of its kind from now (k counted from 1).
void SimInjectFault(int fault, int k);
void SimClearFaults(void);

// ---------------------------------------------------------------- settings

// Applies a small INI file: [Sheet] Kind (chart, calibration, bmp, uniform,
// card, none), File, Width, Length, Dpi, Reflectance (r,g,b), JamAt; [Simulator]
// Noise, Pattern, Buttons. 0 when the file or its BMP cannot be read.
int SimLoadSettings(const char* path);

// ---------------------------------------------------------------- the seam

// What the simulator's device seam forwards; nothing else calls these.
HANDLE SimSeamCreateFile(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
BOOL SimSeamDeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                            DWORD* returned);
BOOL SimSeamReadFile(HANDLE file, void* buffer, DWORD size, DWORD* read);
BOOL SimSeamWriteFile(HANDLE file, const void* buffer, DWORD size, DWORD* written);
BOOL SimSeamCloseHandle(HANDLE handle);
DWORD SimSeamGetLastError(void);
void SimSeamSleep(DWORD ms);
DWORD SimSeamGetTickCount(void);

#ifdef __cplusplus
}
#endif
