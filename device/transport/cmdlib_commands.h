// The command-driven scanner's commands: one process-wide 64-byte command
// block and reply, the success rule, the failure boxes, the ready poll and
// the firmware download. Every command function takes the owner window, the
// message mode (1 or 2: a failure shows its box), the device handle and the
// interface type first, and returns 1 or 0.
#pragma once

#include <windows.h>

const unsigned kCommandBlockSize = 64;
extern unsigned char g_CommandBlock[kCommandBlockSize];
extern unsigned char g_Reply[kCommandBlockSize];
extern unsigned short g_WideFlag;

const unsigned char kCmdSetScanWindow = 0x20;
const unsigned char kCmdSetAfeGain = 0x22;
const unsigned char kCmdEndScan = 0x42;
const unsigned char kCmdStartScan = 0x43;
const unsigned char kCmdSetExposure = 0x76;
const unsigned char kCmdReadyPoll = 0x35;
const unsigned char kCmdRunFirmware = 0x69;

const char kCommandFailureCaption[] = "HBX.LIB";

// The window's 26 parameters, numbered 5 to 30 after the four common ones.
struct ScanWindowParams {
    unsigned short p[31];  // p[5] .. p[30]; p[0] to p[4] are unused
};

int ProcessCommandSetScanWindowN(HWND owner, int mode, int handle, int type, const ScanWindowParams& window);
int SetScanWindow(HWND owner, int mode, int handle, int type, const ScanWindowParams& window);
int ProcessCommandSetAFEGain(HWND owner, int mode, int handle, int type, const unsigned char gains[6]);
int ProcessCommandSetStartScan(HWND owner, int mode, int handle, int type);
int ProcessCommandSetEndScan(HWND owner, int mode, int handle, int type);
int ProcessCommandSetExposureTime(HWND owner, int mode, int handle, int type, const unsigned short times[6]);
int ProcessCommandSendUserCommand(HWND owner, int mode, int handle, int type, unsigned char code,
                                  const unsigned char* payload, unsigned short payloadLength, unsigned char* reply,
                                  unsigned short replyLength);

// Bounded: after kReadyPollLimit busy answers it gives up with 0.
const int kReadyPollLimit = 2000;
int WaitDeviceReady(HWND owner, int mode, int handle, int type, int unused);

// The wire size of one sample of the window's bits per sample, and the mode
// word bits that announce it.
int WireBitsPerSample(int bitsPerSample, unsigned short wideFlag);
unsigned short ModeWordDepthBits(int bitsPerSample, unsigned short wideFlag);

// source mode 3: source is an in-memory image (selector, length, bytes);
// otherwise a file path, and the source mode is the selector.
const int kFirmwareFromMemory = 3;
// The transfer carries a 14-bit length: the largest image that fits once
// rounded to 64 bytes.
const unsigned kFirmwareLimit = 16320;
const DWORD kIoctlFirmware = 0x228024;
const DWORD kIoctlFirmwareSelector1 = 0x22802C;
const DWORD kIoctlFirmwareSelector2 = 0x228034;
int ProcessDownloadFirmware(HWND owner, int mode, int handle, int type, const void* source, int sourceMode);
int RQDownloadFirmware(int handle, int type, const unsigned char* data, unsigned short value,
                       unsigned long* returned);
