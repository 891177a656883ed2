/*
 * Gives storage to the state shared across the device library.
 */
#include "device_globals.h"

unsigned short g_ScanDpi = 0;
unsigned short g_ReplicationFactor = 0;
char g_IniPath[kIniPathSize] = {};
int g_hDevice = 0;
int g_bScanning = 0;
BlockCallback g_ScanCallback = nullptr;
