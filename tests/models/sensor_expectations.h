// What each sensor of the catalogue must report: its parameter sets and
// light windows, written out independently of the library's tables.
#pragma once

#include "device/models/sensor_profile_sets.h"

// Holds the values each sensor profile must report, as plain literals that the profile and
// catalogue tests compare with the getters. An entry joins the set loaded for 600 dpi, the set
// loaded for 300 dpi and the light windows, which belong to the profile and stay the same
// whichever set is loaded. The table is also indexed by profile kind, so its entries must keep the
// order of the enum.
struct ExpectedSet {
    int dpi, startPixel, linePeriod, pixels, register11, fileDigit;
    const char* section;
};

// colour R/G/B on-off, one-line R/G/B on-off, fourth light, fourth one-line.
struct ExpectedWindows {
    int color[6];
    // Start and end alternate. In profile D {10, 100, 110, 200, 210, 300} lights R, G and B one
    // after another, while its colour windows are all 10 to 300.
    int gray[6];
    int colorF[2];
    int grayF[2];
};

struct ExpectedProfile {
    SensorProfileKind kind;
    const char* name;
    ExpectedSet set600;  // what the constructor and Select600Dpi load
    ExpectedSet set300;
    ExpectedWindows windows;
};

// Used by profiles A, B, C and F.
const ExpectedSet kShared300 = {300, 11, 700, 672, 9, 3, "Shadding 300"};
const ExpectedSet kOnlyI = {300, 4, 3200, 2592, 9, 3, "Shadding 300"};

const ExpectedProfile kExpectedProfiles[] = {
    {SENSOR_PROFILE_A, "A", {600, 87, 1500, 1376, 13, 6, "Shadding 600"}, kShared300,
     {{10, 500, 10, 500, 10, 500}, {10, 500, 10, 500, 10, 500}, {0, 0}, {0, 0}}},
    {SENSOR_PROFILE_B, "B", {600, 56, 3000, 2744, 13, 6, "Shadding 600"}, kShared300,
     {{10, 500, 10, 500, 10, 500}, {10, 500, 10, 500, 10, 500}, {0, 0}, {0, 0}}},
    {SENSOR_PROFILE_C, "C", {600, 87, 1500, 1344, 13, 6, "Shadding 600"}, kShared300,
     {{10, 500, 10, 500, 10, 500}, {10, 500, 10, 500, 10, 500}, {0, 0}, {0, 0}}},
    {SENSOR_PROFILE_D, "D", {600, 122, 6000, 5157, 13, 6, "Shadding 600"}, {300, 81, 5200, 2426, 9, 3, "Shadding 300"},
     {{10, 300, 10, 300, 10, 300}, {10, 100, 110, 200, 210, 300}, {0, 0}, {0, 0}}},
    {SENSOR_PROFILE_E, "E", {600, 23, 5300, 5184, 13, 6, "Shadding 600"}, {300, 11, 4000, 2592, 9, 3, "Shadding 300"},
     {{500, 1000, 500, 1000, 500, 1000}, {510, 800, 810, 1100, 1110, 1600}, {0, 0}, {0, 0}}},
    {SENSOR_PROFILE_F, "F", {600, 22, 1500, 1344, 13, 6, "Shadding 600"}, kShared300,
     {{10, 500, 10, 500, 10, 500}, {10, 500, 10, 500, 10, 500}, {0, 0}, {0, 0}}},
    {SENSOR_PROFILE_G, "G", {600, 23, 2600, 2496, 13, 6, "Shadding 600"}, {300, 11, 2600, 1248, 9, 3, "Shadding 300"},
     {{10, 500, 10, 500, 10, 500}, {10, 300, 310, 600, 610, 900}, {0, 0}, {0, 0}}},
    {SENSOR_PROFILE_H, "H", {600, 23, 3200, 3072, 13, 6, "Shadding 600"}, {300, 11, 1600, 1536, 9, 3, "Shadding 300"},
     {{10, 1000, 10, 1000, 10, 1000}, {10, 300, 310, 600, 610, 900}, {10, 500}, {10, 500}}},
    {SENSOR_PROFILE_I, "I", kOnlyI, kOnlyI,
     {{2600, 3000, 2600, 3000, 2600, 3000}, {2600, 2800, 2804, 3000, 3004, 3190}, {0, 0}, {0, 0}}},
};
