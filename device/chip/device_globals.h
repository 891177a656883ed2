// The device library's process-wide values, all 0 at load.
#pragma once

#include <windows.h>

#include "../../shared/io_functions.h"

// Optical resolution the chip reads the current page at, and the factor by
// which pixels and lines are repeated above the sensor's resolution; their
// product is the page's hardware resolution.
extern unsigned short g_ScanDpi;
extern unsigned short g_ReplicationFactor;

// The model's calibration store: its data folder followed by "vevazuz.ini".
const unsigned kIniPathSize = 260;
extern char g_IniPath[kIniPathSize];

// The command-driven scanner's device handle; -1: no such device.
extern int g_hDevice;
const int kNoCmdLibDevice = -1;

// The whole-page scan loop: running flag and block callback.
extern int g_bScanning;
extern BlockCallback g_ScanCallback;
