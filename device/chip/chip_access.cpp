/*
 * Passes single-register transfers to pScannerPort, answering 0 when there is none; waits go to
 * the device seam instead.
 */
#include "chip_access.h"

#include "../transport/device_seam.h"
#include "../transport/scanner_port.h"
#include "chip_register.h"

int WriteChipRegister(unsigned char reg, unsigned char value)
{
    return pScannerPort ? pScannerPort->WriteRegister(reg, value) : 0;
}

unsigned char ReadChipRegister(unsigned char reg) { return pScannerPort ? pScannerPort->ReadRegister(reg) : 0; }

// The pointer must not be null, as it is written before the port check.
int ReadSensorByte(unsigned char* value)
{
    *value = 0;
    return pScannerPort ? pScannerPort->ReadBlock(CHIP_SENSOR, value, 1, 0) : 0;
}

void ChipWait(unsigned long ms) { DeviceSeam().Sleep(ms); }
