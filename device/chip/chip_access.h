// Single register transfers and waits of the scan control and the scanner
// interface object. A single write goes straight to the chip and leaves
// g_RegisterImage as it is.
#pragma once

// 0 without a port or when the write failed.
int WriteChipRegister(unsigned char reg, unsigned char value);
// 0 without a port or when the read failed.
unsigned char ReadChipRegister(unsigned char reg);
// The sensor byte (register 0x02, one byte, fixed register number); 0 when
// it cannot be read.
int ReadSensorByte(unsigned char* value);
// A plain sleep of the calling thread, through the device seam's clock.
void ChipWait(unsigned long ms);
