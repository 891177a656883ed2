// Loading and saving the scan settings: defaults, range checks, the frame
// rule, the section that holds them and the keys as the profile shows them.
#include <windows.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "device_stub.h"
#include "settings_fields.h"
#include "source/core/data_source_app.h"
#include "source/core/scan_settings_profile.h"
#include "temp_profile.h"

namespace {

// Loads and saves theApp.m_ScanSettings through a temporary profile and compares the record with
// tables of expected values. Loading depends on the profile, on the device library for the
// resolution and filter limits, and on the record itself for the reserved field. Tests therefore
// prepare these three before calling LoadScanSettings. Saving checks nothing and writes values as
// they stand, so bad values are put right at the next load. This is the section in use when the
// profile names no current setting and the caller passes no name.
const char kSection[] = "Untitle_SET";

// The caller passes reserved because loading leaves that field as it was; it has no key in the
// profile.
ScanSettings DefaultRecord(int16_t reserved)
{
    ScanSettings s;
    memset(&s, 0, sizeof(s));
    s.scanMode = SCANMODE_COLOR;
    s.res = 300;
    SetPlainTones(&s);
    s.halftone = 1;
    s.reserved = reserved;
    s.threshold = 128;
    // The default frame is 11 by 8.5 inches in hundredths, with top and left at 0.
    s.bottom = 1100;
    s.right = 850;
    return s;
}

// Every field set apart from its default and within its range.
ScanSettings ChosenRecord()
{
    // The counter gives the channels different numbers: bright runs from -39 in the first to -36
    // in the last. A mix-up between channels then fails the comparison.
    ScanSettings s;
    memset(&s, 0, sizeof(s));
    int16_t value = 1;
    for (ChannelTone& t : s.tone) {
        t.bright = static_cast<int16_t>(-40 + value);
        t.contrast = static_cast<int16_t>(30 + value);
        t.gamma = static_cast<int16_t>(20 + value);
        t.highlight = static_cast<int16_t>(240 - value);
        t.shadow = static_cast<int16_t>(5 + value);
        ++value;
    }
    s.scanMode = SCANMODE_BW;
    s.scanSize = 3;
    s.res = 150;
    s.halftone = 3;
    // Not stored in the profile, so a test that loads this record back must set it by hand.
    s.reserved = 77;
    s.compress = 1;
    s.trimEdge = 2;
    s.deskew = 3;
    s.scanPage = 4;
    s.autoScan = 5;
    s.paperSource = 6;
    s.qualityScan = 7;
    s.threshold = 90;
    s.filterType = 1;
    s.inversion = 1;
    s.colorMatch = -8;
    s.channel = 2;
    s.top = 100;
    s.left = 50;
    s.bottom = 900;
    s.right = 700;
    s.paperType = 9;
    s.exposureTime = 40;
    return s;
}

class ScanSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The filler shows which fields a load really wrote. Reserved gets a number of its own,
        // because it must come through a load unchanged.
        memset(&theApp.m_ScanSettings, 0x5A, sizeof(theApp.m_ScanSettings));
        theApp.m_ScanSettings.reserved = 4321;
    }

    // Loads a section holding only key = value.
    ScanSettings LoadWith(const char* key, const char* value)
    {
        // Clearing first leaves the other keys at their defaults, so the field under test is the
        // one thing that differs. The result is a copy and stays valid after the next load.
        m_Profile.Clear();
        m_Profile.Write(kSection, key, value);
        EXPECT_EQ(1, LoadScanSettings(nullptr));
        return theApp.m_ScanSettings;
    }

    // The section's lines "key=value", in file order.
    std::vector<std::string> SectionLines(const char* section)
    {
        // Works on the file's text, because the order of the keys is part of what is tested and
        // reading by key would hide it.
        std::vector<std::string> lines;
        std::istringstream in(m_Profile.Contents());
        std::string line;
        bool inside = false;
        while (std::getline(in, line)) {
            // getline stops at the line feed and leaves the carriage return of a CRLF line, which
            // would spoil the comparisons.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            // A header either opens the wanted section or ends it. The match covers the whole
            // line, so Home_SET is not taken for Office_SET or for a longer name.
            if (!line.empty() && line[0] == '[')
                inside = line == std::string("[") + section + "]";
            else if (inside && !line.empty())
                lines.push_back(line);
        }
        return lines;
    }

    CTempProfile m_Profile;
};

TEST_F(ScanSettingsTest, AnEmptySectionGivesTheDefaultRecord)
{
    EXPECT_EQ(1, LoadScanSettings(nullptr));
    EXPECT_EQ(Describe(DefaultRecord(4321)), Describe(theApp.m_ScanSettings));

    // Colour stays the default on a scanner without colour, too.
    CDeviceStub greyScanner(false, 300, 0);
    // Filled again so that the second load cannot pass on values left by the first.
    memset(&theApp.m_ScanSettings, 0x5A, sizeof(theApp.m_ScanSettings));
    theApp.m_ScanSettings.reserved = 4321;
    EXPECT_EQ(1, LoadScanSettings(nullptr));
    EXPECT_EQ(Describe(DefaultRecord(4321)), Describe(theApp.m_ScanSettings));
}

// The field is a byte offset into ScanSettings, which lets one loop check fields of different
// names. The color flag sets up the scanner for that row.
struct LoadCase {
    const char* key;
    const char* value;
    size_t field;
    int expected;
    bool color;
};

#define AT(f) offsetof(ScanSettings, f)
// Adds up the start of the tone array, the channels before this one and the field's place in its
// channel. TONE_AT(2, shadow) skips two whole ChannelTone records and then goes to shadow.
#define TONE_AT(c, f) (offsetof(ScanSettings, tone) + (c) * sizeof(ChannelTone) + offsetof(ChannelTone, f))

// One scanner with colour, 600 dpi at most and one filter, unless a row
// asks for one without colour.
const LoadCase kOutOfRange[] = {
    {"scan mode", "5", AT(scanMode), 4, true},
    {"scan mode", "0", AT(scanMode), 4, true},
    {"scan mode", "65537", AT(scanMode), 4, true},  // 1 in 16 bits
    {"scan mode", "4", AT(scanMode), 4, false},     // the replacement is colour all the same
    {"resolution", "49", AT(res), 300, true},
    {"resolution", "601", AT(res), 300, true},
    {"resolution", "65936", AT(res), 300, true},  // 400 in 16 bits
    {"Threshold", "-1", AT(threshold), 128, true},
    {"Threshold", "256", AT(threshold), 128, true},
    {"Threshold", "65636", AT(threshold), 128, true},  // 100 in 16 bits
    {"Exposure Time", "-1", AT(exposureTime), 0, true},
    {"Exposure Time", "256", AT(exposureTime), 0, true},
    {"Filter Type", "2", AT(filterType), 0, true},
    {"Filter Type", "-1", AT(filterType), 0, true},
    {"Channel", "4", AT(channel), 0, true},
    {"Channel", "-1", AT(channel), 0, true},
    {"Top", "1401", AT(top), 0, true},
    {"Top", "-1", AT(top), 0, true},
    {"Bottom", "1401", AT(bottom), 1100, true},
    {"Bottom", "-1", AT(bottom), 1100, true},
    {"Left", "851", AT(left), 0, true},
    {"Left", "-1", AT(left), 0, true},
    {"Right", "851", AT(right), 850, true},
    {"Right", "-1", AT(right), 850, true},
};

// Below and above are the nearest values outside the range. For gamma, 0 and 100 mean that 1 to 99
// is accepted; for shadow, -1 and 255 mean 0 to 254.
struct ToneCase {
    const char* suffix;
    size_t field;  // within ChannelTone
    const char* below;
    const char* above;
    int expected;
};

// The same for each of the four channels "A_", "R_", "G_", "B_".
const ToneCase kToneOutOfRange[] = {
    {"bright", offsetof(ChannelTone, bright), "-101", "101", 0},
    {"contrast", offsetof(ChannelTone, contrast), "-101", "101", 0},
    {"gamma", offsetof(ChannelTone, gamma), "0", "100", 10},
    {"highlight", offsetof(ChannelTone, highlight), "0", "256", 255},
    {"shadow", offsetof(ChannelTone, shadow), "-1", "255", 0},
};

TEST_F(ScanSettingsTest, ValuesOutOfRangeLoadAsTheirDefaults)
{
    for (const LoadCase& c : kOutOfRange) {
        // Made anew for the row: its destructor empties theApp's library entries before the next
        // row sets up its own scanner.
        CDeviceStub scanner(c.color, 600, 1);
        const ScanSettings s = LoadWith(c.key, c.value);
        EXPECT_EQ(c.expected, FieldValue(s, c.field)) << c.key << " = " << c.value;
    }
    const char* const prefixes[] = {"A_", "R_", "G_", "B_"};
    for (int channel = 0; channel < 4; ++channel) {
        for (const ToneCase& t : kToneOutOfRange) {
            const std::string key = std::string(prefixes[channel]) + t.suffix;
            // The sum of TONE_AT again, written out because the field's offset comes from the
            // table at run time.
            const size_t field = offsetof(ScanSettings, tone) + channel * sizeof(ChannelTone) + t.field;
            for (const char* value : {t.below, t.above}) {
                // No scanner is set up here, since the tone ranges do not depend on the library.
                const ScanSettings s = LoadWith(key.c_str(), value);
                EXPECT_EQ(t.expected, FieldValue(s, field)) << key << " = " << value;
            }
        }
    }
}

// Mostly the outermost values still accepted, such as 50 and 600 dpi. The stored options are cut
// to 16 bits and not checked, so trimedge 70000 loads as 70000 - 65536 = 4464.
const LoadCase kWithinRange[] = {
    {"scan mode", "1", AT(scanMode), 1, true},
    {"scan mode", "3", AT(scanMode), 3, false},
    {"scan mode", "4", AT(scanMode), 4, true},
    {"resolution", "50", AT(res), 50, true},
    {"resolution", "600", AT(res), 600, true},
    {"Threshold", "0", AT(threshold), 0, true},
    {"Threshold", "255", AT(threshold), 255, true},
    {"Exposure Time", "255", AT(exposureTime), 255, true},
    {"Filter Type", "1", AT(filterType), 1, true},
    {"Channel", "3", AT(channel), 3, true},
    {"A_bright", "-100", TONE_AT(0, bright), -100, true},
    {"G_contrast", "100", TONE_AT(2, contrast), 100, true},
    {"R_gamma", "1", TONE_AT(1, gamma), 1, true},
    {"B_gamma", "99", TONE_AT(3, gamma), 99, true},
    {"A_highlight", "1", TONE_AT(0, highlight), 1, true},
    {"G_shadow", "254", TONE_AT(2, shadow), 254, true},
    {"Bottom", "1400", AT(bottom), 1400, true},
    {"Left", "800", AT(left), 800, true},  // exactly 50 wide with the default right edge
    // Stored options take any value.
    {"compress", "-3", AT(compress), -3, true},
    {"trimedge", "70000", AT(trimEdge), static_cast<int16_t>(70000), true},
    {"halftone", "0", AT(halftone), 0, true},
    {"Paper Source", "2", AT(paperSource), 2, true},
    {"Paper Type", "-7", AT(paperType), -7, true},
    {"Inversion", "5", AT(inversion), 5, true},
    {"Color Match", "1", AT(colorMatch), 1, true},
};

TEST_F(ScanSettingsTest, ValuesWithinRangeLoadUnchanged)
{
    for (const LoadCase& c : kWithinRange) {
        // The row with mode 3 uses a scanner without colour, to show that grey does not depend on
        // it.
        CDeviceStub scanner(c.color, 600, 1);
        const ScanSettings s = LoadWith(c.key, c.value);
        EXPECT_EQ(c.expected, FieldValue(s, c.field)) << c.key << " = " << c.value;
    }
}

TEST_F(ScanSettingsTest, TheHighestResolutionComesFromTheLibrary)
{
    // Without a library the highest resolution is 200.
    EXPECT_EQ(300, LoadWith("resolution", "600").res);
    // 200 is the limit itself and passes, while the 600 above falls back to 300.
    EXPECT_EQ(200, LoadWith("resolution", "200").res);
    {
        // The inner block ends this scanner's life, so theApp has no library again before the next
        // check.
        CDeviceStub scanner(true, 1200, 1);
        EXPECT_EQ(600, LoadWith("resolution", "600").res);
        EXPECT_EQ(1200, LoadWith("resolution", "1200").res);
    }
    {
        // A lower answer counts as 200.
        CDeviceStub scanner(true, 150, 1);
        // The reported 150 is raised to 200: 200 still passes, and 201 is the first value refused.
        EXPECT_EQ(200, LoadWith("resolution", "200").res);
        EXPECT_EQ(300, LoadWith("resolution", "201").res);
    }
    // Without a library no filter is known, so only "none" passes.
    EXPECT_EQ(0, LoadWith("Filter Type", "1").filterType);
}

TEST_F(ScanSettingsTest, AFrameBelowFiftyHundredthsBecomesTheWholePage)
{
    // The first four numbers are the edges stored, the last four the edges expected after loading.
    struct FrameCase {
        int top, left, bottom, right;
        int expectTop, expectLeft, expectBottom, expectRight;
    };
    // These edges are in range one by one, so what is tested is the distance between them. One
    // short side resets both directions: 549 - 500 = 49 gives the whole page although the width is
    // 850. A distance of exactly 50 is kept.
    const FrameCase cases[] = {
        {0, 400, 1100, 420, 0, 0, 1100, 850},       // 20 wide
        {500, 0, 549, 850, 0, 0, 1100, 850},        // 49 high
        {900, 0, 100, 850, 0, 0, 1100, 850},        // bottom above top
        {0, 700, 1100, 100, 0, 0, 1100, 850},       // right left of left
        {300, 400, 350, 450, 300, 400, 350, 450},   // 50 by 50 stays
        {1400, 850, 1400, 850, 0, 0, 1100, 850},    // a point at the far corner
        {10, 20, 1400, 850, 10, 20, 1400, 850},
    };
    for (const FrameCase& c : cases) {
        // The four edges are written together, because the rule looks at them in pairs and a
        // missing one would count with its default.
        m_Profile.Clear();
        m_Profile.WriteInt(kSection, "Top", c.top);
        m_Profile.WriteInt(kSection, "Left", c.left);
        m_Profile.WriteInt(kSection, "Bottom", c.bottom);
        m_Profile.WriteInt(kSection, "Right", c.right);
        LoadScanSettings(nullptr);
        const ScanSettings& s = theApp.m_ScanSettings;
        EXPECT_EQ(c.expectTop, s.top) << c.top << "," << c.left << "," << c.bottom << "," << c.right;
        EXPECT_EQ(c.expectLeft, s.left) << c.top << "," << c.left << "," << c.bottom << "," << c.right;
        EXPECT_EQ(c.expectBottom, s.bottom) << c.top << "," << c.left << "," << c.bottom << "," << c.right;
        EXPECT_EQ(c.expectRight, s.right) << c.top << "," << c.left << "," << c.bottom << "," << c.right;
    }
}

TEST_F(ScanSettingsTest, TheStoredScanSizeIsNotRestored)
{
    // The key is written on saving, but loading gives 0 whatever it holds.
    EXPECT_EQ(0, LoadWith("scan size", "3").scanSize);
}

TEST_F(ScanSettingsTest, TheCurrentSettingNamesTheSection)
{
    // The section name is this value with _SET added. The 100 dpi in the default section acts as a
    // decoy.
    m_Profile.Write("Scan Settings", "Current Setting", "Office");
    m_Profile.Write("Office_SET", "resolution", "150");
    m_Profile.Write(kSection, "resolution", "100");
    LoadScanSettings(nullptr);
    EXPECT_EQ(150, theApp.m_ScanSettings.res);
    LoadScanSettings("Home");  // the name only stands in for a missing key
    EXPECT_EQ(150, theApp.m_ScanSettings.res);

    // Saving must follow the same choice of section: Office_SET gets 75 and the default section
    // keeps its 100.
    theApp.m_ScanSettings.res = 75;
    EXPECT_EQ(1, SaveScanSettings(nullptr));
    EXPECT_EQ("75", m_Profile.Read("Office_SET", "resolution"));
    EXPECT_EQ("100", m_Profile.Read(kSection, "resolution"));

    // With Current Setting gone, the name passed by the caller decides, and Home_SET is read.
    m_Profile.Clear();
    m_Profile.Write("Home_SET", "resolution", "200");
    LoadScanSettings("Home");
    EXPECT_EQ(200, theApp.m_ScanSettings.res);
}

TEST_F(ScanSettingsTest, SavedSettingsLoadBack)
{
    // Filter type 1 needs a scanner with a filter. Without a library it would load as 0 and the
    // records would differ.
    CDeviceStub scanner(true, 600, 1);
    const ScanSettings chosen = ChosenRecord();
    theApp.m_ScanSettings = chosen;
    ASSERT_EQ(1, SaveScanSettings(nullptr));

    // Zeroed so that the values compared below can have come from the profile alone. Reserved is
    // then set to match ChosenRecord, as loading does not supply it.
    memset(&theApp.m_ScanSettings, 0, sizeof(theApp.m_ScanSettings));
    theApp.m_ScanSettings.reserved = 77;
    ASSERT_EQ(1, LoadScanSettings(nullptr));
    ScanSettings expected = chosen;
    // Saved as 3 but loaded as 0, so this one field is expected to change on the way.
    expected.scanSize = 0;
    EXPECT_EQ(Describe(expected), Describe(theApp.m_ScanSettings));
}

TEST_F(ScanSettingsTest, SaveWritesEveryKeyInItsOrderAsItIs)
{
    ScanSettings s = ChosenRecord();
    s.threshold = 300;  // saved as it is; loads back as 128
    // Outside the range 1 to 99, to show that saving does not correct a tone either.
    s.tone[2].gamma = 0;
    theApp.m_ScanSettings = s;
    ASSERT_EQ(1, SaveScanSettings(nullptr));

    // The order here is the order in the file. Adding or moving a key in the saving code means
    // changing this list too.
    std::vector<std::string> expected = {
        "scan mode=2",   "resolution=150", "compress=1",    "trimedge=2",      "Deskew=3",
        "Scan Page=4",   "Auto Scan=5",    "halftone=3",    "Paper Source=6",  "Quality Scan=7",
        "Threshold=300", "Exposure Time=40", "Paper Type=9", "Filter Type=1",  "Inversion=1",
        "Color Match=-8", "Channel=2",
    };
    const char* const prefixes[] = {"A_", "R_", "G_", "B_"};
    // The keys are grouped by channel: the five of A_ come first, then those of R_, G_ and B_.
    for (int c = 0; c < 4; ++c) {
        const ChannelTone& t = s.tone[c];
        expected.push_back(std::string(prefixes[c]) + "bright=" + std::to_string(t.bright));
        expected.push_back(std::string(prefixes[c]) + "contrast=" + std::to_string(t.contrast));
        expected.push_back(std::string(prefixes[c]) + "gamma=" + std::to_string(t.gamma));
        expected.push_back(std::string(prefixes[c]) + "highlight=" + std::to_string(t.highlight));
        expected.push_back(std::string(prefixes[c]) + "shadow=" + std::to_string(t.shadow));
    }
    for (const char* line : {"Top=100", "Left=50", "Bottom=900", "Right=700", "scan size=3"})
        expected.push_back(line);
    // 17 single keys, 4 channels of 5 tone keys and 5 keys for the frame and scan size make 42.
    // Checking the count first catches a slip in the list itself.
    ASSERT_EQ(42u, expected.size());
    EXPECT_EQ(expected, SectionLines(kSection));
    // The first channel's bright is -40 + 1, and the minus sign must survive as text.
    EXPECT_EQ("-39", m_Profile.Read(kSection, "A_bright"));

    // Loading puts the two bad values right: threshold 300 becomes 128 and gamma 0 becomes 10.
    LoadScanSettings(nullptr);
    EXPECT_EQ(128, theApp.m_ScanSettings.threshold);
    EXPECT_EQ(10, theApp.m_ScanSettings.tone[2].gamma);
}

TEST_F(ScanSettingsTest, AProfileThatCannotBeWrittenIsReported)
{
    // The folder does not exist, so the file cannot be created and the save has to return 0.
    theApp.SetProfileName("C:\\no such folder here\\VX_210.INI");
    EXPECT_EQ(0, SaveScanSettings(nullptr));
}

}  // namespace
