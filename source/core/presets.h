// The five predefined settings: four values each, kept in their own profile
// sections with built-in defaults.
#pragma once

#include "../../shared/scan_settings.h"

enum PresetId {
    PRESET_FAX = 1,
    PRESET_EMAIL = 2,
    PRESET_OCR = 3,
    PRESET_PHOTO = 4,
    PRESET_MAGAZINE = 5,
};

const int kPresetCount = 5;

struct PresetValues {
    int mode;    // a ScanMode
    int dpi;
    int paper;   // a PaperSize
    int filter;  // filterType: 0 none, 1 descreen
};

// Preset n (1 to 5) as the profile holds it, defaults for missing keys, no
// range checks; while the language is Dutch the OCR preset's default paper
// is A4. Returns 1, or 0 for another n.
int ReadPreset(int n, PresetValues* values);

// Writes the four values of preset n, or its defaults when any value is
// negative. Returns 1, or 0 for another n or a failed write.
int WritePreset(int n, int mode, int dpi, int paper, int filter);

// Replaces the whole record with preset n: plain tones, threshold 128, the
// preset's mode, resolution, filter and paper frame, every other field 0.
// A mode, resolution or paper that the scanner cannot use is replaced by
// the preset's default. Returns 1, or 0 for another n (record untouched).
int ApplyPreset(ScanSettings* settings, int n);
