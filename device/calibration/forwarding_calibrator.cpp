#include "forwarding_calibrator.h"

#include "../control/scan_control.h"

int CForwardingCalibrator::Calibrate() { return pScanControl ? pScanControl->CalibrateDevice() : 0; }
