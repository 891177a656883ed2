// The page geometry of CScannerApi: the page size in pixels at the requested
// resolution, the hardware resolution the chip reads it at (g_ScanDpi and
// g_ReplicationFactor) and the sensor pixels across the window at it.
#include "../chip/chip_access.h"
#include "../chip/chip_register.h"
#include "../chip/device_globals.h"
#include "../chip/scan_control.h"
#include "../models/scan_ui.h"
#include "../models/sensor_profile.h"
#include "../transport/scanner_port.h"
#include "hardware_resolution.h"
#include "scanner_api.h"

namespace {

const int kPixelStep = 4;          // rows of whole 32-bit words
const int kOneBitPixelStep = 32;   // in 1-bit modes
const int kPreviewPixelStep = 8;

struct PageGeometry {
    int width;
    int height;
    long sensorPixels;
    HardwareResolution hardware;
};

bool IsOneBitMode(int mode) { return mode == SCANMODE_BW || mode == SCANMODE_HALFTONE; }

int PixelsAcross(int dpi, int across, int step) { return dpi * across / 100 / step * step; }

// From settings whose frame is already limited; 0 for a resolution below
// 50 or a page without pixels. A preview is read at the sensor's
// resolution at most and never replicated.
int ComputeGeometry(const ScanSettings& settings, int preview, PageGeometry* page)
{
    if (!pSensorProfile)
        return 0;
    const int sensorDpi = pSensorProfile->GetDpi();
    int res = settings.res;
    if (preview && res > sensorDpi)
        res = sensorDpi;
    if (!ChooseHardwareResolution(res, sensorDpi, &page->hardware))
        return 0;
    const HardwareResolution& hardware = page->hardware;
    const int step = preview ? kPreviewPixelStep
                             : (IsOneBitMode(settings.scanMode) ? kOneBitPixelStep : kPixelStep) * hardware.factor;
    const int across = settings.right - settings.left;
    const int down = settings.bottom - settings.top;
    page->width = PixelsAcross(res, across, step);
    page->height = res * down / 100;
    if (page->width <= 0 || page->height <= 0)
        return 0;
    // The window the chip reads is the one of the hardware resolution.
    const int hardwareWidth = PixelsAcross(hardware.scanDpi * hardware.factor, across, step);
    page->sensorPixels = static_cast<long>(sensorDpi) * hardwareWidth / hardware.scanDpi / hardware.factor;
    return 1;
}

}  // namespace

void CScannerApi::SetPage(int width, int height, long sensorPixels, int* widthOut, int* heightOut)
{
    m_PageWidth = width;
    m_PageHeight = height;
    lScanWideCCD = sensorPixels;
    *widthOut = width;
    *heightOut = height;
}

int CScannerApi::GetPageDimension(const ScanSettings* settings, int* width, int* height)
{
    m_bPreview = 0;
    PageGeometry page;
    if (!settings || !pScanUI || !pScanUI->pS) {
        SetPage(0, 0, 0, width, height);
        return 0;
    }
    pScanUI->CopyFrom(settings);
    if (!ComputeGeometry(*pScanUI->pS, 0, &page)) {
        SetPage(0, 0, 0, width, height);
        return 0;
    }
    g_ScanDpi = page.hardware.scanDpi;
    g_ReplicationFactor = page.hardware.factor;
    SetPage(page.width, page.height, page.sensorPixels, width, height);
    return 1;
}

int CScannerApi::StartScanPage(const ScanSettings* settings, int* width, int* height)
{
    if (!PortIsOpen() || !pScanControl || !pScanUI || !pScanUI->pS || !settings)
        return 0;
    *width = m_PageWidth;
    *height = m_PageHeight;
    PageGeometry page;
    if (m_bPreview) {
        pScanUI->CopyFrom(settings);
        if (!ComputeGeometry(*pScanUI->pS, 1, &page))
            return 0;
        g_ReplicationFactor = 1;
        g_ScanDpi = page.hardware.scanDpi;
        SetPage(page.width, page.height, page.sensorPixels, width, height);
    } else {
        // The page of the last GetPageDimension, for settings that make one.
        ScanSettings limited = *settings;
        LimitScanFrame(limited);
        if (m_PageWidth <= 0 || m_PageHeight <= 0 || !ComputeGeometry(limited, 0, &page))
            return 0;
    }
    return pScanControl->StartScanPage(settings, width, height, lScanWideCCD);
}

int CScannerApi::EndScanPage()
{
    if (!PortIsOpen())
        return 0;
    if (g_ReplicationFactor > 1 && pScanControl)
        pScanControl->ReleaseLineBuffer();
    WriteChipRegister(CHIP_OUTPUT_A, 0x96);
    WriteChipRegister(CHIP_OUTPUT_B, 0x09);
    return 1;
}

short CScannerApi::GetImageBlock(void* buffer, short rows, const ScanSettings* settings, int width, int height)
{
    if (!pScanControl)
        return 0;
    return pScanControl->GetImageBlock(static_cast<unsigned char*>(buffer), rows, settings, width, height,
                                       m_bPreview);
}
