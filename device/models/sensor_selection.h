// Which parameter set of the sensor profile is loaded, by the model's
// resolution mode (1: 300 dpi only, 2: 600 dpi only, 3: both).
#pragma once

class CSensorProfile;

// Calibration: mode 1 the 300-dpi set, every other mode the 600-dpi set.
void SelectSetForCalibration(CSensorProfile* profile, int resolutionMode);
// Scan start: mode 1 the 300-dpi set; mode 3 by the scan resolution (300 dpi
// or less: the 300-dpi set); any other mode keeps the loaded set.
void SelectSetForScanStart(CSensorProfile* profile, int resolutionMode, short scanResolution);
// Calibration-needed test: mode 1 the 300-dpi set; any other keeps the loaded set.
void SelectSetForCalibrationTest(CSensorProfile* profile, int resolutionMode);
