// The chip scan control with its page start recorded instead of run, so a
// test sees the geometry the scanner interface object hands to it.
#pragma once

#include "device/control/chip_scan_control.h"

class CRecordingControl : public CChipScanControl {
public:
    using CChipScanControl::CChipScanControl;

    int StartScanPage(const ScanSettings*, int* width, int* height, long sensorPixels) override
    {
        ++m_Starts;
        m_Width = *width;
        m_Height = *height;
        m_SensorPixels = sensorPixels;
        return 1;
    }
    void ReleaseLineBuffer() override
    {
        ++m_Releases;
        CChipScanControl::ReleaseLineBuffer();
    }

    int m_Starts = 0;
    int m_Width = -1;
    int m_Height = -1;
    long m_SensorPixels = -1;
    int m_Releases = 0;
};

// Replaces the model's scan control; the model deletes it.
CRecordingControl* InstallRecordingControl(int motorDpi, int fastStepSize);
