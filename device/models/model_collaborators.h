// The five process-wide objects a model constructor brings up, one factory
// per kind, and their deletion in reverse order of creation. Each factory
// returns null when the allocation fails (the constructor is not run).
#pragma once

#include "model_catalogue.h"

class CSensorProfile;
class CCalibrator;
class CScannerPort;
class CScanUI;
class CScanControl;

extern CCalibrator* pCalibrator;
extern CScanUI* pScanUI;

CCalibrator* CreateCalibrator(CalibratorKind kind);
// CUsbScanPort searches for and opens the device with these ids.
CScannerPort* CreatePort(PortKind kind, unsigned short vendorId, unsigned short productId);
CScanUI* CreateScanUI();
// CChipScanControl initialises the chip through pScannerPort.
CScanControl* CreateScanControl(ControlKind kind, int motorDpi, int fastStepSize);

// Deletes pScanControl, pScanUI, pScannerPort, pCalibrator and
// pSensorProfile, in this order, each when set, and empties each pointer.
void DeleteCollaborators();
