#include "scan_ui.h"

#include <new>

#include "sensor_profile.h"

CScanUI* pScanUI = nullptr;

namespace {

const int kWidestFrame = 850;  // hundredths of an inch

// The sensor's width in hundredths of an inch, truncated, so the window
// built from the frame ends on the sensor's last pixel at the latest.
int SensorWidth()
{
    if (!pSensorProfile || pSensorProfile->GetDpi() <= 0)
        return kWidestFrame;
    return pSensorProfile->GetPixelsPerLine() * 100 / pSensorProfile->GetDpi();
}

}  // namespace

CScanUI::CScanUI() : pS(new (std::nothrow) ScanSettings()) {}

CScanUI::~CScanUI() { delete pS; }

void LimitScanFrame(ScanSettings& settings)
{
    int widest = SensorWidth();
    if (widest > kWidestFrame)
        widest = kWidestFrame;
    if (settings.right > widest)
        settings.right = static_cast<int16_t>(widest);
    if (settings.left < 0)
        settings.left = 0;
    if (settings.top < 0)
        settings.top = 0;
}

void CScanUI::CopyFrom(const ScanSettings* settings)
{
    if (!pS || !settings)
        return;
    *pS = *settings;
    LimitScanFrame(*pS);
}
