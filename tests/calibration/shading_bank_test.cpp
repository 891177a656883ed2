// The shading banks, AFE registers and gamma banks after a page start's
// loading steps, read back from the simulated chip's memory.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

#include "calib_sim_fixture.h"
#include "device/calibration/color_sheet_calibrator.h"
#include "device/calibration/gray_sheet_calibrator.h"
#include "device/chip/register_image.h"
#include "device/chip/scan_control.h"
#include "device/models/calibration_reload.h"
#include "device/models/calibrator.h"

namespace {

// The three entries are red, green and blue. The gain bank follows its channel's dark bank, and
// the gamma bank comes after that, so blue has 8, 9 and 10.
const int kDarkBanks[3] = {0, 4, 8};
const int kGainBanks[3] = {1, 5, 9};
// Filling the banks with garbage first means a bank that the load skips can't match an expected
// row by having been empty.
const unsigned kGarbageSeed = 77;
// The colour sheet model with the one-channel sheet engine.
const ApiModelSpec kGraySheetModel = {SENSOR_PROFILE_E, 738, 700, 2, CALIBRATOR_GRAY_SHEET};

// The row as a page of the sensor's own resolution takes it: from pixel
// `first` on, the last `first` entries as the file had them.
Entries Shifted(const Entries& row, unsigned first)
{
    Entries out(row);
    // The condition stops the copy where the source row ends, so the tail of the copy stays as it
    // was. With 10 entries and `first` 3, outputs 0 to 6 take entries 3 to 9, and outputs 7 to 9
    // keep their own values. A `first` at or past the end leaves the row unchanged.
    for (unsigned i = 0; i + first < row.size(); ++i)
        out[i] = row[i + first];
    return out;
}

// Pairs of pixels averaged from `first` on, for `outputs` outputs.
Entries Halved(const Entries& row, unsigned first, unsigned outputs)
{
    Entries out = Shifted(row, first);
    // Output 0 with `first` 600 is the mean of entries 600 and 601, rounded down by the integer
    // division. The caller must keep `first` + 2 * `outputs` within the row, since nothing here
    // checks it. Entries past `outputs` keep the shifted values, not averages.
    for (unsigned i = 0; i < outputs; ++i)
        out[i] = (row[first + 2 * i] + row[first + 2 * i + 1]) / 2;
    return out;
}

}  // namespace

// Holds the rows that the store's files are written from, so a test can damage the files and still
// work out the expected banks. Restore() puts the files back from these rows, and Files() and
// Neutral() build what the banks should hold after StartPage().
class ShadingBankTest : public CalibSimTest {
protected:
    void SetUp() override
    {
        CalibSimTest::SetUp();
        const unsigned p = Pixels();
        // The pattern numbers differ from row to row, so that a row loaded into another channel's
        // bank shows up as a mismatch.
        for (int c = 0; c < 3; ++c) {
            m_Dark.push_back(PatternRow(p, 1 + c));
            m_Gain.push_back(PatternRow(p, 11 + c));
        }
        m_GreyDark = PatternRow(p, 21);
        m_GreyGain = PatternRow(p, 22);
        Restore();
    }

    // A fresh store with all four files, garbage in the chip's memory and
    // nothing loaded yet.
    void Restore()
    {
        // The ini file goes first so that switches and codes written by an earlier case don't
        // reach the next one.
        DeleteFileA(Store().GetIniPath());
        WriteRows(SHADING_DARK, m_Dark);
        WriteRows(SHADING_GAIN, m_Gain);
        WriteRows(SHADING_GRAY_DARK, {m_GreyDark});
        WriteRows(SHADING_GRAY_GAIN, {m_GreyGain});
        SimFillRamGarbage(kGarbageSeed);
        // Without this, a load already on record from an earlier page could stand in for the one
        // under test, and the changed files would not be read.
        Calibration::DropCalibrationLoadRecord();
    }

    // The name is appended directly, so m_Folder has to end with its separator. The result of the
    // deletion is ignored.
    void Remove(const char* name) { DeleteFileA((m_Folder + name).c_str()); }

    // What the banks hold when no correction applies: dark level 0 and gain 0x4000, which is the
    // unit gain. The order is dark R, G, B, then gain R, G, B, as in Files().
    std::vector<Entries> Neutral() const
    {
        const unsigned p = Pixels();
        const Entries dark(p, 0);
        const Entries gain(p, 0x4000);
        return {dark, dark, dark, gain, gain, gain};
    }

    // Passes the colour rows through `cut`, dark rows before gain rows. The one-light rows are
    // left out, so grey cases have to build their own list.
    std::vector<Entries> Files(std::function<Entries(const Entries&)> cut) const
    {
        std::vector<Entries> banks;
        for (const Entries& row : m_Dark)
            banks.push_back(cut(row));
        for (const Entries& row : m_Gain)
            banks.push_back(cut(row));
        return banks;
    }

    std::vector<Entries> m_Dark;
    std::vector<Entries> m_Gain;
    // The one-light rows, which belong to grey pages and to the one-channel engine.
    Entries m_GreyDark;
    Entries m_GreyGain;
};

TEST_F(ShadingBankTest, RowsCutAndReducedForThePage)
{
    const unsigned p = Pixels();
    const auto same = [](const Entries& row) { return row; };
    struct Case {
        const char* what;
        int mode;
        int dpi;
        int left;
        std::function<void()> prepare;
        std::function<std::vector<Entries>()> banks;  // dark R, G, B, gain R, G, B
    };
    // The left edge is in hundredths of an inch, so 100 is one inch, or 600 pixels of the 600-dpi
    // sensor. That gives the shift of 600 in the expected rows, at 300 dpi as well, because the
    // cut is made in sensor pixels before pairs are averaged.
    const std::vector<Case> cases = {
        {"600 dpi from the left edge: the files unchanged", SCANMODE_COLOR, 600, 0, nullptr,
         [&] { return Files(same); }},
        {"600 dpi from one inch: shifted by 600", SCANMODE_COLOR, 600, 100, nullptr,
         [&] { return Files([](const Entries& r) { return Shifted(r, 600); }); }},
        {"300 dpi from one inch: pairs averaged to the sensor's end", SCANMODE_COLOR, 300, 100, nullptr,
         [&] { return Files([p](const Entries& r) { return Halved(r, 600, (p - 600) / 2); }); }},
        {"grey page: the one-light rows in the blue banks, red and green cleared", SCANMODE_GRAY, 600, 0, nullptr,
         [&] {
             const Entries zero(p, 0);
             return std::vector<Entries>{zero, zero, m_GreyDark, zero, zero, m_GreyGain};
         }},
        {"switches off: no dark levels, unit gains", SCANMODE_COLOR, 600, 100,
         [&] {
             // The files are still in place here, so the neutral rows can come from nothing but
             // the switches.
             WriteKey(kPixelOffsetSwitch, 0);
             WriteKey(kPixelGainSwitch, 0);
         },
         [&] { return Neutral(); }},
        {"switches other than 0 keep the rows", SCANMODE_COLOR, 600, 0,
         [&] {
             WriteKey(kPixelOffsetSwitch, 2);
             WriteKey(kPixelGainSwitch, 7);
         },
         [&] { return Files(same); }},
        {"no PixOff: neutral rows, not what the banks held", SCANMODE_COLOR, 600, 0, [&] { Remove("PixOff6.dat"); },
         [&] { return Neutral(); }},
        {"no PixGan: the dark rows load, the gains are neutral", SCANMODE_COLOR, 600, 0,
         [&] { Remove("PixGan6.dat"); },
         [&] {
             // The two files are not treated alike: a missing gain file leaves the dark rows in
             // use, whereas a missing dark file makes the gains neutral too.
             std::vector<Entries> banks = Files(same);
             for (int c = 3; c < 6; ++c)
                 banks[c] = Entries(p, 0x4000);
             return banks;
         }},
        {"grey page without PixOffG: neutral rows", SCANMODE_GRAY, 600, 0, [&] { Remove("PixOffG6.dat"); },
         [&] { return Neutral(); }},
        {"a short PixGan: what it lacks is neutral", SCANMODE_COLOR, 600, 0,
         [&] { WriteRows(SHADING_GAIN, {m_Gain[0], Entries(m_Gain[1].begin(), m_Gain[1].begin() + p / 2)}); },
         [&] {
             // The shortened file holds the whole red row and half of the green one. Green gain is
             // index 4 and turns neutral from p / 2 on, blue gain is index 5 and is neutral
             // throughout, and the dark rows are untouched.
             std::vector<Entries> banks = Files(same);
             for (unsigned i = p / 2; i < p; ++i)
                 banks[4][i] = 0x4000;
             banks[5] = Entries(p, 0x4000);
             return banks;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restore() has to run before `prepare`, because it would otherwise undo the case's
        // changes to the files and switches.
        Restore();
        if (c.prepare)
            c.prepare();
        SetPage(c.mode, c.dpi, c.left, 864);
        StartPage();
        const std::vector<Entries> expected = c.banks();
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_EQ(expected[ch], Bank(kDarkBanks[ch])) << "dark bank " << kDarkBanks[ch];
            EXPECT_EQ(expected[3 + ch], Bank(kGainBanks[ch])) << "gain bank " << kGainBanks[ch];
        }
    }
}

TEST_F(ShadingBankTest, StoredAfeCodesReachTheChipOnEveryPage)
{
    // The six codes are all different, so a swapped channel or an offset taken for a gain can't
    // pass.
    const int offsets[3] = {5, 35, 7};
    const int gains[3] = {20, 21, 22};
    const StoreSetting* offsetKeys[3] = {&kLineOffsetR, &kLineOffsetG, &kLineOffsetB};
    const StoreSetting* gainKeys[3] = {&kLineGainR, &kLineGainG, &kLineGainB};
    for (int c = 0; c < 3; ++c) {
        WriteKey(*offsetKeys[c], offsets[c]);
        WriteKey(*gainKeys[c], gains[c]);
    }
    // The load record is not dropped between pages, so pages 2 and 3 show that the gain codes
    // reach the chip without a forced reload.
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        StartPage();
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(gains[c], SimGetRegister(0x3B + c)) << "gain register of channel " << c;
    }
    // The first page's load also put the codes into the engine and the offsets into the image.
    const CColorSheetCalibrator& engine = *static_cast<CColorSheetCalibrator*>(pCalibrator);
    // The static_cast above is unchecked, so the fixture's default model must have built a
    // CColorSheetCalibrator.
    EXPECT_EQ((std::vector<unsigned short>{5, 35, 7, 20, 21, 22}),
              (std::vector<unsigned short>{engine.m_OffsetR, engine.m_OffsetG, engine.m_OffsetB, engine.m_GainR,
                                           engine.m_GainG, engine.m_GainB}));

    // Without a store every code is 0.
    DeleteFileA(Store().GetIniPath());
    // The record is dropped so that the load looks at the deleted store again. The load follows
    // InitColorRegisters() because the zeros are checked in the image as the load leaves it.
    Calibration::DropCalibrationLoadRecord();
    pScanControl->InitColorRegisters();
    Calibration::LoadPageCalibrationData();
    // Registers 0x38 to 0x3A are the offsets and 0x3B to 0x3D the gains, in the order red, green,
    // blue.
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(0, g_RegisterImage[0x38 + c]) << "register 0x" << std::hex << 0x38 + c;
}

TEST_F(ShadingBankTest, OneChannelEngineLoadsTheBlueBanksOnly)
{
    // Build() comes first so that Restore() prepares the store and the chip's memory for the model
    // under test.
    Build(kGraySheetModel);
    Restore();
    WriteKey(kLineOffsetB, 9);
    WriteKey(kLineGainB, 33);
    // The red code is there to be ignored: register 0x3B must still read 1 after the page start.
    WriteKey(kLineGainR, 44);
    for (int mode : {SCANMODE_COLOR, SCANMODE_GRAY}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        SimFillRamGarbage(kGarbageSeed);
        Calibration::DropCalibrationLoadRecord();
        // The red banks are read before the page starts, as the garbage they hold is what they
        // must still hold afterwards.
        const Entries redDark = Bank(0);
        const Entries redGain = Bank(1);
        SetPage(mode, 600, 100, 864);
        StartPage();
        // Both modes expect the one-light rows, so a colour page doesn't make this engine use the
        // colour files.
        EXPECT_EQ(Shifted(m_GreyDark, 600), Bank(8));
        EXPECT_EQ(Shifted(m_GreyGain, 600), Bank(9));
        EXPECT_EQ(redDark, Bank(0)) << "the red banks are not written";
        EXPECT_EQ(redGain, Bank(1));
        EXPECT_EQ(9, SimGetRegister(0x3A));
        EXPECT_EQ(33, SimGetRegister(0x3D));
        EXPECT_EQ(1, SimGetRegister(0x3B)) << "the red gain keeps the template's code";
    }
    const CGraySheetCalibrator& engine = *static_cast<CGraySheetCalibrator*>(pCalibrator);
    EXPECT_EQ(9, engine.m_Offset);
    EXPECT_EQ(33, engine.m_Gain);
}

namespace {

// One page's tone settings and the table they should give. A negative result from `level` marks a
// level that isn't checked.
struct GammaCase {
    const char* what;
    int mode;
    ChannelTone tone;
    int fixGamma;
    // Expected level v of every table.
    std::function<int(int)> level;
};

}  // namespace

TEST_F(ShadingBankTest, GammaBanksForThePage)
{
    // The second case has tone values that would otherwise bend the curve. The third also has
    // "FixGamma" at 1, yet expects a step at level 28, so that setting doesn't force the identity
    // on black and white pages.
    const std::vector<GammaCase> cases = {
        {"identity at gamma setting 2", SCANMODE_COLOR, {0, 0, 2, 255, 0}, 0, [](int v) { return v; }},
        {"\"FixGamma\" 1 makes the identity", SCANMODE_COLOR, {0, 0, 25, 200, 30}, 1, [](int v) { return v; }},
        {"black and white at bright 100", SCANMODE_BW, {100, 0, 10, 255, 0}, 1,
         [](int v) { return v < 28 ? 0 : 255; }},
        {"highlight 200", SCANMODE_GRAY, {0, 0, 2, 200, 0}, 0, [](int v) { return v >= 200 ? 255 : -1; }},
    };
    for (const GammaCase& c : cases) {
        SCOPED_TRACE(c.what);
        Restore();
        WriteKey(kFixGamma, c.fixGamma);
        Settings().tone[0] = c.tone;
        SetPage(c.mode, 600, 0, 864);
        StartPage();
        for (int bank : {2, 6, 10}) {
            const Bytes table = GammaBank(bank);
            for (unsigned e = 0; e < kChipGammaTableSize; ++e) {
                // Sixteen neighbouring entries share one level: entries 0 to 15 are level 0 and
                // entry 4095 is level 255. With the step at 28, entry 447 must be 0 and entry 448
                // must be 255.
                const int expected = c.level(static_cast<int>(e / 16));
                if (expected >= 0) {
                    // ASSERT ends the test at the first wrong entry instead of reporting thousands
                    // of them.
                    ASSERT_EQ(expected, table[e]) << "bank " << bank << " entry " << e;
                }
            }
        }
    }
}

TEST_F(ShadingBankTest, OneChannelGammaGoesToBankTenOnly)
{
    Build(kGraySheetModel);
    Restore();
    // The sheet engine's page start uses the [Gamma] points: an inverted ramp.
    const int inverted[5] = {255, 191, 127, 63, 0};
    // The points By0 to By4 must be written after Restore(), which deletes the ini file.
    for (int k = 0; k < 5; ++k) {
        char key[8];
        std::snprintf(key, sizeof key, "By%d", k);
        char value[8];
        std::snprintf(value, sizeof value, "%d", inverted[k]);
        WritePrivateProfileStringA("Gamma", key, value, Store().GetIniPath());
    }
    const Bytes red = GammaBank(2);
    StartPage();
    EXPECT_EQ(red, GammaBank(2)) << "bank 2 keeps its contents";
    const Bytes blue = GammaBank(10);
    // Just the two ends of the ramp are checked, so the values between the five points are left
    // open.
    EXPECT_EQ(255, blue[0]);
    EXPECT_EQ(0, blue[4095]);
}
