/*
 * Keeps five presets as a table of built-in values that the profile can override key by key.
 * Reading, writing and applying each look up the table row first and stop there, changing nothing,
 * when the number is outside 1 to 5. Reading hands back stored values unchecked, while applying
 * checks mode, resolution and paper, then turns the paper into a scan frame.
 */
#include "presets.h"

#include <cstring>

#include "../ui/localized_text.h"
#include "data_source_app.h"
#include "device_library.h"
#include "paper_sizes.h"

namespace {

struct PresetDefaults {
    const char* section;
    PresetValues values;
};

// Rows follow the order of PresetId, since Preset() indexes by n - PRESET_FAX: 3 gives row 2,
// OCRSET. Renaming a section would leave values already stored under it unread.
const PresetDefaults kPresets[kPresetCount] = {
    {"FAXSET", {SCANMODE_BW, 200, PAPER_A4, 0}},
    {"EMAILSET", {SCANMODE_GRAY, 150, PAPER_A4, 0}},
    {"OCRSET", {SCANMODE_BW, 300, PAPER_LETTER, 0}},
    {"PHOTOSET", {SCANMODE_COLOR, 150, PAPER_PHOTO, 0}},
    {"MAGZINESET", {SCANMODE_COLOR, 75, PAPER_A4, 1}},
};

const char kModeKey[] = "mode";
const char kDpiKey[] = "dpi";
const char kPaperKey[] = "paper";
const char kFilterKey[] = "filter";

const PresetDefaults* Preset(int n)
{
    return n >= PRESET_FAX && n <= PRESET_MAGAZINE ? &kPresets[n - PRESET_FAX] : nullptr;
}

int Read(const PresetDefaults* p, const char* key, int defaultValue)
{
    return theApp.GetProfileInt(p->section, key, defaultValue);
}

bool IsPresetMode(int mode)
{
    return mode == SCANMODE_GRAY || mode == SCANMODE_BW || mode == SCANMODE_HALFTONE || mode == SCANMODE_COLOR ||
           mode == SCANMODE_GRAY8;
}

}  // namespace

int ReadPreset(int n, PresetValues* values)
{
    const PresetDefaults* p = Preset(n);
    if (!p)
        return 0;
    PresetValues defaults = p->values;
    if (n == PRESET_OCR && GetCurrentLanguage() == LangDutch)
        defaults.paper = PAPER_A4;
    values->mode = Read(p, kModeKey, defaults.mode);
    values->dpi = Read(p, kDpiKey, defaults.dpi);
    values->paper = Read(p, kPaperKey, defaults.paper);
    values->filter = Read(p, kFilterKey, defaults.filter);
    return 1;
}

int WritePreset(int n, int mode, int dpi, int paper, int filter)
{
    const PresetDefaults* p = Preset(n);
    if (!p)
        return 0;
    PresetValues v = {mode, dpi, paper, filter};
    // One negative argument discards all four: preset 1 with mode -1 and 300 dpi is written with
    // its default 200 dpi.
    if (mode < 0 || dpi < 0 || paper < 0 || filter < 0)
        v = p->values;
    bool written = theApp.WriteProfileInt(p->section, kModeKey, v.mode) != FALSE;
    // &= does not short-circuit, so the later keys are still written after a failure, and a result
    // of 0 can mean a partly updated section.
    written &= theApp.WriteProfileInt(p->section, kDpiKey, v.dpi) != FALSE;
    written &= theApp.WriteProfileInt(p->section, kPaperKey, v.paper) != FALSE;
    written &= theApp.WriteProfileInt(p->section, kFilterKey, v.filter) != FALSE;
    return written ? 1 : 0;
}

int ApplyPreset(ScanSettings* settings, int n)
{
    const PresetDefaults* p = Preset(n);
    if (!p)
        return 0;
    ScanSettings& s = *settings;
    // Clearing comes first because everything below fills in the non-zero fields. scanSize stays
    // 0, so the frame counts as one set freely.
    memset(&s, 0, sizeof(s));
    for (ChannelTone& t : s.tone) {
        t.gamma = 10;
        t.highlight = 255;
    }
    s.threshold = 128;

    // A hand-edited value the scan cannot use falls back to the preset's own:
    // an unknown mode has no row layout, a resolution of 0 would divide by
    // zero in the device library, and a paper outside the table has no frame.
    int mode = Read(p, kModeKey, p->values.mode);
    if (!IsPresetMode(mode))
        mode = p->values.mode;
    int dpi = Read(p, kDpiKey, p->values.dpi);
    // The upper limit comes from the device library. A stored 20 for the photo preset becomes 150.
    if (dpi < 50 || dpi > GetMaxResolution())
        dpi = p->values.dpi;
    const int filter = Read(p, kFilterKey, p->values.filter);
    int paper = Read(p, kPaperKey, p->values.paper);
    if (!IsPaperSize(paper))
        paper = p->values.paper;

    s.scanMode = static_cast<int16_t>(mode);
    s.res = static_cast<int16_t>(dpi);
    s.filterType = static_cast<int16_t>(filter);
    PaperFrame frame;
    // The result needs no test: paper has either passed IsPaperSize or comes from the table.
    GetPaperFrame(paper, &frame);
    s.top = frame.top;
    s.left = frame.left;
    s.bottom = frame.bottom;
    s.right = frame.right;
    return 1;
}
