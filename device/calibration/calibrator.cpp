#include "../models/calibrator.h"

#include "../models/calibration_reload.h"
#include "../models/calibration_store.h"
#include "calibration_math.h"

#include "../chip/chip_register.h"
#include "../chip/device_globals.h"
#include "../chip/scan_control.h"
#include "../models/scan_ui.h"
#include "../models/scanner_model.h"
#include "../models/sensor_profile.h"
#include "../models/sensor_selection.h"
#include "../transport/scanner_port.h"

CCalibrator* pCalibrator = nullptr;

namespace {

// The failed writes of the port when the running calibration began; none
// while no calibration runs.
bool g_bCalibrating = false;
unsigned long g_FailedWritesAtStart = 0;
// The store's changes when it began.
unsigned long g_StoreChangesAtStart = 0;

void EndWriteCheck() { g_bCalibrating = false; }

}  // namespace

int Calibration::ChipWritesIntact()
{
    return !g_bCalibrating || !pScannerPort || pScannerPort->GetFailedWrites() == g_FailedWritesAtStart;
}

// The engines set m_nShadingLines; the forwarding engine never reads it.
CCalibrator::CCalibrator() : m_nShadingLines(0) {}

CCalibrator::~CCalibrator() {}

int CCalibrator::Calibrate() { return 0; }
void CCalibrator::PrepareCalibration() {}
int CCalibrator::LineOffset() { return 0; }
int CCalibrator::LineGain() { return 0; }
int CCalibrator::PixelOffset() { return 0; }
int CCalibrator::PixelGain() { return 0; }
int CCalibrator::GrayPixelOffset() { return 0; }
int CCalibrator::GrayPixelGain() { return 0; }
void CCalibrator::FillGammaTbl(int, float, float, float) {}
void CCalibrator::FillFGammaTbl(int, float, float, float) {}
int CCalibrator::FindFirstLine() { return 0; }
void CCalibrator::FillCalibData() {}
void CCalibrator::FillFCalibData() {}

int CCalibrator::FindWindowLevels(const unsigned char* line, int window, int* maxAverage, int* level, int low,
                                  int high, int count)
{
    return Calibration::FindWindowLevels(line, window, maxAverage, level, low, high, count);
}

void CCalibrator::GainCodeFromRatio(float ratio, unsigned short* code) { Calibration::GainCodeFromRatio(ratio, code); }

int CCalibrator::StepOffsetCode(int level, int low, int high, unsigned short* code)
{
    return Calibration::StepOffsetCode(level, low, high, code);
}

int CCalibrator::BeginCalibration(short scanMode)
{
    if (g_hDevice == kNoCmdLibDevice)
        return 0;
    if (!pScanUI || !pScanUI->pS || !pSensorProfile || !pScanControl || !pScannerPort || !pScannerModel)
        return 0;
    g_bCalibrating = true;
    g_FailedWritesAtStart = pScannerPort->GetFailedWrites();
    g_StoreChangesAtStart = CCalibrationStore::Changes();
    pScanUI->pS->scanMode = scanMode;
    SelectSetForCalibration(pSensorProfile, pScannerModel->GetResolutionMode());
    // A folder that cannot be made shows up as the first step's "File Error".
    CCalibrationStore().CreateFolder();
    return 1;
}

int CCalibrator::FailCalibration()
{
    EndWriteCheck();
    if (pScannerPort)
        pScannerPort->WriteRegister(CHIP_LIGHT, CHIP_LIGHT_OFF);
    // Rows of a calibration that went wrong must not pass for one: once it
    // stored anything, the set is left asking for calibration and no page
    // loads them. One that failed before it stored a thing leaves the
    // earlier calibration as it was.
    if (pSensorProfile && CCalibrationStore::Changes() != g_StoreChangesAtStart)
        CCalibrationStore().RemoveShadingFiles();
    return 0;
}

int CCalibrator::SucceedCalibration()
{
    // Results measured after a missed write are no calibration.
    if (!Calibration::ChipWritesIntact())
        return FailCalibration();
    EndWriteCheck();
    pScannerPort->WriteRegister(CHIP_LIGHT, CHIP_LIGHT_OFF);
    g_bCalibDataLoaded = 0;
    return 1;
}

int CCalibrator::CalibrateOnePassPerSet(short scanMode, int (*pass)(CCalibrator& engine))
{
    const int kBothSetsMode = 3;
    if (!BeginCalibration(scanMode))
        return 0;
    PrepareCalibration();
    if (!pass(*this))
        return FailCalibration();
    if (pScannerModel->GetResolutionMode() == kBothSetsMode) {
        pSensorProfile->Select300Dpi();
        PrepareCalibration();
        if (!pass(*this))
            return FailCalibration();
    }
    return SucceedCalibration();
}
