// The sensor profiles: every class's parameter sets and light windows, what
// a select replaces and what it keeps, and the selection rules by mode.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "device/models/sensor_profiles.h"
#include "device/models/sensor_selection.h"
#include "sensor_expectations.h"

namespace {

// Takes a non-const reference because the getters are not const members.
void ExpectSet(CSensorProfile& profile, const ExpectedSet& set)
{
    EXPECT_EQ(set.dpi, profile.GetDpi());
    EXPECT_EQ(set.startPixel, profile.GetStartPixel());
    EXPECT_EQ(set.linePeriod, profile.GetLinePeriod());
    EXPECT_EQ(set.pixels, profile.GetPixelsPerLine());
    EXPECT_EQ(set.register11, profile.GetRegister11Value());
    EXPECT_EQ(set.fileDigit, profile.GetFileDigit());
    EXPECT_STREQ(set.section, profile.GetSectionName());
    // "Shadding 600" and "Shadding 300" both have 8 + 1 + 3 characters.
    EXPECT_EQ(12u, std::strlen(profile.GetSectionName()));
}

// Gathers the getters in the order of the expectation arrays, so a failure at value 3 means the
// end of G.
void ExpectWindows(CSensorProfile& p, const ExpectedWindows& w)
{
    const int color[6] = {p.GetColorStartR(), p.GetColorEndR(), p.GetColorStartG(),
                          p.GetColorEndG(),   p.GetColorStartB(), p.GetColorEndB()};
    const int gray[6] = {p.GetGrayStartR(), p.GetGrayEndR(), p.GetGrayStartG(),
                         p.GetGrayEndG(),   p.GetGrayStartB(), p.GetGrayEndB()};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(w.color[i], color[i]) << "colour window value " << i;
        EXPECT_EQ(w.gray[i], gray[i]) << "one-line window value " << i;
    }
    EXPECT_EQ(w.colorF[0], p.GetColorStartF());
    EXPECT_EQ(w.colorF[1], p.GetColorEndF());
    EXPECT_EQ(w.grayF[0], p.GetGrayStartF());
    EXPECT_EQ(w.grayF[1], p.GetGrayEndF());
}

// The factory hands over a raw pointer that the caller must delete. Null passes through, which is
// why the tests assert the result first.
std::unique_ptr<CSensorProfile> NewProfile(SensorProfileKind kind)
{
    return std::unique_ptr<CSensorProfile>(CreateSensorProfile(kind));
}

}  // namespace

// Checks each profile as constructed, after a switch to 300 dpi and after the switch back. The
// return trip shows that the first select lost nothing that the second cannot restore.
TEST(SensorProfileTest, EveryClassLoadsItsSetsAndKeepsItsWindows)
{
    for (const ExpectedProfile& expected : kExpectedProfiles) {
        SCOPED_TRACE(std::string("profile ") + expected.name);
        auto profile = NewProfile(expected.kind);
        ASSERT_TRUE(profile);
        // This value and the clock base belong to no set and are the same for all profiles; they
        // are read again at the end to show that selects leave them alone.
        EXPECT_EQ(10, profile->GetRegister8Value());
        EXPECT_EQ(1200, profile->GetClockBase());
        {
            SCOPED_TRACE("constructed");
            ExpectSet(*profile, expected.set600);
            ExpectWindows(*profile, expected.windows);
        }
        profile->Select300Dpi();
        {
            SCOPED_TRACE("after Select300Dpi");
            ExpectSet(*profile, expected.set300);
            ExpectWindows(*profile, expected.windows);
        }
        profile->Select600Dpi();
        {
            SCOPED_TRACE("after Select600Dpi");
            ExpectSet(*profile, expected.set600);
            ExpectWindows(*profile, expected.windows);
            EXPECT_EQ(10, profile->GetRegister8Value());
            EXPECT_EQ(1200, profile->GetClockBase());
        }
    }
}

TEST(SensorProfileTest, UnknownKindMakesNoProfile)
{
    // The values just past the last kind and just below the first.
    EXPECT_EQ(nullptr, CreateSensorProfile(SENSOR_PROFILE_COUNT));
    EXPECT_EQ(nullptr, CreateSensorProfile(static_cast<SensorProfileKind>(-1)));
}

// Calibration and page set-up write windows and the line period back; a
// later select must keep the windows and restore the set's line period.
TEST(SensorProfileTest, SelectKeepsWrittenWindowsButNotALinePeriod)
{
    // Member pointers let one loop cover the 16 window values, each setter paired with its getter.
    typedef void (CSensorProfile::*Setter)(int);
    typedef int (CSensorProfile::*Getter)();
    struct Field {
        Setter set;
        Getter get;
    };
    const Field fields[] = {
        {&CSensorProfile::SetColorStartR, &CSensorProfile::GetColorStartR},
        {&CSensorProfile::SetColorEndR, &CSensorProfile::GetColorEndR},
        {&CSensorProfile::SetColorStartG, &CSensorProfile::GetColorStartG},
        {&CSensorProfile::SetColorEndG, &CSensorProfile::GetColorEndG},
        {&CSensorProfile::SetColorStartB, &CSensorProfile::GetColorStartB},
        {&CSensorProfile::SetColorEndB, &CSensorProfile::GetColorEndB},
        {&CSensorProfile::SetColorStartF, &CSensorProfile::GetColorStartF},
        {&CSensorProfile::SetColorEndF, &CSensorProfile::GetColorEndF},
        {&CSensorProfile::SetGrayStartR, &CSensorProfile::GetGrayStartR},
        {&CSensorProfile::SetGrayEndR, &CSensorProfile::GetGrayEndR},
        {&CSensorProfile::SetGrayStartG, &CSensorProfile::GetGrayStartG},
        {&CSensorProfile::SetGrayEndG, &CSensorProfile::GetGrayEndG},
        {&CSensorProfile::SetGrayStartB, &CSensorProfile::GetGrayStartB},
        {&CSensorProfile::SetGrayEndB, &CSensorProfile::GetGrayEndB},
        {&CSensorProfile::SetGrayStartF, &CSensorProfile::GetGrayStartF},
        {&CSensorProfile::SetGrayEndF, &CSensorProfile::GetGrayEndF},
    };
    for (const ExpectedProfile& expected : kExpectedProfiles) {
        SCOPED_TRACE(std::string("profile ") + expected.name);
        auto profile = NewProfile(expected.kind);
        ASSERT_TRUE(profile);
        // The fields receive 4001 to 4016, all different, so a setter that writes a neighbouring
        // field is noticed. No window in the expectations is above 3190, so a restored default
        // cannot pass for a written value.
        int value = 4001;
        for (const Field& field : fields)
            (profile.get()->*field.set)(value++);
        // 9876 is no set's line period; the largest is 6000.
        profile->SetLinePeriod(9876);
        EXPECT_EQ(9876, profile->GetLinePeriod());

        profile->Select300Dpi();
        EXPECT_EQ(expected.set300.linePeriod, profile->GetLinePeriod());
        profile->SetLinePeriod(9876);
        profile->Select600Dpi();
        EXPECT_EQ(expected.set600.linePeriod, profile->GetLinePeriod());

        // Restarts the count so that the values are read back in the order they were written,
        // after both selects.
        value = 4001;
        for (const Field& field : fields)
            EXPECT_EQ(value++, (profile.get()->*field.get)());
    }
}

// Profile E tells its sets apart by dpi; start from either set loaded so a
// rule that should keep the set cannot pass by loading one.
TEST(SensorSelectionTest, RulesLoadTheSetByResolutionMode)
{
    enum Rule { CALIBRATION, SCAN_START, CALIBRATION_TEST };
    struct Case {
        Rule rule;
        int mode;
        // Used by SCAN_START alone; the other rules take no resolution and have 0 here.
        short res;
        int loaded;    // dpi of the set loaded before
        int expected;  // dpi of the set loaded after
        int loads;     // 0: the loaded set stays as it is
    };
    // CALIBRATION loads 300 for mode 1 and 600 for the other modes. SCAN_START loads 300 for mode
    // 1, lets the resolution decide in mode 3 (300 and below load 300, 301 loads 600), and keeps
    // the set in modes 0 and 2. CALIBRATION_TEST loads 300 for mode 1 and otherwise keeps what is
    // there.
    const Case cases[] = {
        {CALIBRATION, 1, 0, 600, 300, 1},       {CALIBRATION, 1, 0, 300, 300, 1},
        {CALIBRATION, 2, 0, 300, 600, 1},       {CALIBRATION, 2, 0, 600, 600, 1},
        {CALIBRATION, 3, 0, 300, 600, 1},       {CALIBRATION, 0, 0, 300, 600, 1},
        {SCAN_START, 1, 600, 600, 300, 1},      {SCAN_START, 3, 300, 600, 300, 1},
        {SCAN_START, 3, 400, 300, 600, 1},      {SCAN_START, 3, 301, 300, 600, 1},
        {SCAN_START, 3, 75, 600, 300, 1},       {SCAN_START, 3, -32768, 600, 300, 1},
        {SCAN_START, 2, 150, 600, 600, 0},      {SCAN_START, 2, 1200, 300, 300, 0},
        {SCAN_START, 0, 100, 300, 300, 0},      {SCAN_START, 0, 600, 600, 600, 0},
        {CALIBRATION_TEST, 1, 0, 600, 300, 1},  {CALIBRATION_TEST, 2, 0, 300, 300, 0},
        {CALIBRATION_TEST, 3, 0, 300, 300, 0},  {CALIBRATION_TEST, 3, 0, 600, 600, 0},
        {CALIBRATION_TEST, 0, 0, 600, 600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rule " << c.rule << " mode " << c.mode << " res " << c.res
                                        << " loaded " << c.loaded);
        auto profile = NewProfile(SENSOR_PROFILE_E);
        ASSERT_TRUE(profile);
        // A new profile E already has its 600-dpi set loaded.
        if (c.loaded == 300)
            profile->Select300Dpi();
        const int kWritten = 1;  // a load of any set replaces it
        // Must follow the select above, which would overwrite it. Profile E's sets have periods
        // 5300 and 4000, so a 1 that survives proves that no set was loaded.
        profile->SetLinePeriod(kWritten);
        switch (c.rule) {
        case CALIBRATION:
            SelectSetForCalibration(profile.get(), c.mode);
            break;
        case SCAN_START:
            SelectSetForScanStart(profile.get(), c.mode, c.res);
            break;
        case CALIBRATION_TEST:
            SelectSetForCalibrationTest(profile.get(), c.mode);
            break;
        }
        EXPECT_EQ(c.expected, profile->GetDpi());
        // Tells a reload from no load when the dpi stays the same: calibration in mode 1 with 300
        // already loaded must bring the period back to 4000.
        EXPECT_EQ(c.loads, profile->GetLinePeriod() != kWritten);
        // The digit and the section name must change together with the dpi, so that a set is never
        // half loaded.
        EXPECT_EQ(c.expected == 600 ? 6 : 3, profile->GetFileDigit());
        EXPECT_STREQ(c.expected == 600 ? "Shadding 600" : "Shadding 300", profile->GetSectionName());
    }
}

// Passes if the calls return. The arguments are ones for which each rule would load a set, so the
// null profile is met on the path that would use it.
TEST(SensorSelectionTest, RulesWithoutAProfileDoNothing)
{
    SelectSetForCalibration(nullptr, 1);
    SelectSetForScanStart(nullptr, 3, 300);
    SelectSetForCalibrationTest(nullptr, 1);
}
