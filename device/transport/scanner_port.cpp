/*
 * Supplies the port's default behaviour with no device behind it: block writes report failure, and
 * block reads report success without touching the buffer. The single-register calls are one-byte
 * blocks sent through the virtual WriteBlock and ReadBlock, so they follow whatever a derived port
 * does there.
 */
#include "scanner_port.h"

CScannerPort* pScannerPort = nullptr;

CScannerPort::CScannerPort()
    : m_bDeviceFound(0), m_FailedWrites(0), m_ReadIncrementing(3), m_ReadFixed(1), m_WriteIncrementing(2), m_WriteFixed(0)
{
}

CScannerPort::~CScannerPort() {}

int CScannerPort::Open() { return 1; }

int CScannerPort::Close() { return -1; }

int CScannerPort::WriteBlock(unsigned char, const unsigned char*, unsigned long, int) { return 0; }

int CScannerPort::WriteRegister(unsigned char reg, unsigned char value)
{
    return WriteBlock(reg, &value, 1, 0);
}

unsigned char CScannerPort::ReadRegister(unsigned char reg)
{
    // Stays 0 when ReadBlock leaves the byte alone, as the base one does.
    unsigned char value = 0;
    ReadBlock(reg, &value, 1, 0);
    return value;
}

int CScannerPort::ReadBlock(unsigned char, unsigned char*, unsigned long, int) { return 1; }

int CScannerPort::ResetChip() { return 1; }

HANDLE CScannerPort::GetHandle() { return INVALID_HANDLE_VALUE; }

int CScannerPort::IsOpen() { return m_bDeviceFound; }
