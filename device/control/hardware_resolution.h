// The resolutions the chip reads at. Below the sensor's resolution the chip
// reduces a line by one of the reduction codes of register 0x09; above it
// the sensor's pixels and lines are repeated an integer number of times.
// A request between them is read at the next hardware resolution above it
// and resampled to the request in the image path.
#pragma once

struct ReductionEntry {
    int sensorDpi;
    int dpi;   // resolution the chip delivers
    int code;  // register 0x09 bits 0-2; 0 native
};

extern const ReductionEntry kReductionTable[];
extern const int kReductionTableSize;

const int kLowestResolution = 50;

struct HardwareResolution {
    unsigned short scanDpi;  // what the chip reads at (g_ScanDpi)
    unsigned short factor;   // pixel and line repetition (g_ReplicationFactor)
};

// The smallest hardware resolution at or above res on a sensor of the given
// resolution; 0 for res below 50 or a sensor without a resolution.
int ChooseHardwareResolution(int res, int sensorDpi, HardwareResolution* hardware);
