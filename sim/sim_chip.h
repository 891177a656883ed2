// The scanner chip: 128 registers, the RAM banks behind the address and data
// registers, the command register with its motor runs, step moves and
// reads, and the sensor byte with the paper sensors and buttons.
#pragma once

#include <vector>

#include "sim_context.h"
#include "sim_lines.h"
#include "sim_paper.h"
#include "sim_sensor.h"

class CSimChip {
public:
    CSimChip(CSimContext& context, CSimPaperPath& paper);

    void PowerOn();
    void Write(unsigned reg, unsigned char value);
    // Any register but the image data.
    unsigned char Read(unsigned reg);
    // Image data; fewer bytes (none) while the chip is not reading.
    size_t ReadImage(unsigned char* out, size_t size);
    // Lets ms of virtual time pass for the motor; called before the clock moves on.
    void Advance(double ms);

    unsigned char Peek(unsigned reg) const;
    const std::vector<unsigned char>& Ram() const { return m_Ram; }
    void FillRamGarbage(unsigned seed);
    void SetButtons(int mask) { m_Buttons = mask & 7; }
    int GetElement(int clock, SimElement* element);
    void GetReadInfo(SimReadInfo* info) const { m_Lines.GetInfo(info); }

private:
    enum Motion { MOTION_NONE, MOTION_RUN, MOTION_STEPS };

    void Command(unsigned char value);
    void EndActivity();
    void StartMotion(Motion motion, int direction, double steps);
    void StartRead();
    const SimSensorSet& ActiveSet();
    unsigned long RamAddress() const;
    void SetRamAddress(unsigned long address);
    unsigned Word(unsigned reg) const { return m_Reg[reg] << 8 | m_Reg[reg + 1]; }

    CSimContext& m_Context;
    CSimPaperPath& m_Paper;
    unsigned char m_Reg[128];
    std::vector<unsigned char> m_Ram;
    CSimSensor m_Sensor;
    CSimLineEngine m_Lines;
    int m_Buttons = 0;
    bool m_PowerDown = false;
    bool m_Final = false;

    Motion m_Motion = MOTION_NONE;
    int m_Direction = 1;
    double m_StepsLeft = 0;
    double m_MsPerStep = 1;
    double m_Travel = 0;  // inches of the running motion
};
