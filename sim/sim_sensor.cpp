/*
 * Works out each element's dark level and light from the seed and its absolute clock, without a
 * stored table. Configure must come first, since Illumination divides by half the pixel count.
 */
#include "sim_sensor.h"

#include "sim_context.h"

namespace {

const double kDarkLevel[3] = {2.0, 6.0, 14.0};  // raw levels, red, green, blue
const double kDarkVariation = 1.5;
const double kHotExtra = 40.0;
const double kFallOff = 0.12;  // light lost at the ends of the line
const double kRipple = 0.02;
const double kWeakFactor = 0.55;

}  // namespace

void CSimSensor::Configure(const SimSensorSet& set, unsigned seed)
{
    m_First = set.startPixel;
    m_Pixels = set.pixels;
    m_Seed = seed;
}

double CSimSensor::Dark(int channel, int clock) const
{
    double level = kDarkLevel[channel] + kDarkVariation * SimHashUnit(m_Seed, clock, channel);
    if (clock == HotClock())
        level += kHotExtra;
    return level;
}

double CSimSensor::Illumination(int light, int clock) const
{
    double half = m_Pixels / 2.0;
    // Runs from -1 at the first element to almost 1 at the last; t = 0.5 leaves 0.97 before the
    // ripple.
    double t = (clock - m_First - half) / half;
    double value = (1.0 - kFallOff * t * t) * (1.0 + kRipple * SimHashUnit(m_Seed, clock, 10 + light));
    if (clock == WeakClock())
        value *= kWeakFactor;
    return value;
}
