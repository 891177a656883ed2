#include "scan_settings_profile.h"

#include <climits>
#include <string>

#include "data_source_app.h"
#include "device_library.h"

namespace {

const char kScanSettingsSection[] = "Scan Settings";
const char kCurrentSettingKey[] = "Current Setting";
const char kDefaultSettingName[] = "Untitle";
const char kSectionSuffix[] = "_SET";

typedef int16_t ScanSettings::*SettingsField;
typedef int16_t ChannelTone::*ToneField;

// A key, its field, its default and the range it is loaded from; a value
// outside the range loads as the default.
struct SettingsKey {
    const char* key;
    SettingsField field;
    int defaultValue;
    int low;
    int high;
};

struct ToneKey {
    const char* suffix;
    ToneField field;
    int defaultValue;
    int low;
    int high;
};

// Stored options take any value the profile holds.
const int kAnyLow = INT_MIN;
const int kAnyHigh = INT_MAX;

const ToneKey kToneKeys[] = {
    {"bright", &ChannelTone::bright, 0, -100, 100},
    {"contrast", &ChannelTone::contrast, 0, -100, 100},
    {"gamma", &ChannelTone::gamma, 10, 1, 99},
    {"highlight", &ChannelTone::highlight, 255, 1, 255},
    {"shadow", &ChannelTone::shadow, 0, 0, 254},
};

// Master, red, green, blue: the order of ScanSettings::tone.
const char* const kChannelPrefixes[] = {"A_", "R_", "G_", "B_"};

const SettingsKey kFrameKeys[] = {
    {"Top", &ScanSettings::top, 0, 0, 1400},
    {"Bottom", &ScanSettings::bottom, 1100, 0, 1400},
    {"Left", &ScanSettings::left, 0, 0, 850},
    {"Right", &ScanSettings::right, 850, 0, 850},
};

// A key as it is saved: in table order, the options ahead of the tones and
// the frame after them.
struct SavedKey {
    const char* key;
    SettingsField field;
};

const SavedKey kSavedOptions[] = {
    {"scan mode", &ScanSettings::scanMode},       {"resolution", &ScanSettings::res},
    {"compress", &ScanSettings::compress},        {"trimedge", &ScanSettings::trimEdge},
    {"Deskew", &ScanSettings::deskew},            {"Scan Page", &ScanSettings::scanPage},
    {"Auto Scan", &ScanSettings::autoScan},       {"halftone", &ScanSettings::halftone},
    {"Paper Source", &ScanSettings::paperSource}, {"Quality Scan", &ScanSettings::qualityScan},
    {"Threshold", &ScanSettings::threshold},      {"Exposure Time", &ScanSettings::exposureTime},
    {"Paper Type", &ScanSettings::paperType},     {"Filter Type", &ScanSettings::filterType},
    {"Inversion", &ScanSettings::inversion},      {"Color Match", &ScanSettings::colorMatch},
    {"Channel", &ScanSettings::channel},
};

const SavedKey kSavedFrame[] = {
    {"Top", &ScanSettings::top},     {"Left", &ScanSettings::left},          {"Bottom", &ScanSettings::bottom},
    {"Right", &ScanSettings::right}, {"scan size", &ScanSettings::scanSize},
};

// The smallest frame, in hundredths of an inch, that a loaded frame keeps.
const int kMinFrameSize = 50;

// The whole value is checked before it is narrowed to the field, so a value
// beyond 16 bits cannot pass as a small one.
int16_t ReadChecked(const std::string& section, const char* key, int defaultValue, int low, int high)
{
    const int value = theApp.GetProfileInt(section.c_str(), key, defaultValue);
    return static_cast<int16_t>(value < low || value > high ? defaultValue : value);
}

void Load(ScanSettings& s, const std::string& section, const SettingsKey& k)
{
    s.*k.field = ReadChecked(section, k.key, k.defaultValue, k.low, k.high);
}

bool Save(const ScanSettings& s, const std::string& section, const SavedKey& k)
{
    return theApp.WriteProfileInt(section.c_str(), k.key, s.*k.field) != FALSE;
}

std::string ScanSettingsSection(const char* name)
{
    return theApp.GetProfileString(kScanSettingsSection, kCurrentSettingKey, name ? name : kDefaultSettingName) +
           kSectionSuffix;
}

}  // namespace

int LoadScanSettings(const char* name)
{
    ScanSettings& s = theApp.m_ScanSettings;
    const std::string section = ScanSettingsSection(name);

    // A non-colour scanner's out-of-range mode still becomes colour.
    const int highestMode = IsColorCapable() ? SCANMODE_COLOR : SCANMODE_HALFTONE;
    Load(s, section, {"scan mode", &ScanSettings::scanMode, SCANMODE_COLOR, SCANMODE_GRAY, highestMode});
    Load(s, section, {"resolution", &ScanSettings::res, 300, 50, GetMaxResolution()});

    const SettingsKey options[] = {
        {"compress", &ScanSettings::compress, 0, kAnyLow, kAnyHigh},
        {"trimedge", &ScanSettings::trimEdge, 0, kAnyLow, kAnyHigh},
        {"Deskew", &ScanSettings::deskew, 0, kAnyLow, kAnyHigh},
        {"Scan Page", &ScanSettings::scanPage, 0, kAnyLow, kAnyHigh},
        {"Auto Scan", &ScanSettings::autoScan, 0, kAnyLow, kAnyHigh},
        {"halftone", &ScanSettings::halftone, 1, kAnyLow, kAnyHigh},
        {"Paper Source", &ScanSettings::paperSource, 0, kAnyLow, kAnyHigh},
        {"Paper Type", &ScanSettings::paperType, 0, kAnyLow, kAnyHigh},
        {"Quality Scan", &ScanSettings::qualityScan, 0, kAnyLow, kAnyHigh},
        {"Threshold", &ScanSettings::threshold, 128, 0, 255},
        {"Exposure Time", &ScanSettings::exposureTime, 0, 0, 255},
        {"Filter Type", &ScanSettings::filterType, 0, 0, FilterCount()},
        {"Inversion", &ScanSettings::inversion, 0, kAnyLow, kAnyHigh},
        {"Color Match", &ScanSettings::colorMatch, 0, kAnyLow, kAnyHigh},
        {"Channel", &ScanSettings::channel, 0, 0, 3},
    };
    for (const SettingsKey& k : options)
        Load(s, section, k);

    for (int channel = 0; channel < 4; ++channel) {
        for (const ToneKey& t : kToneKeys) {
            const std::string key = std::string(kChannelPrefixes[channel]) + t.suffix;
            s.tone[channel].*t.field = ReadChecked(section, key.c_str(), t.defaultValue, t.low, t.high);
        }
    }

    for (const SettingsKey& k : kFrameKeys)
        Load(s, section, k);
    // Edges that cross or nearly meet give no usable frame.
    if (s.right - s.left < kMinFrameSize || s.bottom - s.top < kMinFrameSize) {
        s.top = 0;
        s.left = 0;
        s.bottom = 1100;
        s.right = 850;
    }

    // The stored paper size is not restored: a loaded frame counts as one
    // the user set.
    s.scanSize = 0;
    return 1;
}

int SaveScanSettings(const char* name)
{
    const ScanSettings& s = theApp.m_ScanSettings;
    const std::string section = ScanSettingsSection(name);
    bool written = true;

    for (const SavedKey& k : kSavedOptions)
        written &= Save(s, section, k);

    for (int channel = 0; channel < 4; ++channel) {
        for (const ToneKey& t : kToneKeys) {
            const std::string key = std::string(kChannelPrefixes[channel]) + t.suffix;
            written &= theApp.WriteProfileInt(section.c_str(), key.c_str(), s.tone[channel].*t.field) != FALSE;
        }
    }

    for (const SavedKey& k : kSavedFrame)
        written &= Save(s, section, k);
    return written ? 1 : 0;
}
