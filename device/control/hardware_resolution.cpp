/*
 * Finds the reading resolution by table search up to the sensor's own and by rounded-up division
 * above it, writing the caller's structure only when it returns 1.
 */
#include "hardware_resolution.h"

const ReductionEntry kReductionTable[] = {
    {600, 50, 7},  {600, 75, 6},  {600, 100, 5}, {600, 150, 4}, {600, 200, 3},
    {600, 300, 2}, {600, 400, 1}, {600, 600, 0},
    {300, 50, 5},  {300, 75, 4},  {300, 100, 3}, {300, 150, 2}, {300, 200, 1},
    {300, 300, 0},
};
const int kReductionTableSize = sizeof kReductionTable / sizeof kReductionTable[0];

namespace {

// A 300-dpi sensor reads 400 dpi as 200 dpi with every pixel and line doubled.
const int kDoubledOnLowSensor = 400;
const unsigned short kDoubledFrom = 200;

}  // namespace

int ChooseHardwareResolution(int res, int sensorDpi, HardwareResolution* hardware)
{
    if (res < kLowestResolution || sensorDpi <= 0)
        return 0;
    if (res <= sensorDpi) {
        // Native resolution is the fallback when no entry is closer. On a 600-dpi sensor, 120
        // picks 150 whatever the table's order.
        int best = sensorDpi;
        for (int i = 0; i < kReductionTableSize; ++i) {
            const ReductionEntry& entry = kReductionTable[i];
            if (entry.sensorDpi == sensorDpi && entry.dpi >= res && entry.dpi < best)
                best = entry.dpi;
        }
        *hardware = HardwareResolution{static_cast<unsigned short>(best), 1};
        return 1;
    }
    // A request for 350 is read at 200 and doubled to 400.
    if (sensorDpi == 300 && res <= kDoubledOnLowSensor) {
        *hardware = HardwareResolution{kDoubledFrom, 2};
        return 1;
    }
    // Rounds up so the result covers the request: 500 on a 300-dpi sensor gives 799 / 300 = 2,
    // hence 600.
    const int factor = (res + sensorDpi - 1) / sensorDpi;
    *hardware = HardwareResolution{static_cast<unsigned short>(sensorDpi), static_cast<unsigned short>(factor)};
    return 1;
}
