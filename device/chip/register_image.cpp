/*
 * Keeps the register copy and sends contiguous ranges of it as one block, so callers edit the
 * image first and send it afterwards. Sends that reach 0x5C or above zero the tail first, so bytes
 * left there do not go out.
 */
#include "register_image.h"

#include <cstring>

#include "../transport/scanner_port.h"

unsigned char g_RegisterImage[kChipRegisterCount];

namespace {

const unsigned char kSetupFirst = 0x08;
const unsigned char kSetupLast = 0x5E;

void ClearTail()
{
    std::memset(g_RegisterImage + CHIP_CLEARED_FIRST, 0, kChipRegisterCount - CHIP_CLEARED_FIRST);
}

int SendRange(unsigned char first, unsigned char last)
{
    if (!pScannerPort)
        return 0;
    // Both ends count: 0x08 to 0x5E gives 87 bytes.
    return pScannerPort->WriteBlock(first, g_RegisterImage + first, last - first + 1u, 1);
}

}  // namespace

void SetImageWord(unsigned char reg, unsigned value)
{
    // 0x1234 becomes 0x12 in reg and 0x34 in reg + 1; bits above the low 16 are dropped.
    g_RegisterImage[reg] = static_cast<unsigned char>(value >> 8);
    g_RegisterImage[reg + 1] = static_cast<unsigned char>(value);
}

unsigned GetImageWord(unsigned char reg) { return g_RegisterImage[reg] << 8 | g_RegisterImage[reg + 1]; }

int SendSetupBlock()
{
    ClearTail();
    return SendRange(kSetupFirst, kSetupLast);
}

int SendPageBlock()
{
    ClearTail();
    return SendRange(kSetupFirst, CHIP_LAST_REGISTER);
}

int SendRamAddressBlock(unsigned char bank)
{
    g_RegisterImage[CHIP_RAM_ADDRESS] = bank;
    g_RegisterImage[CHIP_RAM_ADDRESS + 1] = 0;
    g_RegisterImage[CHIP_RAM_ADDRESS + 2] = 0;
    return SendRange(CHIP_RAM_ADDRESS, CHIP_RAM_ADDRESS + 2);
}

int SendTailBlock()
{
    ClearTail();
    return SendRange(CHIP_CLEARED_FIRST, CHIP_LAST_REGISTER);
}
