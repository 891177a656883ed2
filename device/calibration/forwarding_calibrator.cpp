/*
 * Passes calibration to the scan control, returning 0 when there is none.
 */
#include "forwarding_calibrator.h"

#include "../chip/scan_control.h"

int CForwardingCalibrator::Calibrate() { return pScanControl ? pScanControl->CalibrateDevice() : 0; }
