// The port of the command-driven scanner: it finds the scanner's devices
// through the command library, opens each and gives it its firmware. The
// device handle is g_hDevice; register and block transfers do nothing here.
// The scanner counts as found when the last device opened took its firmware
// (without a firmware file there is no working scanner).
#pragma once

#include "../transport/scanner_port.h"

// Below the Windows directory, put there by installation; never written here.
const char kFirmwareFile[] = "\\twain_32\\rq_z9\\dravik.usb";

class CCmdLibPort : public CScannerPort {
public:
    CCmdLibPort();
    ~CCmdLibPort() override;

    int Open() override;
    int Close() override;
};
