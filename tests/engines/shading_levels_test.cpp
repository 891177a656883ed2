// The shading rows of a whole calibration against the simulator's own
// sensor model: every element's dark and white level under the AFE codes
// and light windows the calibration settled on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "device/chip/chip_register.h"
#include "device/models/sensor_profile.h"
#include "engine_fixture.h"
#include "sim/scansim.h"

namespace {

// The simulator's sensor and front end, as its signal model states them.
const double kLightPerClock[3] = {0.34, 0.30, 0.26};
const double kSheetBlack = 0.05;
const double kSheetWhite = 0.90;
const unsigned kGainTarget = 239;
// The calibration sheet is letter wide; the sensor's last pixels see the backing.
const unsigned kLastPixelOnSheet = 5080;

struct Afe {
    double offset;
    double gain;
};

Afe AfeOf(unsigned short offsetCode, unsigned short gainCode)
{
    const unsigned char offset = static_cast<unsigned char>(offsetCode);
    const unsigned char gain = static_cast<unsigned char>(gainCode);
    const int magnitude = offset & 0x1F;
    return Afe{double((offset & 0x20) ? -magnitude : magnitude),
               gain < 32 ? 0.896 + 0.067 * gain : 2.79 + 0.201 * (gain - 32)};
}

// The 16-bit sample of the front end for a raw level.
long Sample16(double raw, const Afe& afe)
{
    const double v = (raw + afe.offset) * afe.gain * 256.0;
    return v <= 0 ? 0 : v >= 65535 ? 65535 : static_cast<long>(v);
}

unsigned OnTime(int start, int end, int period)
{
    return static_cast<unsigned>(std::max(0, std::min(end, period) - std::min(start, period)));
}

unsigned Word(int reg) { return SimGetRegister(reg) << 8 | SimGetRegister(reg + 1); }

unsigned ExpectedGain(unsigned white)
{
    if (white == 0)
        return 0x4000;
    return std::min(65535u, kGainTarget * 0x4000u / white);
}

class ShadingLevelsTest : public EngineTest {
protected:
    Entries Rows(ShadingFile file, unsigned entries) const
    {
        std::vector<unsigned char> bytes(2 * entries);
        EXPECT_EQ(1, Store().ReadShadingRows(file, bytes.data(), entries, 0));
        Entries rows(entries);
        for (unsigned i = 0; i < entries; ++i)
            rows[i] = bytes[2 * i] << 8 | bytes[2 * i + 1];
        return rows;
    }

    // One plane's dark and gain rows against the model; `light` gives the
    // exposure each element's raw level gets per unit of reflectance.
    template <typename Light>
    void CheckPlane(const char* name, const Entries& dark, const Entries& gain, unsigned from, const Afe& afe,
                    int channel, const Bytes& gamma, Light light)
    {
        SCOPED_TRACE(name);
        const unsigned first = Word(CHIP_WINDOW_FIRST);
        int darkMisses = 0, gainMisses = 0;
        for (unsigned x = 0; x < kLastPixelOnSheet; ++x) {
            SimElement element;
            ASSERT_EQ(1, SimGetElement(int(first + x), &element)) << x;
            const double exposure = light(element);
            const long darkSample = Sample16(element.dark[channel] + exposure * kSheetBlack, afe);
            const unsigned expectedDark = 256u * gamma[darkSample >> 4];
            const unsigned storedDark = dark[from + x];
            if (std::abs(int(storedDark) - int(expectedDark)) > 256 && darkMisses++ < 5)
                ADD_FAILURE() << "dark entry at pixel " << x << ": " << storedDark << ", model " << expectedDark;

            // The white read subtracts the stored dark entry before the gamma.
            const long whiteSample = Sample16(element.dark[channel] + exposure * kSheetWhite, afe);
            const unsigned white = gamma[std::max(0L, whiteSample - long(storedDark)) >> 4];
            const double expectedGain = ExpectedGain(white);
            if (std::fabs(gain[from + x] - expectedGain) > 0.005 * expectedGain && gainMisses++ < 5)
                ADD_FAILURE() << "gain entry at pixel " << x << ": " << gain[from + x] << ", model " << expectedGain
                              << " (white " << white << ")";
        }
        EXPECT_EQ(0, darkMisses);
        EXPECT_EQ(0, gainMisses);
    }
};

}  // namespace

TEST_F(ShadingLevelsTest, RowsMatchEveryElementsDarkAndWhiteLevels)
{
    InsertCalibrationSheet();
    ASSERT_EQ(1, Engine().Calibrate());
    const unsigned p = Pixels();
    ASSERT_EQ(5184u, p);
    SimReadInfo read;
    SimGetReadInfo(&read);
    ASSERT_EQ(1.0, read.reduction);

    CSensorProfile& profile = *pSensorProfile;
    const int period = profile.GetLinePeriod();
    const unsigned colourOn[3] = {OnTime(profile.GetColorStartR(), profile.GetColorEndR(), period),
                                  OnTime(profile.GetColorStartG(), profile.GetColorEndG(), period),
                                  OnTime(profile.GetColorStartB(), profile.GetColorEndB(), period)};
    const unsigned short* offsets[3] = {&Engine().m_OffsetR, &Engine().m_OffsetG, &Engine().m_OffsetB};
    const unsigned short* gains[3] = {&Engine().m_GainR, &Engine().m_GainG, &Engine().m_GainB};

    const Entries dark = Rows(SHADING_DARK, 3 * p);
    const Entries gain = Rows(SHADING_GAIN, 3 * p);
    const char* names[3] = {"red", "green", "blue"};
    for (int c = 0; c < 3; ++c) {
        const double exposure = kLightPerClock[c] * colourOn[c];
        CheckPlane(names[c], dark, gain, c * p, AfeOf(*offsets[c], *gains[c]), c, GammaBank(4 * c + 2),
                   [&](const SimElement& e) { return exposure * e.illumination[c]; });
    }

    // The last read was the one-light white read: its windows are still in
    // the chip. All three lights fall on the blue channel's front end.
    const int greyPeriod = int(Word(CHIP_LINE_PERIOD));
    double greyExposure[3];
    for (int l = 0; l < 3; ++l)
        greyExposure[l] = kLightPerClock[l] * OnTime(int(Word(CHIP_RED_ON + 4 * l)), int(Word(CHIP_RED_OFF + 4 * l)), greyPeriod);
    CheckPlane("grey", Rows(SHADING_GRAY_DARK, p), Rows(SHADING_GRAY_GAIN, p), 0,
               AfeOf(Engine().m_OffsetB, Engine().m_GainB), 2, GammaBank(10), [&](const SimElement& e) {
                   return greyExposure[0] * e.illumination[0] + greyExposure[1] * e.illumination[1] +
                          greyExposure[2] * e.illumination[2];
               });
}
