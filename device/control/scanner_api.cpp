/*
 * Carries out the exported scanner operations by checking the process-wide pointers they need and
 * then passing the work to the scan control, the calibrator or the chip registers. Paper handling
 * goes through pScanControl, while the output, motor direction and step operations write registers
 * directly. Scan selection and calibration tests choose a sensor set first. The scan flag and the
 * callback are globals shared with the scan loop, so AbortScan and SetFunc act on a running scan
 * without touching the device.
 */
#include "scanner_api.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "../chip/chip_access.h"
#include "../chip/chip_register.h"
#include "../chip/device_globals.h"
#include "../chip/scan_control.h"
#include "../models/calibration_reload.h"
#include "../models/calibration_store.h"
#include "../models/calibrator.h"
#include "../models/scan_ui.h"
#include "../models/scanner_model.h"
#include "../models/sensor_profile.h"
#include "../models/sensor_selection.h"
#include "../transport/scanner_port.h"

CScannerApi* pScannerApi = nullptr;

namespace {

const char* const kOldDebugLogs[] = {"c:\\vevazuz.txt", "c:\\usbgan.txt"};

const int kInitialPageWidth = 2552;
const int kInitialPageHeight = 1200;

const unsigned kFilterNamesSize = 100;
const char* const kFilterNames[] = {"Descreen", "Sharpen", "Blur"};
const short kFilterCount = 1;  // the image path offers the first one
const short kCapabilities[] = {1000, 1001, 1005, 1101};

const int kFeedRounds = 30;
const unsigned long kFeedPaperMs = 1000;
const unsigned long kFeedClearMs = 300;
const unsigned long kFeedRunOutMs = 500;
const int kCalibrationReturnMs = 2000;

const int kPaperPresent = 1;

void SetOutputs(unsigned char a, unsigned char b)
{
    WriteChipRegister(CHIP_OUTPUT_A, a);
    WriteChipRegister(CHIP_OUTPUT_B, b);
}

}  // namespace

CScannerApi::CScannerApi() : m_PageWidth(0), m_PageHeight(0), lScanWideCCD(0), m_bPreview(0) { Initialize(); }

void CScannerApi::Initialize()
{
    m_PageWidth = kInitialPageWidth;
    m_PageHeight = kInitialPageHeight;
    lScanWideCCD = kInitialPageWidth;
    m_bPreview = 0;
    for (const char* log : kOldDebugLogs)
        DeleteFileA(log);
    // Bounded: a folder too long for the path leaves the store unnamed.
    g_IniPath[0] = '\0';
    if (pScannerModel) {
        // snprintf returns the length the whole path needs, so a result of kIniPathSize or more
        // means it was cut, and the name is then emptied instead of pointing to some other file.
        int length = std::snprintf(g_IniPath, kIniPathSize, "%s%s", pScannerModel->GetDataFolder(), kStoreFileName);
        if (length < 0 || static_cast<unsigned>(length) >= kIniPathSize)
            g_IniPath[0] = '\0';
    }
}

CScannerApi::~CScannerApi()
{
    if (!PortIsOpen())
        return;
    // The outputs are set before the power goes down, as the register writes need a chip that
    // still answers.
    SetOutputs(0x96, 0x09);
    SetLED2(0, 1);
    unsigned char outputs = ReadChipRegister(CHIP_OUTPUT_B);
    // Only the low four bits are replaced. SetLED2(0, 1) has just written 0x11, so if that reads
    // back, 0x19 is written, the value EndScan also leaves.
    WriteChipRegister(CHIP_OUTPUT_B, static_cast<unsigned char>((outputs & 0xF0) | 0x09));
    PowerDownControl(1);
}

// The pointer is tested first, so this can be asked before a port object exists.
bool CScannerApi::PortIsOpen() { return pScannerPort && pScannerPort->IsOpen(); }

void CScannerApi::PowerDownControl(int flag)
{
    if (pScanControl)
        pScanControl->PowerDown(flag);
}

int CScannerApi::CalibrateScanner(short)
{
    if (!PortIsOpen() || !pCalibrator)
        return 0;
    int result = pCalibrator->Calibrate();
    // Calibration leaves its own tables and uncut rows in the chip.
    Calibration::DropCalibrationLoadRecord();
    // A nonzero kTestCalib leaves the sheet where calibration ended. The feed has no influence on
    // the result returned, which is the calibrator's alone.
    if (!CCalibrationStore().GetInt(kTestCalib))
        FeedPage();
    return result;
}

// Differs from CalibrateScanner only at the end: the sheet is driven back for a fixed 2000 ms
// instead of being fed out until the sensor clears.
int CScannerApi::CalibrateScanner2(short)
{
    if (!PortIsOpen() || !pCalibrator)
        return 0;
    int result = pCalibrator->Calibrate();
    Calibration::DropCalibrationLoadRecord();
    if (!CCalibrationStore().GetInt(kTestCalib))
        FeedPaperBack(kCalibrationReturnMs);
    return result;
}

int CScannerApi::IsCalibrationNeeded()
{
    if (!pScannerModel || !pSensorProfile)
        return 0;
    // Has to come before the store is built below, because the store copies its section name and
    // file digit from pSensorProfile in its constructor.
    SelectSetForCalibrationTest(pSensorProfile, pScannerModel->GetResolutionMode());
    // A scan control may answer for itself with 0 or more. A negative answer, or no scan control
    // at all, leaves the decision to the size of the stored dark file.
    const int own = pScanControl ? pScanControl->OwnCalibrationNeeded() : -1;
    if (own >= 0)
        return own;
    return CCalibrationStore().IsCalibrationNeeded();
}

int CScannerApi::IsCapableOf(short code)
{
    for (short capability : kCapabilities) {
        if (code == capability)
            return 1;
    }
    return 0;
}

int CScannerApi::IsADFAttached() { return 0; }
int CScannerApi::IsTransA5Attathed() { return 0; }
int CScannerApi::IsTransA4Attathed() { return 0; }
int CScannerApi::IsSlideAttathed() { return 0; }
short CScannerApi::GetPaperNames(char*) { return 1; }

// The names one after another, each with its terminator, so the list ends in two zeros.
short CScannerApi::GetFilterNames(char* names)
{
    // The caller's buffer must hold at least kFilterNamesSize bytes, for all of them are cleared.
    // The three names with their terminators take 9 + 8 + 5 = 22 bytes, and the zeros after them
    // supply the second terminator that ends the list.
    std::memset(names, 0, kFilterNamesSize);
    char* next = names;
    for (const char* name : kFilterNames) {
        std::strcpy(next, name);
        next += std::strlen(name) + 1;
    }
    return kFilterCount;
}

int CScannerApi::GetPreviewResolution(short)
{
    m_bPreview = 1;
    return CCalibrationStore().GetInt(kPreviewRes);
}

int CScannerApi::StartScan()
{
    if (!pScannerModel || !pSensorProfile || !pScanUI || !pScanUI->pS)
        return 0;
    // The resolution comes from the settings pScanUI points to, not from an argument. The
    // selection is made even when the device check below then returns 0.
    SelectSetForScanStart(pSensorProfile, pScannerModel->GetResolutionMode(), pScanUI->pS->res);
    if (g_hDevice == kNoCmdLibDevice)
        return 0;
    WriteChipRegister(CHIP_OUTPUT_B, 0x11);
    return 1;
}

// Needs only the scan control, not an open port. The control ends its scan before the output
// register is changed.
int CScannerApi::EndScan()
{
    if (!pScanControl)
        return 0;
    pScanControl->EndScan();
    WriteChipRegister(CHIP_OUTPUT_B, 0x19);
    return 1;
}

// A result of 0 can also mean that there is no open port or no scan control, so callers cannot
// tell a missing scanner from an empty one.
int CScannerApi::IsPaperOn() { return PortIsOpen() && pScanControl ? pScanControl->IsPaperOn() : 0; }
int CScannerApi::IsPaperOn2() { return PortIsOpen() && pScanControl ? pScanControl->IsPaperOn2() : 0; }
int CScannerApi::IsButtonOn() { return pScanControl ? pScanControl->IsButtonOn() : 0; }
short CScannerApi::IsButtonDown() { return pScanControl ? pScanControl->IsButtonDown() : 0; }
void CScannerApi::ResetHardware() {}
void CScannerApi::ProcessPaperJam() {}

int CScannerApi::ResolutionInfo(short* first, short* second, short* third)
{
    *first = 9600;
    *second = 100;
    *third = 50;
    return 1;
}

void CScannerApi::GetHalftonePattern(void*, void*) {}

// The motor runs while the sheet is sensed, for at most 30 rounds; a sensor
// that cannot be read counts as no paper, so a vanished scanner ends the feed.
int CScannerApi::FeedPage()
{
    if (!PortIsOpen() || !pScanControl)
        return 0;
    pScanControl->FeedStart();
    // The sheet is sensed before each wait, so with no paper the feed takes only 300 + 500 ms. A
    // sheet that never clears ends it after 30 * 1000 + 500 ms, and both ways out pass through
    // FeedEnd, which stops what FeedStart began.
    for (int round = 0; round < kFeedRounds; ++round) {
        if (IsPaperOn() != kPaperPresent) {
            ChipWait(kFeedClearMs);
            break;
        }
        ChipWait(kFeedPaperMs);
    }
    ChipWait(kFeedRunOutMs);
    pScanControl->FeedEnd();
    return 1;
}

int CScannerApi::FeedPaperBack(int ms)
{
    if (!PortIsOpen() || !pScanControl)
        return 0;
    pScanControl->FeedPaperBack(ms);
    return 1;
}

int CScannerApi::FeedBack(int ms, int speed)
{
    if (!PortIsOpen() || !pScanControl)
        return 0;
    pScanControl->FeedBack(ms, speed);
    return 1;
}

int CScannerApi::BeforeCalibrate()
{
    if (!PortIsOpen() || !pScanControl)
        return 0;
    pScanControl->BeforeCalibrate();
    return 1;
}

int CScannerApi::FeedBack_S(int steps)
{
    if (!PortIsOpen() || !pScanControl)
        return 0;
    pScanControl->FeedBackSteps(steps);
    return 1;
}

int CScannerApi::ReverseMotor(int normal)
{
    if (!PortIsOpen())
        return 0;
    // Only the value 1 selects forward; every other value, 0 included, selects reversed.
    WriteChipRegister(CHIP_MOTOR, normal == 1 ? CHIP_MOTOR_FORWARD : CHIP_MOTOR_REVERSED);
    return 1;
}

int CScannerApi::SetLED(int a, int b)
{
    if (!pScannerPort)
        return 0;
    // Each argument switches one bit: a decides bit 7 of output A (0x96 or 0x16) and b decides bit
    // 3 of output B (0x09 or 0x01). Both registers are written whole, so the other bits take fixed
    // values as well.
    SetOutputs(a == 1 ? 0x96 : 0x16, b == 1 ? 0x09 : 0x01);
    return 1;
}

int CScannerApi::SetLED2(int a, int b)
{
    if (!pScannerPort)
        return 0;
    // The sense of a is the opposite of SetLED's: 1 clears bit 7 of output A here and sets it
    // there. For b, bit 7 of output B changes, not bit 3, so the two methods are not
    // interchangeable.
    SetOutputs(a == 1 ? 0x16 : 0x96, b == 1 ? 0x11 : 0x91);
    return 1;
}

int CScannerApi::SensorState() { return PortIsOpen() && pScanControl ? pScanControl->GetSensorState() : 0; }

int CScannerApi::Beep() { return 1; }

// A sheet must be sensed; an unreadable sensor counts as none.
int CScannerApi::Clean()
{
    if (!PortIsOpen() || !pScanControl)
        return 0;
    if (IsPaperOn() != kPaperPresent)
        return 0;
    pScanControl->Clean();
    // The sheet is fed out once cleaning is done; its result is not looked at, so 1 means only
    // that cleaning was started on a sensed sheet.
    FeedPage();
    return 1;
}

int CScannerApi::GetPatternData(void*, void*, void*, void*) { return 1; }

void CScannerApi::GetDriverName(char*) {}

int CScannerApi::FindFirstLine()
{
    if (!PortIsOpen() || !pCalibrator)
        return 0;
    return pCalibrator->FindFirstLine();
}

int CScannerApi::FeedOn()
{
    if (!pScanControl)
        return 0;
    pScanControl->FeedOn();
    return 1;
}

int CScannerApi::FeedOn_S(int steps)
{
    if (!pScanControl)
        return 0;
    pScanControl->FeedOnSteps(steps);
    return 1;
}

// Moves by the signed step count without waiting for the move.
int CScannerApi::Step(int steps, int speed)
{
    if (!PortIsOpen())
        return 0;
    // Negating as unsigned keeps the most negative int defined. Only 16 bits are kept: -300
    // becomes 300, or 0x012C, written as 0x01 then 0x2C, while 65536 becomes 0.
    const unsigned magnitude = (steps < 0 ? 0u - static_cast<unsigned>(steps) : static_cast<unsigned>(steps)) & 0xFFFF;
    WriteChipRegister(CHIP_MOVE_SPEED, static_cast<unsigned char>(speed >> 8));
    WriteChipRegister(CHIP_MOVE_SPEED + 1, static_cast<unsigned char>(speed));
    WriteChipRegister(CHIP_STEP_COUNT, static_cast<unsigned char>(magnitude >> 8));
    WriteChipRegister(CHIP_STEP_COUNT + 1, static_cast<unsigned char>(magnitude));
    WriteChipRegister(CHIP_STEP_COUNT2, static_cast<unsigned char>(magnitude >> 8));
    WriteChipRegister(CHIP_STEP_COUNT2 + 1, static_cast<unsigned char>(magnitude));
    // The command goes last, when speed and both counts are already in place. The sign survives
    // only here, and a count of 0 is sent as a forward command.
    WriteChipRegister(CHIP_COMMAND, steps < 0 ? CHIP_CMD_STEP_BACKWARD : CHIP_CMD_STEP_FORWARD);
    return 1;
}

int CScannerApi::GetVidPid(int* vendorId, int* productId)
{
    if (!pScannerModel)
        return 0;
    *productId = pScannerModel->GetProductId();
    *vendorId = pScannerModel->GetVendorId();
    // The vendor ID doubles as the success value. Without a model, 0 is returned and neither
    // output is written.
    return *vendorId;
}

// Scan tests the flag only before each block, so a block being read is still finished and
// delivered. Scan also sets the flag when it starts, so an abort sent before that has no effect.
void CScannerApi::AbortScan() { g_bScanning = 0; }

// Scan looks the callback up anew for each block, so a change takes effect at the next one, and
// null lets the page run on undelivered. The next Scan replaces it with its own argument.
void CScannerApi::SetFunc(BlockCallback callback) { g_ScanCallback = callback; }
