// The port of the command-driven scanner. Its command library comes with
// its own issue; until then the port finds no device: g_hDevice is -1 and
// IsOpen reports 0, so the scanner interface and the calibration engines
// treat the model as having no scanner.
#pragma once

#include "../transport/scanner_port.h"

class CCmdLibPort : public CScannerPort {
public:
    CCmdLibPort();
    ~CCmdLibPort() override;
};
