// Chip initialisation of the chip scan control on the simulated scanner:
// what the chip holds afterwards, the register initialisations in the
// image, and the final commands.
#include <cstring>

#include "api_fixture.h"
#include "device/chip/device_globals.h"
#include "device/chip/register_image.h"
#include "device/control/chip_scan_control.h"
#include "device/models/sensor_profile.h"

namespace {

// Registers 0x07 to 0x5B as the chip starts every register initialisation.
const unsigned char kTemplate[85] = {
    0x10, 0x00, 0x18, 0x00, 0x09, 0x00, 0x25, 0x00, 0x18, 0x01, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00,
    0x03, 0x07, 0x00, 0x00, 0x01, 0x01, 0x02, 0x00, 0x0A, 0x0B, 0xB8, 0x00, 0x0A, 0x0A, 0x04, 0x15,
    0x00, 0x00, 0x02, 0x0B, 0xB8, 0x09, 0xF8, 0x0B, 0xB6, 0x09, 0xF8, 0x0B, 0xB6, 0x09, 0xF8, 0x0B,
    0xB6, 0x00, 0x00, 0x00, 0x01, 0x01, 0x01, 0x00, 0x00, 0x40, 0x00, 0x26, 0x00, 0x00, 0x13, 0x02,
    0xF9, 0x00, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x90, 0x01, 0x00, 0x00, 0x0B, 0xD0, 0x00, 0x09, 0x02,
    0x16, 0x01, 0xEE, 0x96, 0x09,
};

// The chip keeps 16-bit values high byte first, so 0x07 in register 0x46 and 0x52 in 0x47 read
// back as 1874.
unsigned Word(unsigned char reg) { return SimGetRegister(reg) << 8 | SimGetRegister(reg + 1); }

// Only fills the expected array and compares nothing. The high byte goes to the lower register,
// matching Word, and bits above the sixteenth are dropped.
void ExpectWord(unsigned char* image, unsigned char reg, unsigned value)
{
    image[reg] = static_cast<unsigned char>(value >> 8);
    image[reg + 1] = static_cast<unsigned char>(value);
}

class ChipInitTest : public ApiTest {};

// Builds the whole expected register set first, as template plus changes, and then compares
// register by register, so a failure names the register.
TEST_F(ChipInitTest, LeavesTheChipIdleWithTheSensorTimingAndTheTailCleared)
{
    Build(kColourSheetModel, false);

    // What the set-up block must have left in registers 0x08 to 0x5E.
    unsigned char expected[0x80] = {};
    // Template byte 0 belongs to register 0x07, so the 85 bytes land on 0x07 to 0x5B. The lines
    // below then overwrite what the set-up changes.
    std::memcpy(expected + 0x07, kTemplate, sizeof kTemplate);
    expected[0x08] = 10;
    expected[0x0B] = 13;
    ExpectWord(expected, 0x1E, 23 - 2);
    ExpectWord(expected, 0x20, 5300);
    ExpectWord(expected, 0x22, 23);
    // Comes to 5205, stored as 0x14 in 0x24 and 0x55 in 0x25.
    ExpectWord(expected, 0x24, 23 + 5184 - 2);
    // Three on and off pairs, four registers apart: 0x2C, 0x30 and 0x34 hold 500, and the word two
    // registers further holds 1000.
    for (unsigned char on = 0x2C; on <= 0x34; on += 4) {
        ExpectWord(expected, on, 500);
        ExpectWord(expected, on + 2, 1000);
    }
    expected[0x29] = 0;  // light off
    ExpectWord(expected, 0x46, 1874);
    ExpectWord(expected, 0x48, 700);
    expected[0x5B] = 0x11;
    // Starts at 0x08 because 0x07 takes the commands: the template has 0x10 there, while the chip
    // ends with the last command, 0x00, checked on its own below.
    for (unsigned reg = 0x08; reg <= 0x5B; ++reg)
        EXPECT_EQ(expected[reg], SimGetRegister(reg)) << "register " << std::hex << reg;

    for (unsigned reg = 0x5C; reg <= 0x7F; ++reg)
        EXPECT_EQ(0, SimGetRegister(reg)) << "register " << std::hex << reg;
    for (unsigned reg = 0x03; reg <= 0x05; ++reg)
        EXPECT_EQ(0, SimGetRegister(reg)) << "RAM address " << reg;
    EXPECT_EQ(0x00, SimGetRegister(0x07));
    EXPECT_EQ(0, SimGetRegister(0x01) & (SIM_STATUS_READING | SIM_STATUS_MOVING | SIM_STATUS_POWER_DOWN));

    // The restart of the register initialisation, then the reset of the set-up.
    EXPECT_EQ((std::vector<unsigned char>{0x00, 0x20, 0x00, 0x20, 0x00}), Commands());
    // The comparison covers the whole list, so a second wait fails as well as a missing one.
    EXPECT_EQ(std::vector<unsigned>{2}, Sleeps());
    EXPECT_EQ(600, g_ScanDpi);
    EXPECT_TRUE(ProtocolErrors().empty());
}

// Builds one model after another and reads back the registers that depend on it. The period is
// checked twice, as computed and as loaded, which tells a wrong formula from a wrong register.
TEST_F(ChipInitTest, MotorPeriodSpeedAndSensorFollowTheModel)
{
    struct Case {
        ApiModelSpec spec;
        unsigned motorPeriod;  // trunc(motor dpi x 2.54f)
        int scanDpi;
        unsigned char sensorMode;
        unsigned lineStart;
    };
    // The product is truncated, not rounded: 270 x 2.54 = 685.8 gives 685. For 600 the result is
    // 1523 and not 1524, because 2.54f lies just below 2.54. Rounding the product to float before
    // the truncation would give 1524.
    const Case cases[] = {
        {kColourSheetModel, 1874, 600, 13, 21},
        {{SENSOR_PROFILE_F, 600, 550, 2, CALIBRATOR_GRAY}, 1523, 600, 13, 20},
        {kCompactModel, 761, 300, 9, 2},
        {{SENSOR_PROFILE_F, 618, 350, 2, CALIBRATOR_GRAY}, 1569, 600, 13, 20},
        {{SENSOR_PROFILE_H, 270, 450, 2, CALIBRATOR_FOUR_CHANNEL}, 685, 600, 13, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "motor dpi " << c.spec.motorDpi);
        Build(c.spec, false);
        EXPECT_EQ(c.motorPeriod, static_cast<unsigned>(InitialMotorPeriod(c.spec.motorDpi)));
        EXPECT_EQ(c.motorPeriod, Word(0x46));
        EXPECT_EQ(static_cast<unsigned>(c.spec.fastStepSize), Word(0x48));
        EXPECT_EQ(c.sensorMode, SimGetRegister(0x0B));
        EXPECT_EQ(c.lineStart, Word(0x1E));
        EXPECT_EQ(c.scanDpi, g_ScanDpi);
    }
}

// Both initialisations must differ only in the light windows and register 0x5B. The rest of the
// image and the restart sequence are checked with the same values for each.
TEST_F(ChipInitTest, RegisterInitialisationsLoadTheImageAndRestartTheChip)
{
    Build({SENSOR_PROFILE_H, 270, 450, 2, CALIBRATOR_FOUR_CHANNEL}, false);
    struct Case {
        const char* name;
        void (CScanControl::*init)();
        unsigned windows[6];  // red, green, blue on and off
        unsigned char outputB;
    };
    const Case cases[] = {
        {"colour", &CScanControl::InitColorRegisters, {10, 1000, 10, 1000, 10, 1000}, 0x11},
        {"fourth light", &CScanControl::InitSingleLightRegisters, {0, 0, 10, 500, 0, 0}, 0x09},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The filler shows which bytes the initialisation loads: whatever still reads 0xEE
        // afterwards was not touched.
        std::memset(g_RegisterImage, 0xEE, sizeof g_RegisterImage);
        // Drops the writes and sleeps of the build, so the lists below hold only what the
        // initialisation does.
        SimClearLogs();
        (pScanControl->*c.init)();

        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(c.windows[i], GetImageWord(static_cast<unsigned char>(0x2C + 2 * i))) << "window " << i;
        EXPECT_EQ(c.outputB, g_RegisterImage[0x5B]);
        // Template byte 31, which the initialisation must leave as it is.
        EXPECT_EQ(0x15, g_RegisterImage[0x26]);
        // Comes to 3093, the same form of sum as in the first test with 3072 in place of 5184.
        EXPECT_EQ(3072u + 23 - 2, GetImageWord(0x24));
        EXPECT_EQ(685u, GetImageWord(0x46));
        EXPECT_EQ(450u, GetImageWord(0x48));
        EXPECT_EQ(0xEE, g_RegisterImage[0x06]);  // outside the template
        EXPECT_EQ(0xEE, g_RegisterImage[0x5C]);

        // Order matters here, as the lists are compared element by element. The writes to 0x07
        // give the 0x00, 0x20, 0x00 that open the command list of the first test.
        const std::vector<RegisterWrite> restart = {
            {0x07, 0x00, true}, {0x18, 0x18, true}, {0x07, 0x20, true},
            {0x17, 0x03, true}, {0x18, 0x07, true}, {0x07, 0x00, true},
        };
        EXPECT_EQ(restart, Writes());
        EXPECT_TRUE(Sleeps().empty());
    }
}

// Takes a copy of the image, runs feed, state, restart and power calls on the control, and
// compares every byte afterwards. A call that kept its register value in the image would show up
// here.
TEST_F(ChipInitTest, SingleWritesNeverChangeTheRegisterImage)
{
    Build(kColourSheetModel, false);
    Insert();
    unsigned char before[kChipRegisterCount];
    std::memcpy(before, g_RegisterImage, sizeof before);

    CScanControl& control = *pScanControl;
    control.FeedOn();
    control.FeedOnSteps(40);
    control.FeedBackSteps(40);
    control.FeedBack(200, 450);
    control.FeedPaperBack(100);
    control.FeedStart();
    control.FeedEnd();
    control.IsPaperOn();
    control.GetSensorState();
    control.RestartChip();
    control.EndScan();
    control.PowerDown(1);

    EXPECT_FALSE(Writes().empty());
    EXPECT_EQ(0, std::memcmp(before, g_RegisterImage, sizeof before));
}

TEST_F(ChipInitTest, DestructionEndsWithResetIdleAndTheFinalCommand)
{
    Build(kColourSheetModel, false);
    SimClearLogs();
    delete pScanControl;
    // The pointer is global, so it must not keep the deleted address. A later delete of null does
    // nothing.
    pScanControl = nullptr;
    // Reset, idle and final command, in that order. The power-down command 0x10 is not among them,
    // as the scan control does not send it on destruction.
    EXPECT_EQ((std::vector<unsigned char>{0x20, 0x00, 0x40}), Commands());
    EXPECT_EQ(SIM_STATUS_FINAL, SimGetRegister(0x01) & SIM_STATUS_FINAL);
}

TEST_F(ChipInitTest, WithoutTheDeviceNothingIsSent)
{
    // Must come before the build, which is where the port looks for its device.
    SimRemoveDevice(0);
    // Cleared so that the 600 below can only come from this build and not from an earlier test.
    g_ScanDpi = 0;
    Build(kColourSheetModel, false);
    // Stops the test here if there is no port, since the next line dereferences it.
    ASSERT_NE(nullptr, pScannerPort);
    EXPECT_EQ(0, pScannerPort->IsOpen());
    EXPECT_TRUE(Calls(SIM_CALL_WRITE).empty());
    EXPECT_EQ(600, g_ScanDpi);
}

}  // namespace
