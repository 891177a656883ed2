/*
 * Follows one sheet by the position of its leading edge in inches past the sensor line, negative
 * while still before it. Insert, Remove and Move change the sheet or that position and finish in
 * UpdateSensors, which reports a paper sensor only when its state has changed. SnapToLine and
 * Refill go through Move and Insert, so the same jam rules and events apply to them.
 */
#include "sim_paper.h"

namespace {

const double kExitDistance = 1.0;     // a trailing edge this far past the line has left the scanner
const float kBackingReflectance = 0.86f;
const double kLeadUnderLine = 0.5;   // a sheet laid under the line reaches this far past it

}  // namespace

CSimPaperPath::CSimPaperPath(CSimContext& context) : m_Context(context) { Reset(); }

void CSimPaperPath::Reset()
{
    m_Sheet.reset();
    m_bRefill = false;
    m_Prototype.reset();
    m_Lead = 0;
    m_JamAt = 0;
    m_Jammed = false;
    m_Ejected = 0;
    m_Sensor1 = false;
    m_Sensor2 = false;
    m_Backing[0] = m_Backing[1] = m_Backing[2] = kBackingReflectance;
    m_bBackingSet = false;
}

// An inserted sheet rests between the two sensors: sensor 1 sees it, and a
// backward feed never pushes it further out than that.
static double RestLead(const SimModel& model) { return -(model.sensor1Distance + model.sensor2Distance) / 2; }

bool CSimPaperPath::Insert(std::unique_ptr<CSimSheet> sheet, double jamAt)
{
    if (m_Sheet || !sheet)
        return false;
    // The copy is made before ownership passes on, so that Refill can feed an equal sheet once
    // this one is gone.
    m_Prototype = sheet->Clone();
    m_Sheet = std::move(sheet);
    m_Lead = m_Context.model.sheetAtLine ? kLeadUnderLine : RestLead(m_Context.model);
    m_JamAt = jamAt;
    m_Jammed = false;
    m_Context.PaperEvent(SIM_PAPER_INSERTED, m_Lead);
    UpdateSensors();
    return true;
}

void CSimPaperPath::Remove()
{
    if (!m_Sheet)
        return;
    m_Sheet.reset();
    m_Jammed = false;
    m_Context.PaperEvent(SIM_PAPER_REMOVED, m_Lead);
    UpdateSensors();
}

void CSimPaperPath::Move(double inches)
{
    if (!m_Sheet || m_Jammed || inches == 0)
        return;
    double lead = m_Lead + inches;
    // A jam position of 0 or less means no jam. With 3.0, a move from 2.9 to 3.2 stops at 3.0, and
    // later moves do nothing until the jam flag is cleared.
    if (inches > 0 && m_JamAt > 0 && lead >= m_JamAt) {
        lead = m_JamAt;
        m_Jammed = true;
    }
    double rest = RestLead(m_Context.model);
    // A sheet already further out than the rest position stays where it is, so a backward feed
    // never pulls it forward.
    if (inches < 0 && lead < rest)
        lead = m_Lead < rest ? m_Lead : rest;
    m_Lead = lead;
    if (m_Jammed)
        m_Context.PaperEvent(SIM_PAPER_JAMMED, m_Lead);
    if (m_Lead - m_Sheet->Length() > kExitDistance) {
        m_Sheet.reset();
        ++m_Ejected;
        m_Context.PaperEvent(SIM_PAPER_EJECTED, m_Lead);
    }
    UpdateSensors();
}

void CSimPaperPath::Refill()
{
    if (m_bRefill && !m_Sheet && m_Prototype)
        Insert(m_Prototype->Clone(), m_JamAt);
}

void CSimPaperPath::SnapToLine()
{
    if (m_Sheet && m_Lead < 0)
        Move(-m_Lead);
}

void CSimPaperPath::SetBacking(double red, double green, double blue)
{
    m_bBackingSet = true;
    m_Backing[0] = static_cast<float>(red);
    m_Backing[1] = static_cast<float>(green);
    m_Backing[2] = static_cast<float>(blue);
}

bool CSimPaperPath::Covers(double sensorDistance) const
{
    // The sensor sits at minus its distance. For an 11 inch sheet and a sensor 1 inch before the
    // line, this holds for leads from -1 up to, but not including, 10.
    return m_Sheet && m_Lead >= -sensorDistance && m_Lead - m_Sheet->Length() < -sensorDistance;
}

void CSimPaperPath::UpdateSensors()
{
    bool sensor1 = Covers(m_Context.model.sensor1Distance);
    bool sensor2 = Covers(m_Context.model.sensor2Distance);
    if (sensor1 != m_Sensor1)
        m_Context.PaperEvent(sensor1 ? SIM_PAPER_SENSOR1_ON : SIM_PAPER_SENSOR1_OFF, m_Lead);
    if (sensor2 != m_Sensor2)
        m_Context.PaperEvent(sensor2 ? SIM_PAPER_SENSOR2_ON : SIM_PAPER_SENSOR2_OFF, m_Lead);
    m_Sensor1 = sensor1;
    m_Sensor2 = sensor2;
}
