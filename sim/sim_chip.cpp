/*
 * Models a register-driven scanner chip on top of a shared paper path, a line engine and a context
 * that collects warnings, events and virtual time. Writes land in the register array, except that
 * the RAM data register goes through a moving address into RAM and the command register starts or
 * ends activity. Peek computes a value without side effects, and Read adds them. An accepted
 * command first closes the running activity, so its travel is logged before the next one begins.
 * Motor motions then progress through Advance, while reads are handed to the line engine.
 */
#include "sim_chip.h"

#include <algorithm>
#include <cstring>

#include "../device/chip/chip_register.h"

namespace {

const unsigned long kRamSize = 16 * kChipRamBankSize;
const unsigned char kReversedBit = 0x20;  // of the motor control register
const unsigned char kFirstScrambledRegister = 0x08;  // power-on garbage from here on

}  // namespace

CSimChip::CSimChip(CSimContext& context, CSimPaperPath& paper)
    : m_Context(context), m_Paper(paper), m_Ram(kRamSize), m_Lines(context, paper, m_Ram.data())
{
    PowerOn();
}

void CSimChip::PowerOn()
{
    // Registers power up holding garbage, so a missing write shows; the
    // address and command registers start at 0.
    std::memset(m_Reg, 0, sizeof m_Reg);
    // The garbage derives from the model's seed and the register number rather than from a random
    // source.
    for (unsigned r = kFirstScrambledRegister; r < sizeof m_Reg; ++r)
        m_Reg[r] = static_cast<unsigned char>(SimHashUnit(m_Context.model.seed, r, 0x5EED) * 128 + 128);
    std::fill(m_Ram.begin(), m_Ram.end(), 0);
    // The channels use banks 1, 5 and 9 for white and 2, 6 and 10 for gamma; the other banks stay
    // zero.
    for (unsigned channel = 0; channel < 3; ++channel) {
        unsigned char* white = &m_Ram[ChipRamBankAddress(4 * channel + 1)];
        unsigned char* gamma = &m_Ram[ChipRamBankAddress(4 * channel + 2)];
        // Words are stored high byte first, so setting the even bytes is enough; the odd ones keep
        // the zero from above.
        for (unsigned long i = 0; i < kChipRamBankSize; i += 2)
            white[i] = 0x40;  // 0x4000: a gain of 1
        // Dropping the low four bits makes a linear table: entry 160 holds 10.
        for (unsigned e = 0; e < kChipGammaTableSize; ++e)
            gamma[e] = static_cast<unsigned char>(e / 16);
    }
    m_Buttons = 0;
    m_PowerDown = false;
    m_Final = false;
    // Motion is dropped here without a paper event, unlike in EndActivity. Direction, steps left
    // and step time may stay stale, because Advance ignores them until StartMotion has set them.
    m_Motion = MOTION_NONE;
    m_Travel = 0;
    m_Lines.Stop();
}

void CSimChip::FillRamGarbage(unsigned seed)
{
    // This also overwrites the white and gamma tables that PowerOn laid down.
    for (unsigned long i = 0; i < kRamSize; ++i)
        m_Ram[i] = static_cast<unsigned char>(SimHashUnit(seed, i, 0xBAD) * 128 + 128);
}

unsigned long CSimChip::RamAddress() const
{
    // The address is 24 bits, high byte first: 0x01, 0x02, 0x03 give 0x010203.
    return static_cast<unsigned long>(m_Reg[CHIP_RAM_ADDRESS]) << 16 | m_Reg[CHIP_RAM_ADDRESS + 1] << 8 |
           m_Reg[CHIP_RAM_ADDRESS + 2];
}

void CSimChip::SetRamAddress(unsigned long address)
{
    m_Reg[CHIP_RAM_ADDRESS] = static_cast<unsigned char>(address >> 16);
    m_Reg[CHIP_RAM_ADDRESS + 1] = static_cast<unsigned char>(address >> 8);
    m_Reg[CHIP_RAM_ADDRESS + 2] = static_cast<unsigned char>(address);
}

void CSimChip::Write(unsigned reg, unsigned char value)
{
    if (reg >= sizeof m_Reg) {
        m_Context.Warning("write of 0x%02X to register 0x%02X, past the registers", value, reg);
        return;
    }
    switch (reg) {
    case CHIP_IMAGE_DATA:
    case CHIP_STATUS:
    case CHIP_SENSOR:
        m_Context.Warning("write of 0x%02X to read-only register 0x%02X", value, reg);
        return;
    case CHIP_RAM_DATA: {
        unsigned long address = RamAddress();
        if (address < kRamSize)
            m_Ram[address] = value;
        else
            m_Context.Warning("RAM write at 0x%06lX, past the RAM", address);
        // The address advances even when the byte was refused, and wraps from 0xFFFFFF to 0.
        SetRamAddress((address + 1) & 0xFFFFFF);
        return;
    }
    case CHIP_COMMAND:
        Command(value);
        return;
    default:
        m_Reg[reg] = value;
    }
}

unsigned char CSimChip::Peek(unsigned reg) const
{
    if (reg >= sizeof m_Reg)
        return 0;
    switch (reg) {
    case CHIP_STATUS:
        // The moving bit covers both a motor command and the motor of a running read.
        return static_cast<unsigned char>((m_Lines.Reading() ? SIM_STATUS_READING : 0) |
                                          (m_Motion != MOTION_NONE || m_Lines.MotorOn() ? SIM_STATUS_MOVING : 0) |
                                          (m_PowerDown ? SIM_STATUS_POWER_DOWN : 0) | (m_Final ? SIM_STATUS_FINAL : 0));
    case CHIP_SENSOR:
        // Sensor 1 reads 0 while paper covers it, sensor 2 reads 1.
        return static_cast<unsigned char>((m_Paper.CoversSensor1() ? 0 : CHIP_PAPER_SENSOR1) |
                                          (m_Paper.CoversSensor2() ? CHIP_PAPER_SENSOR2 : 0) | m_Buttons << 2);
    case CHIP_RAM_DATA: {
        unsigned long address = RamAddress();
        // Neither warns nor advances the address, so looking at RAM does not disturb a transfer.
        return address < kRamSize ? m_Ram[address] : 0;
    }
    default:
        return m_Reg[reg];
    }
}

unsigned char CSimChip::Read(unsigned reg)
{
    if (reg >= sizeof m_Reg) {
        m_Context.Warning("read of register 0x%02X, past the registers", reg);
        return 0;
    }
    // A sensor read while the chip is idle and holds no sheet lets the paper path refill. It comes
    // before Peek, so the value returned already shows the result.
    if (reg == CHIP_SENSOR && !m_Paper.Sheet() && m_Motion == MOTION_NONE && !m_Lines.Reading())
        m_Paper.Refill();
    unsigned char value = Peek(reg);
    // The value was taken at the old address; moving on before Peek would skip a byte.
    if (reg == CHIP_RAM_DATA)
        SetRamAddress((RamAddress() + 1) & 0xFFFFFF);
    return value;
}

size_t CSimChip::ReadImage(unsigned char* out, size_t size) { return m_Lines.Read(out, size); }

void CSimChip::EndActivity()
{
    // Holds what Advance has moved so far, or the pull-in and top skip of a read.
    double travel = m_Travel;
    if (m_Lines.Reading()) {
        travel += m_Lines.Travel();
        m_Lines.Stop();
    }
    // A motion is logged even with zero travel, a read only if the paper moved.
    if (m_Motion != MOTION_NONE || travel != 0)
        m_Context.PaperEvent(SIM_PAPER_MOVED, m_Paper.Lead(), travel);
    m_Motion = MOTION_NONE;
    m_Travel = 0;
}

void CSimChip::StartMotion(Motion motion, int direction, double steps)
{
    if (m_Reg[CHIP_MOTOR] & kReversedBit)
        direction = -direction;
    unsigned speed = Word(CHIP_MOVE_SPEED);
    // A zero speed would make the step time 0, and Advance divides by it.
    if (speed == 0) {
        m_Context.Warning("move speed 0 read as 1");
        speed = 1;
    }
    m_Context.SheetMoves(m_Paper.Sheet() != nullptr);
    m_Motion = motion;
    m_Direction = direction;
    m_StepsLeft = steps;
    m_MsPerStep = kMotorClocksPerUnit * speed / kPixelClocksPerMs;
}

const SimSensorSet& CSimChip::ActiveSet()
{
    const SimModel& model = m_Context.model;
    // The first set with the mode wins. The fallback needs the model to hold at least one set.
    for (int s = 0; s < model.setCount; ++s)
        if (model.sets[s].sensorMode == m_Reg[CHIP_SENSOR_MODE])
            return model.sets[s];
    m_Context.Warning("sensor mode 0x%02X selects no sensor set; the first one reads", m_Reg[CHIP_SENSOR_MODE]);
    return model.sets[0];
}

void CSimChip::StartRead()
{
    const SimSensorSet& set = ActiveSet();
    m_Sensor.Configure(set, m_Context.model.seed);
    unsigned char motor = m_Reg[CHIP_MOTOR];
    if (motor & 0x10) {
        // The chip pulls the sheet in, then skips the top in sensor lines.
        m_Context.SheetMoves(m_Paper.Sheet() != nullptr);
        double before = m_Paper.Lead();
        if (m_Context.snapToLine)
            m_Paper.SnapToLine();
        // The step count is in lines of the sensor set: 150 at 300 dpi skips half an inch,
        // backwards if the reversed bit is set.
        double skip = static_cast<double>(Word(CHIP_STEP_COUNT)) / set.dpi * ((motor & kReversedBit) ? -1 : 1);
        m_Paper.Move(skip);
        // Taken as a difference of positions, so it includes the snap as well as the skip.
        m_Travel = m_Paper.Lead() - before;
    }
    // Comes last, so that the line engine starts with the paper in place and the sensor
    // configured.
    m_Lines.Start(m_Reg, set, m_Sensor);
}

void CSimChip::Command(unsigned char value)
{
    // Logged before the power check, so ignored commands appear in the list too.
    m_Context.commands.push_back(SimCommand{m_Context.timeMs, value});
    m_Reg[CHIP_COMMAND] = value;
    // While powered down or final, just these four commands act; an ignored one also leaves the
    // current activity alone.
    if ((m_PowerDown || m_Final) && value != CHIP_CMD_RESET && value != CHIP_CMD_IDLE &&
        value != CHIP_CMD_POWER_DOWN && value != CHIP_CMD_FINAL) {
        m_Context.Warning("command 0x%02X ignored while the chip is powered down", value);
        return;
    }
    EndActivity();
    switch (value) {
    case CHIP_CMD_IDLE:
        break;
    case CHIP_CMD_FORWARD:
        StartMotion(MOTION_RUN, 1, 0);
        break;
    case CHIP_CMD_BACKWARD:
        StartMotion(MOTION_RUN, -1, 0);
        break;
    case CHIP_CMD_READ:
        StartRead();
        break;
    case CHIP_CMD_STEP_FORWARD:
        // A count of 0 ends at the next Advance without moving, whereas the backward command runs
        // on.
        StartMotion(MOTION_STEPS, 1, Word(CHIP_STEP_COUNT));
        break;
    case CHIP_CMD_STEP_BACKWARD:
        // Without a step count it runs until the next command.
        if (Word(CHIP_STEP_COUNT))
            StartMotion(MOTION_STEPS, -1, Word(CHIP_STEP_COUNT));
        else
            StartMotion(MOTION_RUN, -1, 0);
        break;
    case CHIP_CMD_POWER_DOWN:
        m_PowerDown = true;
        break;
    case CHIP_CMD_RESET:
        // Clears the two power flags; registers and RAM keep their contents.
        m_PowerDown = false;
        m_Final = false;
        break;
    case CHIP_CMD_FINAL:
        m_Final = true;
        break;
    default:
        m_Context.Warning("unknown command 0x%02X", value);
    }
}

void CSimChip::Advance(double ms)
{
    if (m_Motion == MOTION_NONE || ms <= 0)
        return;
    double steps = ms / m_MsPerStep;
    bool done = false;
    // With 2 ms per step, 10 steps left and 50 ms to pass, the 25 possible steps are cut to 10 and
    // the motion is done after 20 ms.
    if (m_Motion == MOTION_STEPS && steps >= m_StepsLeft) {
        steps = m_StepsLeft;
        done = true;
    }
    m_StepsLeft -= steps;
    double inches = m_Direction * steps / m_Context.model.motorDpi;
    m_Paper.Move(inches);
    m_Travel += inches;
    if (done) {
        // The move ends part-way through this time: log it when it ended.
        double now = m_Context.timeMs;
        // The clock still stands at the start of the interval, so the end is start plus step time;
        // the event takes its time from the context, which is restored afterwards.
        m_Context.timeMs = now + steps * m_MsPerStep;
        m_Context.PaperEvent(SIM_PAPER_MOVED, m_Paper.Lead(), m_Travel);
        m_Context.timeMs = now;
        m_Motion = MOTION_NONE;
        m_Travel = 0;
    }
}

int CSimChip::GetElement(int clock, SimElement* element)
{
    // A local sensor is configured, so the one a running read uses stays untouched.
    CSimSensor sensor;
    sensor.Configure(ActiveSet(), m_Context.model.seed);
    // For an invalid clock the caller's record is left unchanged.
    if (!sensor.Valid(clock))
        return 0;
    for (int c = 0; c < 3; ++c)
        element->dark[c] = sensor.Dark(c, clock);
    for (int l = 0; l < 4; ++l)
        element->illumination[l] = sensor.Illumination(l, clock);
    return 1;
}
