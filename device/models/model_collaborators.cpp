/*
 * Turns the kinds chosen for a model into concrete calibrator, port, settings holder and scan
 * control objects, and later deletes the process-wide set. The factories only return what they
 * build; storing it in the global pointers is left to the caller. Order matters: the chip scan
 * control works through pScannerPort as soon as it is constructed, so the port must exist and be
 * stored before CreateScanControl runs.
 */
#include "model_collaborators.h"

#include <new>

#include "../calibration/color_calibrator.h"
#include "../calibration/color_sheet_calibrator.h"
#include "../calibration/color_sheet_calibrator2.h"
#include "../calibration/forwarding_calibrator.h"
#include "../calibration/four_channel_calibrator.h"
#include "../calibration/gray_calibrator.h"
#include "../calibration/gray_sheet_calibrator.h"
#include "../control/chip_scan_control.h"
#include "../control/cmdlib_port.h"
#include "../control/cmdlib_scan_control.h"
#include "../transport/usb_scan_port.h"
#include "scan_ui.h"
#include "sensor_profile.h"

namespace {

// Gives every calibrator class a plain function of one signature, so that a table can hold them; T
// needs a default constructor.
template <class T>
CCalibrator* NewCalibrator()
{
    return new (std::nothrow) T;
}

// In the order of CalibratorKind.
CCalibrator* (*const kCalibratorFactories[])() = {
    NewCalibrator<CColorSheetCalibrator>, NewCalibrator<CColorSheetCalibrator2>,
    NewCalibrator<CGraySheetCalibrator>,  NewCalibrator<CColorCalibrator>,
    NewCalibrator<CGrayCalibrator>,       NewCalibrator<CForwardingCalibrator>,
    NewCalibrator<CFourChannelCalibrator>,
};
// Compares the count only. Two swapped entries would still compile and produce the wrong
// calibrator.
static_assert(sizeof kCalibratorFactories / sizeof kCalibratorFactories[0] == CALIBRATOR_FOUR_CHANNEL + 1,
              "one factory per CalibratorKind");

}  // namespace

CCalibrator* CreateCalibrator(CalibratorKind kind)
{
    // An enum can carry a number outside its names, so the range is checked before it becomes an
    // index.
    if (kind < CALIBRATOR_COLOR_SHEET || kind > CALIBRATOR_FOUR_CHANNEL)
        return nullptr;
    return kCalibratorFactories[kind]();
}

CScannerPort* CreatePort(PortKind kind, unsigned short vendorId, unsigned short productId)
{
    // Every kind other than PORT_CMDLIB gets the USB port, and only that one uses the ids.
    if (kind == PORT_CMDLIB)
        return new (std::nothrow) CCmdLibPort;
    return new (std::nothrow) CUsbScanPort(vendorId, productId);
}

// A holder without its settings record counts as not allocated.
CScanUI* CreateScanUI()
{
    CScanUI* holder = new (std::nothrow) CScanUI;
    // The constructor of CScanUI allocates its record without throwing, so a failure there shows
    // up only as a null pS.
    if (holder && !holder->pS) {
        delete holder;
        holder = nullptr;
    }
    return holder;
}

CScanControl* CreateScanControl(ControlKind kind, int motorDpi, int fastStepSize)
{
    if (kind == CONTROL_CMDLIB)
        return new (std::nothrow) CCmdLibScanControl;
    return new (std::nothrow) CChipScanControl(motorDpi, fastStepSize);
}

void DeleteCollaborators()
{
    // The control goes before the port it was set up through. Emptying each pointer makes a second
    // call harmless, since deleting null does nothing.
    delete pScanControl;
    pScanControl = nullptr;
    delete pScanUI;
    pScanUI = nullptr;
    delete pScannerPort;
    pScannerPort = nullptr;
    delete pCalibrator;
    pCalibrator = nullptr;
    delete pSensorProfile;
    pSensorProfile = nullptr;
}
