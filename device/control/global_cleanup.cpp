#include "global_cleanup.h"

#include "../../shared/module_runtime.h"

#include "../models/scanner_model.h"
#include "../transport/debug_log.h"
#include "../transport/device_seam.h"
#include "scanner_api.h"

namespace {

CGlobalCleanup theGlobalCleanup;

}  // namespace

CGlobalCleanup::CGlobalCleanup()
{
    pScannerApi = nullptr;
    pScannerModel = nullptr;
    pDebugLog = nullptr;
    // Built inside this constructor, the device seam outlives the holder,
    // so the power-down at unload still reaches the device.
    DeviceSeam();
}

CGlobalCleanup::~CGlobalCleanup()
{
    delete pScannerApi;
    pScannerApi = nullptr;
    delete pScannerModel;
    pScannerModel = nullptr;
    delete pDebugLog;
    pDebugLog = nullptr;
    ReleaseModuleRuntime();
}
