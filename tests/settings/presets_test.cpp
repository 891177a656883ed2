// The five presets: reading and writing their sections, and turning one
// into a whole settings record, also from hand-edited values.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "device_stub.h"
#include "settings_fields.h"
#include "source/core/data_source_app.h"
#include "source/core/presets.h"
#include "temp_profile.h"

namespace {

// Reads, writes and applies the five presets on a temporary profile, with kPresets as the table of
// expected defaults. ReadPreset hands back what the section holds, while ApplyPreset also replaces
// unusable values and turns the paper index into a frame. The tests compare whole results, as a
// string from Values or through Describe, so a change in a field that should have stayed put is
// noticed as well.
struct PresetRow {
    int n;
    const char* section;
    int mode, dpi, paper, filter;
    int16_t bottom, right;  // the frame of its paper
};

// The section names are the literal names in the profile. Bottom and right must agree with the
// paper index: paper 7 goes with 350 by 500.
const PresetRow kPresets[] = {
    {1, "FAXSET", 2, 200, 3, 0, 1170, 830},
    {2, "EMAILSET", 1, 150, 3, 0, 1170, 830},
    {3, "OCRSET", 2, 300, 1, 0, 1100, 850},
    {4, "PHOTOSET", 4, 150, 7, 0, 350, 500},
    {5, "MAGZINESET", 4, 75, 3, 1, 1170, 830},
};

// Everything 0 but the tones, the threshold and the preset's four values.
ScanSettings PresetRecord(int mode, int dpi, int filter, int16_t bottom, int16_t right)
{
    // Clearing first gives the fields not named below the value 0. That includes scanSize:
    // applying a preset sets the paper's frame but not its index.
    ScanSettings s;
    memset(&s, 0, sizeof(s));
    SetPlainTones(&s);
    s.threshold = 128;
    s.scanMode = static_cast<int16_t>(mode);
    s.res = static_cast<int16_t>(dpi);
    s.filterType = static_cast<int16_t>(filter);
    s.bottom = bottom;
    s.right = right;
    return s;
}

// Joins the four values so that one comparison covers them and a failure prints them together.
std::string Values(const PresetValues& v)
{
    return std::to_string(v.mode) + " " + std::to_string(v.dpi) + " " + std::to_string(v.paper) + " " +
           std::to_string(v.filter);
}

class PresetsTest : public ::testing::Test {
protected:
    ScanSettings Apply(int n)
    {
        ScanSettings s;
        // The filler exposes a field that ApplyPreset leaves unset.
        memset(&s, 0xA5, sizeof(s));
        EXPECT_EQ(1, ApplyPreset(&s, n));
        return s;
    }

    CTempProfile m_Profile;
};

TEST_F(PresetsTest, ReadGivesTheDefaultsOfAnEmptySection)
{
    for (const char* language : {"1210", "1218"}) {
        m_Profile.Write("MAIN", "Language", language);
        for (const PresetRow& p : kPresets) {
            // -1 is not a default of any preset, so a value left unread is noticed.
            PresetValues v = {-1, -1, -1, -1};
            ASSERT_EQ(1, ReadPreset(p.n, &v));
            // In Dutch the OCR preset reads A4 by default.
            const int paper = p.n == 3 && std::string(language) == "1218" ? 3 : p.paper;
            EXPECT_EQ(Values({p.mode, p.dpi, paper, p.filter}), Values(v)) << p.section << " in " << language;
        }
    }
}

TEST_F(PresetsTest, ReadGivesTheStoredValuesUnchecked)
{
    m_Profile.Write("MAIN", "Language", "1218");
    m_Profile.Write("OCRSET", "mode", "99");
    m_Profile.Write("OCRSET", "dpi", "0");
    m_Profile.Write("OCRSET", "paper", "1");
    m_Profile.Write("OCRSET", "filter", "-4");
    PresetValues v;
    // The stored paper 1 wins over the Dutch default 3, and 99 and -4 come back although they are
    // no usable mode or filter.
    ASSERT_EQ(1, ReadPreset(3, &v));
    EXPECT_EQ("99 0 1 -4", Values(v));

    for (int n : {0, 6, -1})
        EXPECT_EQ(0, ReadPreset(n, &v)) << n;
}

TEST_F(PresetsTest, WriteStoresTheValuesOrTheDefaultsForANegativeOne)
{
    // The negative dpi calls for the defaults. The other arguments equal preset 4's defaults, so
    // the result is the same four values.
    ASSERT_EQ(1, WritePreset(4, 4, -1, 7, 0));
    EXPECT_EQ("4", m_Profile.Read("PHOTOSET", "mode"));
    EXPECT_EQ("150", m_Profile.Read("PHOTOSET", "dpi"));
    EXPECT_EQ("7", m_Profile.Read("PHOTOSET", "paper"));
    EXPECT_EQ("0", m_Profile.Read("PHOTOSET", "filter"));

    ASSERT_EQ(1, WritePreset(5, 1, 300, 8, 0));
    PresetValues v;
    ReadPreset(5, &v);
    EXPECT_EQ("1 300 8 0", Values(v));
    // One negative argument discards the other three too: 1, 300 and 8 are replaced by preset 5's
    // defaults 4, 75 and 3.
    ASSERT_EQ(1, WritePreset(5, 1, 300, 8, -1));
    ReadPreset(5, &v);
    EXPECT_EQ("4 75 3 1", Values(v));

    // The Dutch OCR paper is a reading default only.
    m_Profile.Write("MAIN", "Language", "1218");
    // The negative mode brings in the defaults, and the paper written is 1 where a read in Dutch
    // would default to 3.
    ASSERT_EQ(1, WritePreset(3, -2, 0, 0, 0));
    EXPECT_EQ("1", m_Profile.Read("OCRSET", "paper"));

    // The keys in the order mode, dpi, paper, filter.
    ASSERT_EQ(1, WritePreset(1, 2, 100, 4, 0));
    // Compares the raw text, since reading the keys one by one would not show their order.
    EXPECT_NE(std::string::npos, m_Profile.Contents().find("[FAXSET]\r\nmode=2\r\ndpi=100\r\npaper=4\r\nfilter=0\r\n"));

    EXPECT_EQ(0, WritePreset(6, 1, 100, 1, 0));
    EXPECT_EQ(0, WritePreset(0, 1, 100, 1, 0));
}

TEST_F(PresetsTest, ApplyOnAnEmptyProfileGivesTheWholeRecord)
{
    // Dutch, to show that applying ignores the OCR paper exception.
    m_Profile.Write("MAIN", "Language", "1218");
    for (const PresetRow& p : kPresets) {
        // For preset 3 this expects the 1100 by 850 frame of paper 1, not the 1170 by 830 of paper
        // 3.
        EXPECT_EQ(Describe(PresetRecord(p.mode, p.dpi, p.filter, p.bottom, p.right)), Describe(Apply(p.n)))
            << p.section;
    }
}

TEST_F(PresetsTest, ApplyTakesTheStoredValues)
{
    // The stored 600 dpi needs this scanner: without a library the limit is 200 and the default
    // 150 would be used.
    CDeviceStub scanner(true, 600, 1);
    m_Profile.Write("EMAILSET", "mode", "64");
    m_Profile.Write("EMAILSET", "dpi", "600");
    m_Profile.Write("EMAILSET", "paper", "8");
    m_Profile.Write("EMAILSET", "filter", "1");
    EXPECT_EQ(Describe(PresetRecord(64, 600, 1, 400, 600)), Describe(Apply(2)));
}

TEST_F(PresetsTest, ApplyReplacesValuesTheScanCannotUse)
{
    // A row stores one key and leaves the other three to their defaults. The last four fields are
    // the record expected after applying.
    struct BadValue {
        const char* key;
        const char* value;
        int mode, dpi;
        int16_t bottom, right;
    };
    // Preset 4, photo: colour, 150 dpi, the photo frame; 600 dpi at most.
    const BadValue cases[] = {
        {"mode", "0", 4, 150, 350, 500},      {"mode", "5", 4, 150, 350, 500},
        {"mode", "65", 4, 150, 350, 500},     {"mode", "-1", 4, 150, 350, 500},
        {"mode", "65537", 4, 150, 350, 500},  {"mode", "3", 3, 150, 350, 500},
        {"dpi", "0", 4, 150, 350, 500},       {"dpi", "49", 4, 150, 350, 500},
        {"dpi", "601", 4, 150, 350, 500},     {"dpi", "65686", 4, 150, 350, 500},
        {"dpi", "50", 4, 50, 350, 500},       {"paper", "0", 4, 150, 350, 500},
        {"paper", "9", 4, 150, 350, 500},     {"paper", "-1", 4, 150, 350, 500},
        {"paper", "1", 4, 150, 1100, 850},
    };
    // Mode 65537 would become 1 if cut to 16 bits. Its row expects 4, so the range check has to
    // come before the narrowing.
    CDeviceStub scanner(true, 600, 1);
    for (const BadValue& c : cases) {
        // Removes the previous row's key, which would otherwise still be in the section.
        m_Profile.Clear();
        m_Profile.Write("PHOTOSET", c.key, c.value);
        EXPECT_EQ(Describe(PresetRecord(c.mode, c.dpi, 0, c.bottom, c.right)), Describe(Apply(4)))
            << c.key << " = " << c.value;
    }
}

TEST_F(PresetsTest, ApplyWithoutALibraryAllowsUpTo200Dpi)
{
    m_Profile.Write("OCRSET", "dpi", "250");
    // 250 is over the limit of 200. The default that replaces it is 300, which is not held to the
    // limit.
    EXPECT_EQ(300, Apply(3).res);  // the preset's own default stands
    m_Profile.Write("OCRSET", "dpi", "200");
    EXPECT_EQ(200, Apply(3).res);
}

TEST_F(PresetsTest, ApplyOfAnUnknownPresetLeavesTheRecord)
{
    ScanSettings s;
    // Known bytes in the whole record, so that the comparison at the end finds a write to any
    // field.
    memset(&s, 0x33, sizeof(s));
    const ScanSettings before = s;
    EXPECT_EQ(0, ApplyPreset(&s, 0));
    EXPECT_EQ(0, ApplyPreset(&s, 6));
    EXPECT_EQ(0, memcmp(&before, &s, sizeof(s)));
}

}  // namespace
