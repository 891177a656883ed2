/*
 * Brings the chip, the AFE codes and the sheet to the starting state of a colour calibration. The
 * registers are loaded first, then the codes are reset, and a timed feed comes last.
 */
#include "../models/calibration_store.h"
#include "../models/calibrator.h"
#include "colour_steps.h"

#include "../chip/chip_access.h"
#include "../chip/chip_register.h"
#include "../chip/register_image.h"
#include "../chip/scan_control.h"
#include "../models/scanner_model.h"

namespace Calibration {

namespace {
const unsigned long kTestFeedMs = 300;
const unsigned long kFeedMs = 500;
}  // namespace

// Only the low byte of each code is kept, so gains must already be register codes here:
// kUnityGain, 0x4000, would go in as 0.
void SetColourAfeRegisters(const unsigned short* const offset[3], const unsigned short* const gain[3])
{
    for (int c = 0; c < 3; ++c) {
        g_RegisterImage[CHIP_OFFSET_RED + c] = static_cast<unsigned char>(*offset[c]);
        g_RegisterImage[CHIP_GAIN_RED + c] = static_cast<unsigned char>(*gain[c]);
    }
    g_RegisterImage[CHIP_AFE_SETUP] = 0;
    g_RegisterImage[CHIP_AFE_SETUP + 1] = 0;
    g_RegisterImage[CHIP_AFE_SETUP + 2] = 0x40;
    g_RegisterImage[CHIP_AFE_SETUP + 3] = 0;
}

void LoadPrepareRegisters()
{
    // pScanControl is used without a test, so a caller must make sure that it is set.
    pScanControl->InitColorRegisters();
    LoadCalibrationRegisters();
    WriteChipRegister(CHIP_COMMAND, CHIP_CMD_IDLE);
}

void TracePrepare(char* trace) { Trace(trace, "IO_CalibrateScanner------------------------"); }

void FeedCalibrationSheet()
{
    CCalibrationStore store;
    const unsigned long feedMs = store.GetInt(kMainTestProgram) == 1 ? kTestFeedMs : kFeedMs;
    const int speed = store.GetInt(kFastStepSize, pScannerModel->GetFastStepSize());
    // The speed goes out high byte first: 0x0123 is written as 0x01, then 0x23. It has to be in
    // place before the forward command starts the motor.
    WriteChipRegister(CHIP_MOVE_SPEED, static_cast<unsigned char>(speed >> 8));
    WriteChipRegister(CHIP_MOVE_SPEED + 1, static_cast<unsigned char>(speed));
    WriteChipRegister(CHIP_COMMAND, CHIP_CMD_FORWARD);
    // The motor runs until the idle command below, so this wait and the speed together set how far
    // the sheet goes.
    ChipWait(feedMs);
    WriteChipRegister(CHIP_COMMAND, CHIP_CMD_IDLE);
}

void PrepareColourCalibration(const ColourAfeMembers& afe, char* trace)
{
    LoadPrepareRegisters();
    for (int c = 0; c < 3; ++c) {
        *afe.offset[c] = 0;
        *afe.gain[c] = kUnityGain;
    }
    TracePrepare(trace);
    // Feed the sheet a little way in before the first read.
    FeedCalibrationSheet();
}

}  // namespace Calibration
