/*
 * Builds the register image from the template, the sensor profile's timing and the motor values,
 * and runs the chip's reset sequences. The constructor fills the image, resets the chip and then
 * sends the image in blocks. The two Init methods change only the image before they restart the
 * chip, so their values need a later block send to reach it. Without a sensor profile the
 * template's sensor timing stays in place.
 */
#include "chip_scan_control.h"

#include <cstring>

#include "../chip/chip_access.h"
#include "../chip/device_globals.h"
#include "../chip/register_image.h"
#include "../chip/register_template.h"
#include "../models/sensor_profile.h"

namespace {

const unsigned char kResetSetupBefore = 0x18;  // register 0x18 before a reset command
const unsigned char kResetSetupAfter = 6;      // register 0x19 after it
const unsigned long kResetSettleMs = 2;
const unsigned char kImageOutputBColour = 0x11;

unsigned char Byte(int value) { return static_cast<unsigned char>(value & 0xFF); }

void SetImageWindow(unsigned char onReg, int on, int off)
{
    // The off pair sits two registers above the on pair, as with red at 0x2C and 0x2E.
    SetImageWord(onReg, static_cast<unsigned>(on));
    SetImageWord(static_cast<unsigned char>(onReg + 2), static_cast<unsigned>(off));
}

}  // namespace

int InitialMotorPeriod(int motorDpi)
{
    // The single-precision constant lies just below 2.54, so 300 dpi gives 761.99998 and truncates
    // to 761, not 762.
    return static_cast<int>(static_cast<double>(motorDpi) * static_cast<double>(2.54f));
}

CChipScanControl::CChipScanControl(int motorDpi, int fastStepSize)
    : m_MotorDpi(motorDpi),
      m_FastStepSize(fastStepSize),
      m_LineCounter(0),
      m_pLineBuffer(nullptr),
      m_bPageOpen(0),
      m_Lines(),
      m_Mode(0),
      m_Factor(1),
      m_Resampler(),
      m_LinesRead(0),
      m_HeldLine(-1)
{
    // Virtual calls made during construction stop at this class, so its own register set-up and
    // restart run even for a derived object.
    InitColorRegisters();
    // Set after the template copy, which covers this register, and before the setup block that
    // carries it to the chip.
    g_RegisterImage[CHIP_LIGHT] = CHIP_LIGHT_OFF;

    WriteChipRegister(CHIP_RESET_SETUP_B, kResetSetupBefore);
    ChipWait(kResetSettleMs);
    WriteChipRegister(CHIP_COMMAND, CHIP_CMD_RESET);
    // Recorded separately because a single write bypasses the image; the setup block starts at
    // 0x08 and does not send this byte.
    g_RegisterImage[CHIP_COMMAND] = CHIP_CMD_RESET;
    WriteChipRegister(CHIP_RESET_SETUP_C, kResetSetupAfter);

    SendSetupBlock();
    SendRamAddressBlock(0);
    SendTailBlock();
    WriteChipRegister(CHIP_COMMAND, CHIP_CMD_IDLE);

    if (pSensorProfile)
        g_ScanDpi = static_cast<unsigned short>(pSensorProfile->GetDpi());
}

CChipScanControl::~CChipScanControl()
{
    WriteChipRegister(CHIP_COMMAND, CHIP_CMD_RESET);
    WriteChipRegister(CHIP_COMMAND, CHIP_CMD_IDLE);
    WriteChipRegister(CHIP_COMMAND, CHIP_CMD_FINAL);
    ReleaseLineBuffer();
}

void CChipScanControl::ReleaseLineBuffer()
{
    // Deleting null does nothing, so this may be called repeatedly or with no buffer held.
    delete[] m_pLineBuffer;
    m_pLineBuffer = nullptr;
    m_HeldLine = -1;
}

void CChipScanControl::LoadTemplateAndTiming()
{
    // The copy has to come first: it covers 0x07 to 0x5B and would overwrite the values set below.
    std::memcpy(g_RegisterImage + kRegisterTemplateFirst, kRegisterTemplate, kRegisterTemplateLength);
    if (pSensorProfile) {
        CSensorProfile& profile = *pSensorProfile;
        g_RegisterImage[CHIP_SENSOR_SETUP] = Byte(profile.GetRegister8Value());
        g_RegisterImage[CHIP_SENSOR_MODE] = Byte(profile.GetRegister11Value());
        const int start = profile.GetStartPixel();
        SetImageWord(CHIP_LINE_START, static_cast<unsigned>(start - 2));
        SetImageWord(CHIP_LINE_PERIOD, static_cast<unsigned>(profile.GetLinePeriod()));
        SetImageWord(CHIP_WINDOW_FIRST, static_cast<unsigned>(start));
        // With start 100 and 5000 pixels per line, the line start is 98 and the window runs from
        // 100 to 5098.
        SetImageWord(CHIP_WINDOW_LAST, static_cast<unsigned>(start + profile.GetPixelsPerLine() - 2));
    }
    SetImageWord(CHIP_MOTOR_PERIOD, static_cast<unsigned>(InitialMotorPeriod(m_MotorDpi)));
    g_RegisterImage[CHIP_MOVE_SPEED] = Byte(m_FastStepSize >> 8);
    g_RegisterImage[CHIP_MOVE_SPEED + 1] = Byte(m_FastStepSize);
}

void CChipScanControl::InitColorRegisters()
{
    LoadTemplateAndTiming();
    if (pSensorProfile) {
        CSensorProfile& profile = *pSensorProfile;
        SetImageWindow(CHIP_RED_ON, profile.GetColorStartR(), profile.GetColorEndR());
        SetImageWindow(CHIP_GREEN_ON, profile.GetColorStartG(), profile.GetColorEndG());
        SetImageWindow(CHIP_BLUE_ON, profile.GetColorStartB(), profile.GetColorEndB());
    }
    g_RegisterImage[CHIP_OUTPUT_B] = kImageOutputBColour;
    RestartChip();
}

// The fourth light takes the green light's window; 0x5B keeps the template's value.
void CChipScanControl::InitSingleLightRegisters()
{
    LoadTemplateAndTiming();
    // Red and blue get zero windows even without a profile, replacing whatever the template put
    // there.
    SetImageWindow(CHIP_RED_ON, 0, 0);
    if (pSensorProfile)
        SetImageWindow(CHIP_GREEN_ON, pSensorProfile->GetColorStartF(), pSensorProfile->GetColorEndF());
    SetImageWindow(CHIP_BLUE_ON, 0, 0);
    RestartChip();
}

// Stops at the first write the chip did not take; the port counts it for
// the caller's CWriteWatch.
void CChipScanControl::RestartChip()
{
    // The && chain fixes the order of the writes, and without a port it ends at the first one.
    WriteChipRegister(CHIP_COMMAND, CHIP_CMD_IDLE) && WriteChipRegister(CHIP_RESET_SETUP_B, kResetSetupBefore) &&
        WriteChipRegister(CHIP_COMMAND, CHIP_CMD_RESET) && WriteChipRegister(CHIP_RESET_SETUP_A, 3) &&
        WriteChipRegister(CHIP_RESET_SETUP_B, 7) && WriteChipRegister(CHIP_COMMAND, CHIP_CMD_IDLE);
}
