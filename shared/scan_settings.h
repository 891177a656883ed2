// The scan-settings record both libraries share: 43 signed 16-bit fields,
// 86 bytes, no padding. The data source owns it; the device library copies it.
#pragma once

#include <cstddef>
#include <cstdint>

enum ScanMode : int16_t {
    SCANMODE_GRAY = 1,
    SCANMODE_BW = 2,
    SCANMODE_HALFTONE = 3,
    SCANMODE_COLOR = 4,
    SCANMODE_GRAY8 = 64,  // only a preset read from the profile brings it in; scanned as grey
};

#pragma pack(push, 1)

struct ChannelTone {
    int16_t bright;     // -100..100
    int16_t contrast;   // -100..100
    int16_t gamma;      // tenths, 10 = 1.0
    int16_t highlight;  // white point
    int16_t shadow;     // black point
};

struct ScanSettings {
    int16_t scanMode;
    int16_t scanSize;  // paper size 1..8, 0 = frame set by the user
    int16_t res;
    ChannelTone tone[4];  // master, red, green, blue
    int16_t halftone;
    int16_t reserved;
    int16_t compress;
    int16_t trimEdge;
    int16_t deskew;
    int16_t scanPage;
    int16_t autoScan;
    int16_t paperSource;
    int16_t qualityScan;
    int16_t threshold;
    int16_t filterType;
    int16_t inversion;
    int16_t colorMatch;
    int16_t channel;
    int16_t top;  // scan frame, hundredths of an inch
    int16_t left;
    int16_t bottom;
    int16_t right;
    int16_t paperType;
    int16_t exposureTime;
};

#pragma pack(pop)

static_assert(sizeof(ChannelTone) == 10, "ChannelTone layout");
static_assert(sizeof(ScanSettings) == 86, "ScanSettings layout");
static_assert(offsetof(ScanSettings, scanMode) == 0, "ScanSettings layout");
static_assert(offsetof(ScanSettings, scanSize) == 2, "ScanSettings layout");
static_assert(offsetof(ScanSettings, res) == 4, "ScanSettings layout");
static_assert(offsetof(ScanSettings, tone) == 6, "ScanSettings layout");
static_assert(offsetof(ScanSettings, halftone) == 46, "ScanSettings layout");
static_assert(offsetof(ScanSettings, reserved) == 48, "ScanSettings layout");
static_assert(offsetof(ScanSettings, compress) == 50, "ScanSettings layout");
static_assert(offsetof(ScanSettings, paperSource) == 60, "ScanSettings layout");
static_assert(offsetof(ScanSettings, threshold) == 64, "ScanSettings layout");
static_assert(offsetof(ScanSettings, filterType) == 66, "ScanSettings layout");
static_assert(offsetof(ScanSettings, channel) == 72, "ScanSettings layout");
static_assert(offsetof(ScanSettings, top) == 74, "ScanSettings layout");
static_assert(offsetof(ScanSettings, left) == 76, "ScanSettings layout");
static_assert(offsetof(ScanSettings, bottom) == 78, "ScanSettings layout");
static_assert(offsetof(ScanSettings, right) == 80, "ScanSettings layout");
static_assert(offsetof(ScanSettings, paperType) == 82, "ScanSettings layout");
static_assert(offsetof(ScanSettings, exposureTime) == 84, "ScanSettings layout");
