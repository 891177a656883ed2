// The simulator as a process first meets it, and its state outliving a
// module that drives it, so a test sees what the module did while it was
// being unloaded.
#include "tests/device/sim_fixture.h"

namespace {

// Before anything resets it, as the scan command finds it.
TEST(SimLoadTest, TheFeederHoldsALetterSizeTestChart)
{
    SimSheetState state;
    SimGetSheetState(&state);
    EXPECT_EQ(1, state.present);
    EXPECT_EQ(8.5, state.width);
    EXPECT_EQ(11.0, state.length);
    EXPECT_EQ(1, state.sensor1);
    double rgb[3];
    SimSheetReflectance(1.0, 0.5, rgb);  // the orientation bar
    EXPECT_LT(rgb[0], 0.1);
}

class SimUnloadTest : public SimTest {};

TEST_F(SimUnloadTest, TheTranscriptShowsThePowerDownAtUnload)
{
    HMODULE probe = LoadLibraryA("sim_unload_probe.dll");
    ASSERT_NE(nullptr, probe);
    typedef int (*ProbeOpenFn)(unsigned short, unsigned short);
    ProbeOpenFn open = reinterpret_cast<ProbeOpenFn>(GetProcAddress(probe, "ProbeOpen"));
    ASSERT_NE(nullptr, open);
    ASSERT_EQ(1, open(m_Model.vendorId, m_Model.productId));
    EXPECT_EQ(1, SimOpenHandleCount());
    SimClearLogs();

    FreeLibrary(probe);

    EXPECT_EQ((std::vector<unsigned char>{0x20, 0x00, 0x10}), Commands());
    EXPECT_EQ(SIM_STATUS_POWER_DOWN, SimGetRegister(0x01) & SIM_STATUS_POWER_DOWN);
    EXPECT_EQ(1u, Calls(SIM_CALL_CLOSE).size());
    EXPECT_EQ(0, SimOpenHandleCount());
}

}  // namespace
