#include "model_collaborators.h"

#include <new>

#include "../control/scan_control.h"
#include "../transport/usb_scan_port.h"
#include "sensor_profile.h"

CCalibrator* pCalibrator = nullptr;
CScanUI* pScanUI = nullptr;

// The calibration engines, the settings holder, the chip scan control and
// the command-driven scanner's port have no classes in this build yet.
CCalibrator* CreateCalibrator(CalibratorKind) { return nullptr; }

CScannerPort* CreatePort(PortKind kind, unsigned short vendorId, unsigned short productId)
{
    if (kind != PORT_USB)
        return nullptr;
    return new (std::nothrow) CUsbScanPort(vendorId, productId);
}

CScanUI* CreateScanUI() { return nullptr; }

CScanControl* CreateScanControl(ControlKind, int, int) { return nullptr; }

void DeleteCollaborators()
{
    delete pScanControl;
    pScanControl = nullptr;
    delete pScannerPort;
    pScannerPort = nullptr;
    delete pSensorProfile;
    pSensorProfile = nullptr;
}
