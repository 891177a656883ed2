// The device library's copy of the caller's scan settings. The page
// geometry, the page start and the image path read pS; the caller's record
// is never written.
#pragma once

#include "../../shared/scan_settings.h"

class CScanUI {
public:
    // pS is zeroed until the first CopyFrom; null when it could not be allocated.
    CScanUI();
    virtual ~CScanUI();
    CScanUI(const CScanUI&) = delete;
    CScanUI& operator=(const CScanUI&) = delete;

    // Copies all 43 fields, then keeps the frame on the sensor: right at most
    // 850 and at most the sensor's width (pSensorProfile), left and top not
    // negative (hundredths of an inch).
    void CopyFrom(const ScanSettings* settings);

    ScanSettings* pS;
};

// The frame limits of CopyFrom, applied in place.
void LimitScanFrame(ScanSettings& settings);

extern CScanUI* pScanUI;
