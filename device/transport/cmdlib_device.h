// The command library's way to the command-driven scanner: its interface
// types, the device list, opening and closing, the executor that carries one
// command block to the device and its reply back, and the device read.
#pragma once

#include <windows.h>

#include <setupapi.h>

enum InterfaceType {
    CMDLIB_EPP = 0,        // parallel port, EPP mode
    CMDLIB_ECP = 1,        // parallel port, ECP mode
    CMDLIB_STANDARD = 3,   // parallel port, standard mode
    CMDLIB_USB = 4,        // the scanner's own USB driver: data pipe, request and reply I/O controls
    CMDLIB_USB_IOCTL = 9,  // a USB driver with one I/O control per command
};

// Pass-through types: the type is itself the I/O control code.
const int kCmdLibPassThroughFirst = 0x220000;
const int kCmdLibPassThroughLast = 0x22000C;

const int kNoDevice = -1;
const int kCmdLibMembers = 128;
const int kCmdLibPathSize = 256;

// The device interface class of the scanner's USB driver.
extern const GUID kCmdLibInterfaceClass;

// Slot m: the device path of interface member m, empty when it could not be opened.
extern char g_DevicePaths[kCmdLibMembers][kCmdLibPathSize];
extern int g_DeviceCount;

// I/O controls of the USB driver.
const DWORD kIoctlRequest = 0x228040;
const DWORD kIoctlReply = 0x228044;
const unsigned kRequestSize = 64;

// Lists the class's present devices into the path table; members (room for
// kCmdLibMembers) receives the member index of each device found. Returns
// the count.
int EnumerateDevices(int type, int* members);
// Opens the interface's device path and copies it to path (a slot). -1 when
// its detail cannot be read or opened, or the path does not fit a slot.
int OpenDeviceInterface(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data, char* path);
int OpenDevicePath(const char* pipe, int member, int overlapped, int pathOnly);
int OpenDataPipe(int member, int overlapped);
// A handle (USB types), the port base (parallel types) or -1.
int OpenDevice(int type, int portBase, int member, int overlapped);
int CloseDevice(int handle, int type);

// Carries the block (its first byte the command) to the device. 1 or 0.
int ExecuteDeviceCommand(int handle, int type, const unsigned char* block, unsigned short length,
                         unsigned char* reply, unsigned short replyLength, unsigned short* returned);
// Reads count bytes of scan data; lineLength only paces the parallel reads.
int ReadDevice(int type, unsigned short lineLength, int handle, unsigned char* buffer, unsigned long count,
               unsigned long* read);

const unsigned long kFileReadLimit = 16384;
// Reads up to kFileReadLimit bytes of the file; 1 when at least one arrived.
int ReadFileFromAnyWhere(const char* path, unsigned char* buffer, unsigned long* size);

inline HANDLE HandleOf(int handle) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(handle)); }
