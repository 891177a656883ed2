// The engine of the command-driven scanner: calibration is the scan
// control's own (CScanControl::CalibrateDevice).
#pragma once

#include "../models/calibrator.h"

class CForwardingCalibrator : public CCalibrator {
public:
    // Tests nothing first and writes no register and no settings field.
    int Calibrate() override;
};
