// The sensor's elements, each at an absolute pixel clock: its dark level per
// channel and how much of each light reaches it. Seeded flaws: a small dark
// variation, one hot element, a fall-off towards both ends with a ripple,
// and one weak element.
#pragma once

#include "scansim.h"

class CSimSensor {
public:
    void Configure(const SimSensorSet& set, unsigned seed);

    bool Valid(int clock) const { return clock >= m_First && clock < m_First + m_Pixels; }
    int HotClock() const { return m_First + m_Pixels * 3 / 8; }
    int WeakClock() const { return m_First + m_Pixels * 5 / 8; }
    double Dark(int channel, int clock) const;
    // light: 0 red, 1 green, 2 blue, 3 the fourth light.
    double Illumination(int light, int clock) const;

private:
    int m_First = 0;
    int m_Pixels = 0;
    unsigned m_Seed = 0;
};
