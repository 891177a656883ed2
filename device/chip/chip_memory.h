// Writes into the banks of the scanner chip's memory: the address registers
// 0x03 to 0x05 := bank, 0, 0, then the bytes to the memory data port 0x06
// with a fixed register number.
#pragma once

enum ChipBankAddressing {
    BANK_ADDRESS_BY_IMAGE,      // through g_RegisterImage and one incrementing block (colour forms)
    BANK_ADDRESS_BY_REGISTERS,  // three single register writes (one-channel forms)
};

// 1 when every write went out; 0 without a port.
int WriteChipBank(unsigned char bank, const unsigned char* data, unsigned long length, ChipBankAddressing addressing);
