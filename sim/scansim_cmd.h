// The simulator's command-driven scanner: the device interfaces of its USB
// driver, the data pipe with the request and reply I/O controls, the
// firmware it must be given before it obeys, and the lines it streams after
// a start. SimReset leaves it absent. Every function is plain __cdecl C.
//
// Its sensor has SIM_CMD_ELEMENTS elements at 600 dpi, each with its own
// dark level and white span; element e reads the sheet SIM_CMD_ELEMENTS - 1
// - e pixels from its left edge (the model is mirrored). A start pulls the
// sheet up to the line; it then moves one line per 600-dpi source line read.
#pragma once

#include <windows.h>

#include <setupapi.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { SIM_CMD_ELEMENTS = 1400, SIM_CMD_MAX_MEMBERS = 8 };

enum SimCmdMemberKind {
    SIM_CMD_MEMBER_NONE = 0,     // a hole: enumeration of it fails with another error than 259
    SIM_CMD_MEMBER_DEVICE,       // a scanner
    SIM_CMD_MEMBER_OPEN_FAILS,   // listed, but its interface path cannot be opened
    SIM_CMD_MEMBER_LONG_PATH,    // a scanner whose path is longer than 300 characters
};
// Members 0 .. count - 1; enumeration past the last gives error 259.
void SimCmdSetMembers(const int* kinds, int count);
// The device path of a member (what the detail reports).
int SimCmdGetPath(int member, char* path, int size);
// The next k opens of any data pipe fail.
void SimCmdFailPipeOpens(int k);
// The ready poll answers busy this many times after every start.
void SimCmdSetBusyPolls(int polls);
// The firmware the devices expect (without it: SimCmdDefaultFirmware's).
void SimCmdSetFirmware(const unsigned char* image, int length);
// A synthetic firmware image of the given length; returns the length written.
int SimCmdDefaultFirmware(unsigned char* image, int length);
// The Windows version the seam reports (6.1 at reset, what Wine reports in
// the build's prefix).
void SimCmdSetWindowsVersion(int major, int minor);

enum SimCmdFault {
    SIM_CMD_FAULT_REQUEST_FAILS = 1,  // the k-th request I/O control fails
    SIM_CMD_FAULT_REPLY_FAILS,        // the k-th reply I/O control fails
    SIM_CMD_FAULT_REPLY_EMPTY,        // the k-th reply returns no bytes
    SIM_CMD_FAULT_STATUS_1,           // the k-th reply carries status 1
    SIM_CMD_FAULT_READ_SHORT,         // the k-th pipe read delivers half
    SIM_CMD_FAULT_READ_FAILS,         // the k-th pipe read fails
    SIM_CMD_FAULT_UNPLUG_AFTER_READ,  // every device is unplugged after the k-th read
    SIM_CMD_FAULT_KINDS
};
void SimCmdInjectFault(int fault, int k);

// The window block as the device decoded it.
typedef struct SimCmdWindow {
    int valid;
    unsigned top;            // bytes 2-3
    unsigned linesSpanned;   // bytes 4-5
    unsigned left;           // bytes 6-7
    unsigned pixelsSpanned;  // bytes 8-9
    unsigned modeWord;
    int colourMode;
    int bitsPerSample;  // from the mode word's depth bits
    int wide;           // mode word bit 7 with 10 or more bits
    unsigned resolution;
    unsigned packetsPerLine;  // bytes 14-15
    unsigned bytesPerLine;
    unsigned outputLines;  // bytes 18-19 over the channels
    unsigned outputPixels; // bytes per line over the wire size of a sample
    int lampOff;
    unsigned flags20;
    unsigned param29;
    unsigned param30;
} SimCmdWindow;

typedef struct SimCmdState {
    int firmwareLoaded[SIM_CMD_MAX_MEMBERS];
    int downloads[SIM_CMD_MAX_MEMBERS];  // firmware transfers received
    int openPipes;
    int openInterfaces;
    int scanning;
    int starts;
    int endScans;
    int restartsUnread;  // starts while an earlier page was not read to its end
    int busyAnswers;
    long bytesStreamed;
    long bytesLeft;
    unsigned char afe[6];
    unsigned short exposure[6];
    SimCmdWindow window;
} SimCmdState;
void SimCmdGetState(SimCmdState* state);

// The raw 8-bit level of an element lit on a sheet of the given
// reflectance; a negative reflectance gives its dark level (lamp off).
int SimCmdElementLevel(int element, double reflectance);

// Instead of sheet lines, the next start streams exactly these bytes.
void SimCmdSetStream(const unsigned char* bytes, int length);

// Encoders of the scanner's sample formats. The differential code: each
// line's first sample in a whole byte, then per sample k ones, a zero and k
// bits (least significant first), lines padded to 16 bits; samples are
// depth-bit values. Returns the bytes written, or -1 when out is too small.
int SimEncodeDpcm(const unsigned char* samples, int pixels, int lines, int depth, unsigned char* out, int size);
// Packed little-endian samples of `bits` bits, each line padded to whole
// stored samples (1 byte for 8 bits, 2 above).
int SimEncodePacked(const unsigned short* samples, int pixels, int lines, int bits, unsigned char* out, int size);

// The same scanner on a parallel port at 0x378, reached through the port
// driver "\\.\GpdDec" (Windows 5) or port instructions (Windows 4.10).
enum { SIM_PARALLEL_BASE = 0x378 };
typedef struct SimParallelState {
    int commandCount;  // commands whose handshake completed
    unsigned char commands[32];
    int windowLength;  // bytes received after the last window command
    unsigned char window[19];
    unsigned char address;  // the address register
    int downloads;          // downloads closed by the exit sequence
    int firmwareLoaded;     // the last one matched the expected image
    int imageLength;
} SimParallelState;
void SimParallelGetState(SimParallelState* state);
// A silent scanner never acknowledges a command.
void SimParallelSetSilent(int silent);
void SimParallelSetAddress(unsigned char address);

// What the simulator's device seam forwards.
HDEVINFO SimSeamSetupDiGetClassDevs(const GUID* classGuid, DWORD flags);
BOOL SimSeamSetupDiEnumDeviceInterfaces(HDEVINFO set, const GUID* classGuid, DWORD member,
                                        SP_DEVICE_INTERFACE_DATA* data);
BOOL SimSeamSetupDiGetDeviceInterfaceDetail(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                            SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail, DWORD size, DWORD* required);
BOOL SimSeamSetupDiDestroyDeviceInfoList(HDEVINFO set);
BOOL SimSeamGetVersionEx(OSVERSIONINFOA* info);
unsigned short SimSeamPortIn(unsigned short port, int word);
void SimSeamPortOut(unsigned short port, unsigned short value, int word);

// The input bytes of a logged call (an I/O control's input buffer).
int SimGetCallInput(int index, unsigned char* buffer, int size);

#ifdef __cplusplus
}
#endif
