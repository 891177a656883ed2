// The 43 fields of ScanSettings by name, so tests can compare whole records
// and read a field a table row names.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "shared/scan_settings.h"

// Lets tests treat a ScanSettings record as a table of named 16-bit values. The macros build a
// table of names and byte offsets, the two accessors copy a value out of or into a record at such
// an offset, and Describe walks the table to turn a whole record into one line of text. Callers
// take an offset from the table and pass it on, so a test row can pick its field by name.
struct SettingsField {
    const char* name;
    size_t offset;
};

#define SETTINGS_FIELD(f) {#f, offsetof(ScanSettings, f)}
// Adds the channel's place in the tone array to the member's place in ChannelTone: for c = 2 and
// gamma the name is "tone[2].gamma" and the offset lies two whole ChannelTone records past tone.
#define SETTINGS_TONE(c, f) \
    {"tone[" #c "]." #f, offsetof(ScanSettings, tone) + (c) * sizeof(ChannelTone) + offsetof(ChannelTone, f)}
#define SETTINGS_TONES(c)                                                                               \
    SETTINGS_TONE(c, bright), SETTINGS_TONE(c, contrast), SETTINGS_TONE(c, gamma), SETTINGS_TONE(c, highlight), \
        SETTINGS_TONE(c, shadow)

const SettingsField kSettingsFields[] = {
    SETTINGS_FIELD(scanMode),  SETTINGS_FIELD(scanSize),    SETTINGS_FIELD(res),         SETTINGS_TONES(0),
    SETTINGS_TONES(1),         SETTINGS_TONES(2),           SETTINGS_TONES(3),           SETTINGS_FIELD(halftone),
    SETTINGS_FIELD(reserved),  SETTINGS_FIELD(compress),    SETTINGS_FIELD(trimEdge),    SETTINGS_FIELD(deskew),
    SETTINGS_FIELD(scanPage),  SETTINGS_FIELD(autoScan),    SETTINGS_FIELD(paperSource), SETTINGS_FIELD(qualityScan),
    SETTINGS_FIELD(threshold), SETTINGS_FIELD(filterType),  SETTINGS_FIELD(inversion),   SETTINGS_FIELD(colorMatch),
    SETTINGS_FIELD(channel),   SETTINGS_FIELD(top),         SETTINGS_FIELD(left),        SETTINGS_FIELD(bottom),
    SETTINGS_FIELD(right),     SETTINGS_FIELD(paperType),   SETTINGS_FIELD(exposureTime),
};
// 23 single fields and 4 channels of 5 tones make 43. A field added to ScanSettings needs its own
// entry above and a new count here.
static_assert(sizeof(kSettingsFields) / sizeof(kSettingsFields[0]) == 43, "every field");

inline int16_t FieldValue(const ScanSettings& s, size_t offset)
{
    int16_t value;
    memcpy(&value, reinterpret_cast<const char*>(&s) + offset, sizeof(value));
    return value;
}

inline void SetField(ScanSettings* s, size_t offset, int16_t value)
{
    memcpy(reinterpret_cast<char*>(s) + offset, &value, sizeof(value));
}

// "scanMode=4 scanSize=0 ...", for comparing whole records readably.
inline std::string Describe(const ScanSettings& s)
{
    std::string text;
    for (const SettingsField& f : kSettingsFields)
        text += std::string(f.name) + "=" + std::to_string(FieldValue(s, f.offset)) + " ";
    return text;
}

// A record with every tone plain (0, 0, 10, 255, 0).
inline void SetPlainTones(ScanSettings* s)
{
    for (ChannelTone& t : s->tone) {
        t.bright = 0;
        t.contrast = 0;
        t.gamma = 10;
        t.highlight = 255;
        t.shadow = 0;
    }
}
