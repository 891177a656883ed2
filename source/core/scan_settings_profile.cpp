#include "scan_settings_profile.h"

#include "data_source_app.h"

// Until the profile keys are read, a session starts from the settings an
// empty profile gives.
int LoadScanSettings(const char* /*name*/)
{
    ScanSettings& s = theApp.m_ScanSettings;
    const int16_t reserved = s.reserved;
    s = ScanSettings();
    s.reserved = reserved;
    s.scanMode = SCANMODE_COLOR;
    s.res = 300;
    for (ChannelTone& t : s.tone) {
        t.bright = 0;
        t.contrast = 0;
        t.gamma = 10;
        t.highlight = 255;
        t.shadow = 0;
    }
    s.halftone = 1;
    s.threshold = 128;
    s.bottom = 1100;
    s.right = 850;
    return 1;
}
