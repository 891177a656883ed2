// The paper path: one sheet at most, its leading edge's position relative to
// the sensor line, the two paper sensors before the line and the exit after it.
#pragma once

#include <memory>

#include "sim_context.h"
#include "sim_sheet.h"

class CSimPaperPath {
public:
    explicit CSimPaperPath(CSimContext& context);

    void Reset();
    bool Insert(std::unique_ptr<CSimSheet> sheet, double jamAt);
    void Remove();
    // The rollers turn by this many inches (negative: backward).
    void Move(double inches);
    // Pulls a sheet that has not reached the line up to it.
    void SnapToLine();

    const CSimSheet* Sheet() const { return m_Sheet.get(); }
    double Lead() const { return m_Lead; }
    bool CoversSensor1() const { return m_Sensor1; }
    bool CoversSensor2() const { return m_Sensor2; }
    bool Jammed() const { return m_Jammed; }
    int Ejected() const { return m_Ejected; }

    // A backing set here outlasts sheets; until then a sheet with its own
    // backing shows it.
    void SetBacking(double red, double green, double blue);
    const float* Backing() const
    {
        return !m_bBackingSet && m_Sheet && m_Sheet->Backing() ? m_Sheet->Backing() : m_Backing;
    }

    // With refill on, an empty feeder takes another sheet like the last one
    // inserted when Refill is called (the chip does so when its paper sensor
    // is read with the motor still), as a user feeds the next page.
    void SetRefill(bool refill) { m_bRefill = refill; }
    void Refill();

private:
    bool Covers(double sensorDistance) const;
    void UpdateSensors();

    CSimContext& m_Context;
    std::unique_ptr<CSimSheet> m_Sheet;
    double m_Lead;
    double m_JamAt;
    bool m_Jammed;
    int m_Ejected;
    bool m_Sensor1;
    bool m_Sensor2;
    float m_Backing[3];
    bool m_bBackingSet;
    bool m_bRefill;
    std::unique_ptr<CSimSheet> m_Prototype;
};
