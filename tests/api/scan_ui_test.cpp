// The library's copy of the scan settings: a whole copy, and a frame kept
// on the sensor.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "device/models/scan_ui.h"
#include "device/models/sensor_profiles.h"

namespace {

// Fills the settings as an array of 43 shorts with the values 100 to 142. As no two fields are
// equal, a skipped or swapped field shows up in a comparison.
ScanSettings Numbered()
{
    ScanSettings s;
    int16_t* field = reinterpret_cast<int16_t*>(&s);
    for (int i = 0; i < 43; ++i)
        field[i] = static_cast<int16_t>(100 + i);
    return s;
}

// The sensor profile is a global that the tests own; it is cleared after deletion so that the next
// test starts without one.
class ScanUITest : public ::testing::Test {
protected:
    void TearDown() override
    {
        delete pSensorProfile;
        pSensorProfile = nullptr;
    }
};

TEST_F(ScanUITest, StartsZeroedAndCopiesEveryField)
{
    CScanUI holder;
    ASSERT_NE(nullptr, holder.pS);
    const ScanSettings zero = {};
    EXPECT_EQ(0, std::memcmp(&zero, holder.pS, sizeof zero));

    const ScanSettings given = Numbered();  // its frame (174, 176, 178, 180) needs no limit
    const ScanSettings before = given;
    holder.CopyFrom(&given);
    EXPECT_EQ(0, std::memcmp(&given, holder.pS, sizeof given));
    EXPECT_EQ(0, std::memcmp(&before, &given, sizeof given));
    // A null source leaves the earlier copy as it was.
    holder.CopyFrom(nullptr);
    EXPECT_EQ(0, std::memcmp(&given, holder.pS, sizeof given));
}

// The right edge is limited to 850 or to the sensor's width in hundredths of an inch, whichever is
// less: 2496 x 100 / 600 = 416. Negative top and left become 0, and bottom passes unchanged.
TEST_F(ScanUITest, TheFrameStaysOnTheSensor)
{
    struct Case {
        const char* name;
        SensorProfileKind profile;  // SENSOR_PROFILE_COUNT: none
        int16_t top, left, bottom, right;
        int16_t wantTop, wantLeft, wantRight;
    };
    const Case cases[] = {
        {"inside", SENSOR_PROFILE_E, 10, 20, 1100, 800, 10, 20, 800},
        {"right beyond 850", SENSOR_PROFILE_E, 0, 0, 1100, 900, 0, 0, 850},
        {"negative top and left", SENSOR_PROFILE_E, -5, -20, 1100, 850, 0, 0, 850},
        {"no profile", SENSOR_PROFILE_COUNT, 0, 0, 1100, 1000, 0, 0, 850},
        // 2496 pixels at 600 dpi: 4.16 inches.
        {"narrow sensor", SENSOR_PROFILE_G, 0, 0, 1100, 850, 0, 0, 416},
        // 2592 pixels at 300 dpi: 8.64 inches.
        {"300-dpi sensor", SENSOR_PROFILE_I, 0, 100, 1100, 860, 0, 100, 850},
        {"left beyond the sensor", SENSOR_PROFILE_G, 0, 500, 1100, 600, 0, 500, 416},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete pSensorProfile;
        // The limit is taken from the global profile, so it has to be in place before CopyFrom.
        // Without one the 850 limit still holds.
        pSensorProfile = c.profile == SENSOR_PROFILE_COUNT ? nullptr : CreateSensorProfile(c.profile);
        ScanSettings given = Numbered();
        given.top = c.top;
        given.left = c.left;
        given.bottom = c.bottom;
        given.right = c.right;
        CScanUI holder;
        holder.CopyFrom(&given);
        EXPECT_EQ(c.wantTop, holder.pS->top);
        EXPECT_EQ(c.wantLeft, holder.pS->left);
        EXPECT_EQ(c.bottom, holder.pS->bottom);
        EXPECT_EQ(c.wantRight, holder.pS->right);
        EXPECT_EQ(given.res, holder.pS->res);
    }
}

}  // namespace
