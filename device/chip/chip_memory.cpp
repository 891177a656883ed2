/*
 * Points the chip at the start of a RAM bank, then streams the data through the port, which must
 * exist for either addressing form.
 */
#include "chip_memory.h"

#include "../transport/scanner_port.h"
#include "chip_register.h"
#include "register_image.h"

int WriteChipBank(unsigned char bank, const unsigned char* data, unsigned long length, ChipBankAddressing addressing)
{
    if (!pScannerPort)
        return 0;
    int ok;
    if (addressing == BANK_ADDRESS_BY_IMAGE) {
        ok = SendRamAddressBlock(bank);
    } else {
        // All three writes are tried even if one fails, and g_RegisterImage keeps its old address
        // bytes.
        ok = pScannerPort->WriteRegister(CHIP_RAM_ADDRESS, bank);
        ok &= pScannerPort->WriteRegister(CHIP_RAM_ADDRESS + 1, 0);
        ok &= pScannerPort->WriteRegister(CHIP_RAM_ADDRESS + 2, 0);
    }
    // Data after a lost address would land wherever the chip points.
    if (!ok)
        return 0;
    return pScannerPort->WriteBlock(CHIP_RAM_DATA, data, length, 0);
}
