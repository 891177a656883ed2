// g_RegisterImage, the library's copy of the chip's registers (byte N for
// register N), and the blocks in which it reaches the chip. Single register
// writes bypass it.
#pragma once

#include "chip_register.h"

extern unsigned char g_RegisterImage[kChipRegisterCount];

// 16-bit pairs, high byte first into reg.
void SetImageWord(unsigned char reg, unsigned value);
unsigned GetImageWord(unsigned char reg);

// The block sends through pScannerPort, all with incrementing registers;
// each returns the port's result, 0 without a port.
int SendSetupBlock();              // 0x08..0x5E, 87 bytes, 0x5C..0x7F cleared first
int SendPageBlock();               // 0x08..0x7F, 120 bytes, 0x5C..0x7F cleared first
int SendRamAddressBlock(unsigned char bank);  // 0x03..0x05 := bank, 0, 0
int SendTailBlock();               // 0x5C..0x7F, 36 zero bytes
