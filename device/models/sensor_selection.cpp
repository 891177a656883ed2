/*
 * Turns the model's resolution mode into a call of one of the profile's two selection methods, and
 * does nothing when the profile is null.
 */
#include "sensor_selection.h"

#include "sensor_profile.h"

void SelectSetForCalibration(CSensorProfile* profile, int resolutionMode)
{
    if (!profile)
        return;
    if (resolutionMode == 1)
        profile->Select300Dpi();
    else
        profile->Select600Dpi();
}

void SelectSetForScanStart(CSensorProfile* profile, int resolutionMode, short scanResolution)
{
    if (!profile)
        return;
    // In mode 3 a scan at 301 dpi already takes the 600-dpi set.
    if (resolutionMode == 1)
        profile->Select300Dpi();
    else if (resolutionMode == 3 && scanResolution > 300)
        profile->Select600Dpi();
    else if (resolutionMode == 3)
        profile->Select300Dpi();
}

void SelectSetForCalibrationTest(CSensorProfile* profile, int resolutionMode)
{
    if (profile && resolutionMode == 1)
        profile->Select300Dpi();
}
