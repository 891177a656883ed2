// The exported IO_ functions and the model factory. Every export but
// IO_HasScanner, IO_QEMScanner and IO_StartUp forwards to pScannerApi and
// returns 0 (or does nothing) while there is none.
#define IO_DECLARE_EXPORTS
#include "../../shared/io_functions.h"

#include <new>

#include "../chip/device_globals.h"
#include "../chip/scan_control.h"
#include "../models/calibration_reload.h"
#include "../models/calibrator.h"
#include "../models/model_catalogue.h"
#include "../models/model_factory.h"
#include "../models/scan_ui.h"
#include "../models/scanner_model.h"
#include "../models/sensor_profile.h"
#include "../transport/debug_log.h"
#include "../transport/scanner_port.h"
#include "scanner_api.h"

namespace {

// Meaningful only after IO_HasScanner has created or reinitialised pScannerApi, since that pointer
// is tested along with the model's five objects.
bool AllCollaboratorsExist()
{
    return pSensorProfile && pCalibrator && pScannerPort && pScanUI && pScanControl && pScannerApi;
}

}  // namespace

// Deletes the current model, builds the one the identifier names and
// reports whether its scanner was found and every object of it exists.
int IO_HasScanner(const char* modelId)
{
    // Deleting null does nothing, so the first call takes the same path as later ones. Each
    // pointer is cleared at once, so an early return below leaves none pointing at a deleted
    // object.
    delete pScannerModel;
    pScannerModel = nullptr;
    delete pDebugLog;
    pDebugLog = nullptr;
    // Another model brings a re-initialised chip, another engine and store.
    Calibration::DropCalibrationLoadRecord();

    // An unknown identifier ends here with the previous model already gone; the caller has to name
    // a valid one to get a scanner again.
    const int number = FindModelNumber(modelId);
    if (!number)
        return 0;
    // A register-level model has no command-driven device handle.
    g_hDevice = 0;
    // The handle is cleared before this call, not after it, because a CCmdLibPort stores its own
    // handle in g_hDevice while it is constructed.
    pScannerModel = CreateModel(number);
    if (!pScannerModel)
        return 0;
    // A port that did not open does not stop the setup: the interface object is still prepared and
    // the exports forward to it, but the result is 0.
    const int found = pScannerPort && pScannerPort->IsOpen();

    // One interface object serves every model in turn, so no rebuild sends
    // its destructor's power-down to the device just built.
    if (pScannerApi)
        pScannerApi->Initialize();
    else
        pScannerApi = new (std::nothrow) CScannerApi;
    // Back to no repetition of pixels and lines, so a factor chosen for the previous model does
    // not carry over.
    g_ReplicationFactor = 1;
    // Also catches a failed allocation of the interface object, which leaves pScannerApi null.
    return found && AllCollaboratorsExist() ? 1 : 0;
}

// Does the same full rebuild with a fixed identifier, so it too replaces whatever model is
// current.
int IO_QEMScanner(void) { return IO_HasScanner(kQemModelId); }

void IO_StartUp(void) {}

// Expands to a return statement, so it forms the whole body of an export. The call's arguments are
// evaluated only when the object exists. Functions without a result pass void() as none, because
// both branches of the conditional must then have type void.
#define FORWARD(call, none) return pScannerApi ? pScannerApi->call : none

// For this and the exports below, 0 can be the method's own answer or mean that there is no
// interface object; a caller tells them apart by the result of IO_HasScanner.
int IO_CalibrateScanner(short paperSource) { FORWARD(CalibrateScanner(paperSource), 0); }
int IO_CalibrateScanner2(short paperSource) { FORWARD(CalibrateScanner2(paperSource), 0); }
int IO_IsCalibrationNeeded(void) { FORWARD(IsCalibrationNeeded(), 0); }
int IO_IsCapableOf(short code) { FORWARD(IsCapableOf(code), 0); }
int IO_IsADFAttached(void) { FORWARD(IsADFAttached(), 0); }
int IO_IsTransA5Attathed(void) { FORWARD(IsTransA5Attathed(), 0); }
int IO_IsTransA4Attathed(void) { FORWARD(IsTransA4Attathed(), 0); }
int IO_IsSlideAttathed(void) { FORWARD(IsSlideAttathed(), 0); }
short IO_GetPaperNames(char* names) { FORWARD(GetPaperNames(names), 0); }
short IO_GetFilterNames(char* names) { FORWARD(GetFilterNames(names), 0); }
int IO_GetPreviewResolution(short paperSource) { FORWARD(GetPreviewResolution(paperSource), 0); }
int IO_StartScan(void) { FORWARD(StartScan(), 0); }
int IO_EndScan(void) { FORWARD(EndScan(), 0); }
int IO_GetPageDimension(const ScanSettings* settings, int* width, int* height)
{
    // Without an interface object width and height are not written, so a caller must test the
    // result before using them.
    FORWARD(GetPageDimension(settings, width, height), 0);
}
int IO_StartScanPage(const ScanSettings* settings, int* width, int* height)
{
    FORWARD(StartScanPage(settings, width, height), 0);
}
short IO_GetImageBlock(void* buffer, short rows, const ScanSettings* settings, int width, int height)
{
    // Without an interface object the buffer stays untouched and the result is 0 rows.
    FORWARD(GetImageBlock(buffer, rows, settings, width, height), 0);
}
int IO_EndScanPage(void) { FORWARD(EndScanPage(), 0); }
int IO_FeedPage(void) { FORWARD(FeedPage(), 0); }
int IO_FeedOn(void) { FORWARD(FeedOn(), 0); }
int IO_FeedOn_S(int steps) { FORWARD(FeedOn_S(steps), 0); }
int IO_FeedPaperBack(int ms) { FORWARD(FeedPaperBack(ms), 0); }
int IO_FeedBack(int ms, int speed) { FORWARD(FeedBack(ms, speed), 0); }
int IO_FeedBack_S(int steps) { FORWARD(FeedBack_S(steps), 0); }
int IO_Clean(void) { FORWARD(Clean(), 0); }
int IO_IsPaperOn(void) { FORWARD(IsPaperOn(), 0); }
int IO_IsPaperOn2(void) { FORWARD(IsPaperOn2(), 0); }
int IO_SensorState(void) { FORWARD(SensorState(), 0); }
int IO_IsButtonOn(void) { FORWARD(IsButtonOn(), 0); }
short IO_IsButtonDown(void) { FORWARD(IsButtonDown(), 0); }
int IO_ReverseMotor(int normal) { FORWARD(ReverseMotor(normal), 0); }
int IO_Step(int steps, int speed) { FORWARD(Step(steps, speed), 0); }
int IO_SetLED(int a, int b) { FORWARD(SetLED(a, b), 0); }
int IO_SetLED2(int a, int b) { FORWARD(SetLED2(a, b), 0); }
void IO_ResetHardware(void) { FORWARD(ResetHardware(), void()); }
void IO_ProcessPaperJam(void) { FORWARD(ProcessPaperJam(), void()); }
int IO_ResolutionInfo(short* first, short* second, short* third) { FORWARD(ResolutionInfo(first, second, third), 0); }
void IO_GetHalftonePattern(void* a, void* b) { FORWARD(GetHalftonePattern(a, b), void()); }
int IO_GetPatternData(void* a, void* b, void* c, void* d) { FORWARD(GetPatternData(a, b, c, d), 0); }
// Nothing tells the caller that there was no interface object, so the buffer should hold a valid
// string beforehand.
void IO_GetDriverName(char* name) { FORWARD(GetDriverName(name), void()); }
int IO_Beep(void) { FORWARD(Beep(), 0); }
int IO_AdjustChannelValue(unsigned char* table, short bright, short contrast, short gamma, short highlight,
                          short shadow)
{
    FORWARD(AdjustChannelValue(table, bright, contrast, gamma, highlight, shadow), 0);
}
int IO_HardwareCheck(char* modelName, char* interfaceType, char* attach, char* versionMajor, char* versionMinor,
                     short* a, short* b, short* c)
{
    // May not return promptly: when the store's test mode is on, HardwareCheck keeps reading until
    // a click, a quit message or a failed read. Null output pointers are skipped there.
    FORWARD(HardwareCheck(modelName, interfaceType, attach, versionMajor, versionMinor, a, b, c), 0);
}
int IO_FindFirstLine(void) { FORWARD(FindFirstLine(), 0); }
int IO_GetVidPid(int* vendorId, int* productId) { FORWARD(GetVidPid(vendorId, productId), 0); }
// The frame is passed as top, bottom, left, right. All four are shorts, so swapped arguments still
// compile.
void IO_Scan_New(short mode, short dpi, short totalLines, short linesPerBlock, BlockCallback callback, short top,
                 short bottom, short left, short right)
{
    FORWARD(Scan(mode, dpi, totalLines, linesPerBlock, callback, top, bottom, left, right), void());
}
// The loop with a fixed frame: top 0, bottom 360, left 0, right 220.
void IO_Scan(short mode, short dpi, short totalLines, short linesPerBlock, BlockCallback callback)
{
    FORWARD(Scan(mode, dpi, totalLines, linesPerBlock, callback, 0, 360, 0, 220), void());
}
void IO_AbortScan(void) { FORWARD(AbortScan(), void()); }
// Without an interface object the callback is dropped, not remembered, so it has to be set after
// IO_HasScanner.
void SetFunc(BlockCallback callback) { FORWARD(SetFunc(callback), void()); }
