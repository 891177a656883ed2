// Finding, loading and binding the device library, and the guarded calls
// through its function table.
#pragma once

#include <windows.h>

#include "../../shared/device_result.h"
#include "../../shared/io_functions.h"

struct DeviceFunctionTable {
#define IO_TABLE_ENTRY(name, result, params) PFN_##name name;
    IO_BOUND_FUNCTIONS(IO_TABLE_ENTRY)
#undef IO_TABLE_ENTRY
};
static_assert(sizeof(DeviceFunctionTable) == kBoundDeviceFunctionCount * sizeof(void*), "one entry per function");

extern const char kFallbackLibraryName[];  // "VX_210.dll"

// Loads the library at path and keeps it when it answers for the scanner.
HMODULE ProbeDeviceLibrary(const char* path);

// Searches the profile's "Drivers" list, falls back to the default library,
// and reports a library that cannot be loaded. Sets theApp.m_hDeviceLib.
bool FindDeviceLibrary();

void BindDeviceFunctions();
void FreeDeviceLibrary();

// Calls through the table. Without a library, or with an empty entry, each
// gives the value the data source uses for "no library" (or its fallback).
int DeviceHasScanner(const char* modelId);
int DeviceHardwareCheck(char* modelName, char* interfaceType, char* attach, char* versionMajor,
                        char* versionMinor, short* a, short* b, short* c);
int DeviceStartScan();
void DeviceEndScan();
bool IsColorCapable();
bool IsFeederCapable();
int DeviceGetPageDimension(const ScanSettings* settings, int* width, int* height);
int DeviceStartScanPage(const ScanSettings* settings, int* width, int* height);
void DeviceEndScanPage();
short DeviceGetImageBlock(void* buffer, short rows, const ScanSettings* settings, int width, int height);
int DeviceFeedPage();
int DeviceIsCalibrationNeeded();
int DeviceIsPaperOn();
int GetMaxResolution();
int FilterCount();
int PreviewResolution(short paperSource);
int DeviceCalibrateScanner(short paperSource);
void DeviceClean();
void DeviceFeedOn();
void DeviceProcessPaperJam();
void DeviceAdjustChannelValue(unsigned char* table, short bright, short contrast, short gamma, short highlight,
                              short shadow);
