// Paper transport, sensors and buttons of the chip scan control: short
// sequences of single register writes and waits. Nothing here touches
// g_RegisterImage; what the moves leave in the chip stays until the next
// block write or move.
#include "../chip/chip_access.h"
#include "../chip/chip_register.h"
#include "../models/scanner_model.h"
#include "../transport/scanner_port.h"
#include "chip_scan_control.h"

namespace {

// Differs from the 0 and 1 of a successful read, so a failed read stays recognisable; a caller
// that tests only for nonzero would take it as paper.
const int kUnreadablePaper = 3;
// 550 in decimal, inside the 300 to 600 that FeedBack allows; SetSpeed sends it as 0x02, then
// 0x26.
const unsigned kReturnFeedSpeed = 0x0226;
const int kSlowestBackFeed = 300;
const int kFastestBackFeed = 600;
const int kLongestBackFeedMs = 10000;
const int kBackFeedRounds = 20;

const unsigned long kFeedEndMs = 600;
const unsigned long kFeedOnSettleMs = 1500;
const unsigned long kFeedOnNudgeMs = 100;
const unsigned long kCleanFirstRunMs = 1000;
const int kCleanRounds = 5;
const unsigned long kCleanRunMs = 500;
const unsigned long kCleanPauseMs = 100;

// Without a model the polarity is 0, so IsPaperOn takes a clear sensor bit as paper.
short PaperPolarity() { return pScannerModel ? pScannerModel->GetPaperPolarity() : 0; }

void Command(unsigned char command) { WriteChipRegister(CHIP_COMMAND, command); }

// The speed spans two registers, high byte first: 600 is 0x0258 and goes out as 0x02 and 0x58.
void SetSpeed(unsigned speed)
{
    WriteChipRegister(CHIP_MOVE_SPEED, static_cast<unsigned char>(speed >> 8));
    WriteChipRegister(CHIP_MOVE_SPEED + 1, static_cast<unsigned char>(speed));
}

int Limit(int value, int lowest, int highest) { return value < lowest ? lowest : value > highest ? highest : value; }

}  // namespace

int CChipScanControl::IsPaperOn()
{
    short polarity = PaperPolarity();
    unsigned char sensor;
    if (!ReadSensorByte(&sensor))
        return kUnreadablePaper;
    const int set = (sensor & CHIP_PAPER_SENSOR1) != 0;
    return polarity ? set : !set;
}

// Sensor 2 reads the other way round.
int CChipScanControl::IsPaperOn2()
{
    short polarity = PaperPolarity();
    unsigned char sensor;
    if (!ReadSensorByte(&sensor))
        return kUnreadablePaper;
    const int set = (sensor & CHIP_PAPER_SENSOR2) != 0;
    return polarity ? !set : set;
}

// Returns the masked bit itself, not 0 or 1, and applies no polarity. A failed read gives the same
// 0 as a clear bit.
int CChipScanControl::IsPaperRaw()
{
    unsigned char sensor;
    if (!ReadSensorByte(&sensor))
        return 0;
    return sensor & CHIP_PAPER_SENSOR1;
}

// Button 1, the one the single-button query stands for.
int CChipScanControl::IsButtonOn()
{
    unsigned char sensor;
    if (!ReadSensorByte(&sensor))
        return 0;
    return (sensor & CHIP_BUTTON1) != 0;
}

// The lowest-numbered pressed button wins.
short CChipScanControl::IsButtonDown()
{
    unsigned char sensor;
    if (!ReadSensorByte(&sensor))
        return 0;
    if (sensor & CHIP_BUTTON1)
        return 1;
    if (sensor & CHIP_BUTTON2)
        return 2;
    if (sensor & CHIP_BUTTON3)
        return 3;
    return 0;
}

// Paper sensor 1 as read (without the polarity) and button 3.
int CChipScanControl::GetSensorState()
{
    unsigned char sensor;
    if (!ReadSensorByte(&sensor))
        return 0;
    const bool sensor1 = (sensor & CHIP_PAPER_SENSOR1) != 0;
    const bool button3 = (sensor & CHIP_BUTTON3) != 0;
    // The result is 1 for the sensor alone, 2 for neither, 3 for both and 4 for the button alone,
    // which leaves 0 to mean a failed read.
    if (button3)
        return sensor1 ? 3 : 4;
    return sensor1 ? 1 : 2;
}

// Returns with the motor command still in force; FeedEnd, or another idle command, has to end it.
void CChipScanControl::FeedStart()
{
    WriteChipRegister(CHIP_MOTOR, CHIP_MOTOR_FORWARD);
    Command(CHIP_CMD_FORWARD);
}

void CChipScanControl::FeedEnd()
{
    // The feed runs on for this time before the idle command, and the caller is blocked meanwhile.
    ChipWait(kFeedEndMs);
    Command(CHIP_CMD_IDLE);
}

// A short nudge that pulls a newly inserted sheet in.
void CChipScanControl::FeedOn()
{
    ChipWait(kFeedOnSettleMs);
    WriteChipRegister(CHIP_MOTOR, CHIP_MOTOR_FORWARD);
    Command(CHIP_CMD_FORWARD);
    ChipWait(kFeedOnNudgeMs);
    Command(CHIP_CMD_IDLE);
}

// Borrows the step count registers for one move. They also hold the top skip of a page, so their
// old content is read first and put back after the command. The method neither waits for the move
// nor sends an idle command.
void CChipScanControl::StepMove(int steps, unsigned char command)
{
    const unsigned char keptHigh = ReadChipRegister(CHIP_STEP_COUNT);
    const unsigned char keptLow = ReadChipRegister(CHIP_STEP_COUNT + 1);
    WriteChipRegister(CHIP_MOTOR, CHIP_MOTOR_FORWARD);
    // Only the low 16 bits of steps reach the chip: 70000 would go out as 4464.
    WriteChipRegister(CHIP_STEP_COUNT, static_cast<unsigned char>(steps >> 8));
    WriteChipRegister(CHIP_STEP_COUNT + 1, static_cast<unsigned char>(steps));
    Command(command);
    WriteChipRegister(CHIP_STEP_COUNT, keptHigh);
    WriteChipRegister(CHIP_STEP_COUNT + 1, keptLow);
}

void CChipScanControl::FeedOnSteps(int steps) { StepMove(steps, CHIP_CMD_STEP_FORWARD); }

void CChipScanControl::FeedBackSteps(int steps) { StepMove(steps, CHIP_CMD_STEP_BACKWARD); }

// Backward at the fixed return speed.
void CChipScanControl::FeedPaperBack(int ms)
{
    SetSpeed(kReturnFeedSpeed);
    Command(CHIP_CMD_STEP_BACKWARD);
    // A negative time becomes 0, because the cast to unsigned would turn it into a very long wait.
    ChipWait(static_cast<unsigned long>(ms > 0 ? ms : 0));
    Command(CHIP_CMD_IDLE);
}

void CChipScanControl::FeedBack(int ms, int speed)
{
    speed = Limit(speed, kSlowestBackFeed, kFastestBackFeed);
    ms = Limit(ms, 0, kLongestBackFeedMs);
    SetSpeed(static_cast<unsigned>(speed));
    // Speed and command are sent again in each round. The division drops the remainder: 1010 ms
    // gives 20 waits of 50 ms, 1000 ms in all, and anything under 20 ms gives waits of 0.
    for (int round = 0; round < kBackFeedRounds; ++round) {
        SetSpeed(static_cast<unsigned>(speed));
        Command(CHIP_CMD_STEP_BACKWARD);
        ChipWait(static_cast<unsigned long>(ms / kBackFeedRounds));
    }
    Command(CHIP_CMD_IDLE);
}

// Sets no speed, so the move uses whatever the speed registers hold from before.
void CChipScanControl::RunBackward(int ms)
{
    Command(CHIP_CMD_BACKWARD);
    ChipWait(static_cast<unsigned long>(ms > 0 ? ms : 0));
    Command(CHIP_CMD_IDLE);
}

// About 7 s of motion, alternating forward and backward.
void CChipScanControl::Clean()
{
    Command(CHIP_CMD_FORWARD);
    ChipWait(kCleanFirstRunMs);
    Command(CHIP_CMD_IDLE);
    // Each round takes 1200 ms and runs equally long both ways, so the first run leaves one second
    // more forward than backward. The idle command and pause separate the changes of direction.
    for (int round = 0; round < kCleanRounds; ++round) {
        Command(CHIP_CMD_FORWARD);
        ChipWait(kCleanRunMs);
        Command(CHIP_CMD_IDLE);
        ChipWait(kCleanPauseMs);
        Command(CHIP_CMD_BACKWARD);
        ChipWait(kCleanRunMs);
        Command(CHIP_CMD_IDLE);
        ChipWait(kCleanPauseMs);
    }
}

// Ends the page: the chip reset and idle with the light off.
void CChipScanControl::EndScan()
{
    // Cleared before any chip access, so the page counts as closed even if the writes fail or
    // there is no port.
    m_bPageOpen = 0;
    Command(CHIP_CMD_IDLE);
    WriteChipRegister(CHIP_LIGHT, CHIP_LIGHT_OFF);
    if (pScannerPort)
        pScannerPort->ResetChip();
}

// Reset and idle are sent in either case; the flag only decides whether the power-down command
// follows.
void CChipScanControl::PowerDown(int flag)
{
    Command(CHIP_CMD_RESET);
    Command(CHIP_CMD_IDLE);
    if (flag)
        Command(CHIP_CMD_POWER_DOWN);
}
