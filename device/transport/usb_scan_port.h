// The port of the register-driven models: the chip behind the still-image
// USB driver's device file "\\.\usbscanN", found by vendor and product id.
#pragma once

#include "scanner_port.h"

class CUsbScanPort : public CScannerPort {
public:
    CUsbScanPort(unsigned short vendorId, unsigned short productId);
    ~CUsbScanPort() override;

    // Searches again with the current model's ids; 0 while no model exists.
    int Open() override;
    int Close() override;
    int WriteBlock(unsigned char startReg, const unsigned char* data, unsigned long length,
                   int incrementing) override;
    int ReadBlock(unsigned char startReg, unsigned char* buffer, unsigned long length, int incrementing) override;
    int ResetChip() override;
    HANDLE GetHandle() override;

    // Holds the first device whose descriptor carries both ids; 1 when found.
    virtual int FindDevice(unsigned short vendorId, unsigned short productId);

private:
    void LogWrite(unsigned char startReg, const unsigned char* data, unsigned long length, int incrementing);

    HANDLE m_hDevice;
};
