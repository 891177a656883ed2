// The sensors of the catalogue as data: each parameter set and each
// sensor's light windows (pixel clocks, on to off). Header-only, so the
// simulator can describe the same sensors.
#pragma once

enum SensorProfileKind {
    SENSOR_PROFILE_A,
    SENSOR_PROFILE_B,
    SENSOR_PROFILE_C,
    SENSOR_PROFILE_D,
    SENSOR_PROFILE_E,
    SENSOR_PROFILE_F,
    SENSOR_PROFILE_G,
    SENSOR_PROFILE_H,
    SENSOR_PROFILE_I,
    SENSOR_PROFILE_COUNT
};

struct SensorParameterSet {
    int dpi;
    int startPixel;
    int linePeriod;
    int pixelsPerLine;
    int register11Value;
    int fileDigit;
    const char* sectionName;  // 12 characters
};

struct SensorWindow {
    int on;
    int off;
};

struct SensorLightWindows {
    SensorWindow colorR, colorG, colorB;
    SensorWindow grayR, grayG, grayB;
    SensorWindow colorF, grayF;  // the fourth light; 0 to 0 on sensors without one
};

const int kSensorRegister8Value = 10;
const int kSensorClockBase = 1200;

//                                           dpi start period pixels 0x0B digit section
inline constexpr SensorParameterSet kSetA600 = {600, 87, 1500, 1376, 13, 6, "Shadding 600"};
inline constexpr SensorParameterSet kSetB600 = {600, 56, 3000, 2744, 13, 6, "Shadding 600"};
inline constexpr SensorParameterSet kSetC600 = {600, 87, 1500, 1344, 13, 6, "Shadding 600"};
inline constexpr SensorParameterSet kSetD600 = {600, 122, 6000, 5157, 13, 6, "Shadding 600"};
inline constexpr SensorParameterSet kSetD300 = {300, 81, 5200, 2426, 9, 3, "Shadding 300"};
inline constexpr SensorParameterSet kSetE600 = {600, 23, 5300, 5184, 13, 6, "Shadding 600"};
inline constexpr SensorParameterSet kSetE300 = {300, 11, 4000, 2592, 9, 3, "Shadding 300"};
inline constexpr SensorParameterSet kSetF600 = {600, 22, 1500, 1344, 13, 6, "Shadding 600"};
// Shared by A, B, C and F; no catalogue row loads it.
inline constexpr SensorParameterSet kSetShared300 = {300, 11, 700, 672, 9, 3, "Shadding 300"};
inline constexpr SensorParameterSet kSetG600 = {600, 23, 2600, 2496, 13, 6, "Shadding 600"};
inline constexpr SensorParameterSet kSetG300 = {300, 11, 2600, 1248, 9, 3, "Shadding 300"};
inline constexpr SensorParameterSet kSetH600 = {600, 23, 3200, 3072, 13, 6, "Shadding 600"};
inline constexpr SensorParameterSet kSetH300 = {300, 11, 1600, 1536, 9, 3, "Shadding 300"};
// Profile I's only set, loaded by both selections.
inline constexpr SensorParameterSet kSetI300 = {300, 4, 3200, 2592, 9, 3, "Shadding 300"};

struct SensorProfileData {
    const SensorParameterSet* set600;
    const SensorParameterSet* set300;
    SensorLightWindows windows;
};

// Indexed by SensorProfileKind.
inline constexpr SensorProfileData kSensorProfiles[SENSOR_PROFILE_COUNT] = {
    // 600-dpi set, 300-dpi set; windows: colour R, G, B; one-line R, G, B;
    // fourth light; fourth light one-line
    {&kSetA600, &kSetShared300,
     {{10, 500}, {10, 500}, {10, 500}, {10, 500}, {10, 500}, {10, 500}, {0, 0}, {0, 0}}},
    {&kSetB600, &kSetShared300,
     {{10, 500}, {10, 500}, {10, 500}, {10, 500}, {10, 500}, {10, 500}, {0, 0}, {0, 0}}},
    {&kSetC600, &kSetShared300,
     {{10, 500}, {10, 500}, {10, 500}, {10, 500}, {10, 500}, {10, 500}, {0, 0}, {0, 0}}},
    {&kSetD600, &kSetD300,
     {{10, 300}, {10, 300}, {10, 300}, {10, 100}, {110, 200}, {210, 300}, {0, 0}, {0, 0}}},
    {&kSetE600, &kSetE300,
     {{500, 1000}, {500, 1000}, {500, 1000}, {510, 800}, {810, 1100}, {1110, 1600}, {0, 0}, {0, 0}}},
    {&kSetF600, &kSetShared300,
     {{10, 500}, {10, 500}, {10, 500}, {10, 500}, {10, 500}, {10, 500}, {0, 0}, {0, 0}}},
    {&kSetG600, &kSetG300,
     {{10, 500}, {10, 500}, {10, 500}, {10, 300}, {310, 600}, {610, 900}, {0, 0}, {0, 0}}},
    {&kSetH600, &kSetH300,
     {{10, 1000}, {10, 1000}, {10, 1000}, {10, 300}, {310, 600}, {610, 900}, {10, 500}, {10, 500}}},
    {&kSetI300, &kSetI300,
     {{2600, 3000}, {2600, 3000}, {2600, 3000}, {2600, 2800}, {2804, 3000}, {3004, 3190}, {0, 0}, {0, 0}}},
};
