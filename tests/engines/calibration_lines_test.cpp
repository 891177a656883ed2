// The read machinery the engines share: averaging readers, the motor period,
// the sheet seeks, the first-line search and the common start.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "device/calibration/calibration_lines.h"
#include "device/chip/device_globals.h"
#include "device/chip/register_image.h"
#include "device/chip/scan_control.h"
#include "device/models/scan_ui.h"
#include "engine_fixture.h"

namespace {

class EngineLinesTest : public EngineTest {};

// The average the reader owes over the first `count` pattern lines.
unsigned char PatternAverage(unsigned count, int pixel, int channel)
{
    unsigned sum = 0;
    for (unsigned line = 0; line < count; ++line)
        sum += SimPatternValue(line, pixel, channel);
    // The division truncates, as the reader's must: a sum of 14 over 5 lines gives 2. A count of 0
    // would divide by zero.
    return static_cast<unsigned char>(sum / count);
}

}  // namespace

TEST(EngineMotorPeriodTest, IsSixtyFourBitAndClamped)
{
    // The expected period is base * (clockEnd + 1) * k / (motorDpi * 4), truncated: 1200 * 1536 *
    // 3 / 2952 gives 1873. With 2000000000 the product is about 7.2e12, which needs 64 bits, and
    // the quotient is cut to 0xFFFF. A clockEnd of 0 or less, or a motorDpi of 0, gives -1.
    struct Case {
        unsigned base;
        int clockEnd;
        unsigned k;
        int motorDpi;
        long expected;
    } cases[] = {
        {1200, 0, 3, 738, -1},  // no stored period: the registers keep theirs
        {1200, -5, 3, 738, -1},
        {1200, 1000, 3, 0, -1},
        {1200, 1535, 3, 738, 1200L * 1536 * 3 / (738 * 4)},
        {1200, 2000000000, 3, 738, 0xFFFF},  // past 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Calibration::MotorPeriodValue(c.base, c.clockEnd, c.k, c.motorDpi)) << c.clockEnd;
}

TEST(EngineSheetAreaTest, BothEndsMustPassTheThreshold)
{
    const unsigned p = 5184;
    struct Case {
        const char* what;
        unsigned char left;
        unsigned char right;
        unsigned pixels;
        int black;
        int white;
    } cases[] = {
        {"both ends bright", 200, 200, p, 0, 1},
        {"one bright end", 200, 20, p, 0, 0},
        {"both ends dark", 20, 20, p, 1, 0},
        {"averages of exactly 50 and 150", 50, 150, p, 0, 0},
        {"a short sensor has no right end", 200, 200, 900, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> line(3 * p, 0);
        // Only two bands of the first plane are filled, 200 to 999 and, at 5184 pixels, 4184 to
        // 4983; the rest stays 0. With 900 pixels the right band would begin at -100, so it is
        // left out and both answers must be 0.
        std::fill(line.begin() + 200, line.begin() + 1000, c.left);
        if (c.pixels >= 1000)
            std::fill(line.begin() + (c.pixels - 1000), line.begin() + (c.pixels - 200), c.right);
        EXPECT_EQ(c.black, Calibration::SheetAreaReached(line.data(), 3 * c.pixels, c.pixels, 0)) << c.what;
        EXPECT_EQ(c.white, Calibration::SheetAreaReached(line.data(), 3 * c.pixels, c.pixels, 1)) << c.what;
    }
}

TEST_F(EngineLinesTest, ReadersAverageTheFirstCountLines)
{
    SimSetOption(SIM_OPT_PATTERN, 1);
    const unsigned p = Pixels();
    struct Case {
        unsigned short count;
        bool colour;
    } cases[] = {{1, true}, {5, true}, {3, false}, {32, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << (c.colour ? " colour" : " one light"));
        pScanControl->InitColorRegisters();
        std::vector<unsigned char> line(3 * p, 0xEE);
        if (c.colour) {
            ASSERT_EQ(1, Engine().GetOneLine(line.data(), 1, c.count));
            EXPECT_EQ(2, g_RegisterImage[0x29]);
        } else {
            g_RegisterImage[0x26] = 0x14;
            ASSERT_EQ(1, Engine().GetOneGrayLine(line.data(), 0, c.count));
            EXPECT_EQ(0, g_RegisterImage[0x29]);
        }
        SimReadInfo info;
        SimGetReadInfo(&info);
        EXPECT_EQ(c.count + 1, info.linesDelivered);
        const int planes = c.colour ? 3 : 1;
        // The last two bytes of each plane are the chip's trailer.
        for (int plane = 0; plane < planes; ++plane)
            for (int x = 0; x < int(p) - 2; x += 97)
                ASSERT_EQ(PatternAverage(c.count, x, c.colour ? plane : 2), line[plane * p + x]) << plane << " " << x;
        if (!c.colour) {
            // The filler just past the first plane must survive: the one-light reader may fill one
            // plane of the buffer and no more.
            EXPECT_EQ(0xEE, line[p]);
        }
    }
}

TEST_F(EngineLinesTest, AFailedOrShortReadFailsTheReader)
{
    const unsigned p = Pixels();
    std::vector<unsigned char> line(3 * p);
    for (int fault : {SIM_FAULT_READ_FAILS, SIM_FAULT_READ_SHORT, SIM_FAULT_WRITE_FAILS}) {
        SCOPED_TRACE(fault);
        pScanControl->InitColorRegisters();
        SimInjectFault(fault, 1);
        EXPECT_EQ(0, Engine().GetOneLine(line.data(), 0, 5));
        SimClearFaults();
        // The same read must work as soon as the fault is cleared, so a failed read may not leave
        // the engine or the port stuck.
        EXPECT_EQ(1, Engine().GetOneLine(line.data(), 0, 5));
    }
    EXPECT_EQ(0, Engine().GetOneLine(line.data(), 0, 0));
}

TEST_F(EngineLinesTest, TheStoredPeriodDrivesTheMotorDuringReads)
{
    const unsigned p = Pixels();
    std::vector<unsigned char> line(3 * p);
    pScanControl->InitColorRegisters();
    const unsigned initial = GetImageWord(0x46);
    ASSERT_EQ(1, Engine().GetOneLine(line.data(), 0, 1));
    EXPECT_EQ(initial, GetImageWord(0x46));
    WriteKey(kAutoClkEnd, 5300);
    ASSERT_EQ(1, Engine().GetOneLine(line.data(), 0, 1));
    // 5300 gives 1200 * 5301 * 3 / 2952 = 6464, or 0x1940, so the chip holds 0x19 in 0x46 and 0x40
    // in 0x47.
    EXPECT_EQ(1200u * 5301 * 3 / (738 * 4), GetImageWord(0x46));
    EXPECT_EQ(GetImageWord(0x46), unsigned(SimGetRegister(0x46) << 8 | SimGetRegister(0x47)));
}

TEST_F(EngineLinesTest, SeeksStopOverTheAreaTheyLookFor)
{
    InsertCalibrationSheet();
    // PrepareCalibration comes first because it resets the offsets and gains that the next two
    // calls work out.
    Engine().PrepareCalibration();
    ASSERT_EQ(1, Engine().LineOffset(0));
    ASSERT_EQ(1, Engine().LineGain());
    Engine().m_SavedOffsetR = Engine().m_OffsetR;
    Engine().m_SavedOffsetG = Engine().m_OffsetG;
    Engine().m_SavedOffsetB = Engine().m_OffsetB;
    Engine().m_SavedGainR = Engine().m_GainR;
    Engine().m_SavedGainG = Engine().m_GainG;
    Engine().m_SavedGainB = Engine().m_GainB;
    // Alternating makes each seek after the first start over the opposite area, so it cannot
    // succeed without moving the sheet.
    const int areas[] = {0, 1, 0, 1};
    double lead = Sheet().lead;
    for (int area : areas) {
        SCOPED_TRACE(area);
        ASSERT_EQ(1, Engine().SeekSheetArea(area));
        EXPECT_GT(Sheet().lead, lead);  // the motor ran while the chip read
        lead = Sheet().lead;
        // The return value does not prove a find, since a seek that reaches its limit also returns
        // 1; the reflectance under the sensor does.
        if (area == 0)
            EXPECT_LT(UnderSensor(), 0.1);
        else
            EXPECT_GT(UnderSensor(), 0.8);
    }
}

TEST_F(EngineLinesTest, SeeksEndSilentlyAtTheirLimitAndFailOnThePort)
{
    InsertUniform(0.9);
    Engine().m_SavedGainR = Engine().m_SavedGainG = Engine().m_SavedGainB = 1;
    SimClearLogs();
    EXPECT_EQ(1, Engine().SeekSheetArea(0));
    // Rounds up to whole transfers of 0xF800 bytes: at 5184 pixels, 51 colour lines are 793152
    // bytes and take 13 transfers, so the 50 reads make 650 calls.
    const size_t chunksPerRead = (51 * 3 * Pixels() + 0xF7FF) / 0xF800;
    EXPECT_EQ(50 * chunksPerRead, Calls(SIM_CALL_READ).size());
    SimInjectFault(SIM_FAULT_READ_FAILS, 3);
    EXPECT_EQ(0, Engine().SeekSheetArea(0));
}

TEST_F(EngineLinesTest, FirstLineIsTheFirstDarkRead)
{
    struct Case {
        double reflectance;
        int found;
    } cases[] = {{0.03, 1}, {0.9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reflectance);
        SimRemoveSheet();
        SimSheetSpec sheet = UniformSheet(c.reflectance, 9.0);
        ASSERT_EQ(1, SimInsertSheet(&sheet));
        pScanControl->InitColorRegisters();
        g_RegisterImage[0x3B] = g_RegisterImage[0x3C] = g_RegisterImage[0x3D] = 1;
        // Cleared here so that the read count below covers the search alone.
        SimClearLogs();
        EXPECT_EQ(c.found, Engine().FindFirstLine());
        // One read per line until the sheet's dark edge; all 100 when it never darkens.
        const size_t reads = Calls(SIM_CALL_READ).size();
        if (c.found) {
            EXPECT_LT(reads, 100u);
            EXPECT_LT(UnderSensor(), 0.1);
        } else {
            EXPECT_EQ(100u, reads);
        }
        EXPECT_EQ(2, g_RegisterImage[0x4E]);
    }
}

TEST_F(EngineLinesTest, PrepareResetsTheMembersAndFeedsByTheStore)
{
    struct Case {
        int testProgram;
        int stepSize;  // 0: the model's
        unsigned feedMs;
        unsigned speed;
    } cases[] = {{0, 0, 500, 700}, {1, 0, 300, 700}, {2, 0x1234, 500, 0x1234}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.testProgram);
        WriteKey(kMainTestProgram, c.testProgram);
        // A stored step size stays for the cases after it, so the ones that expect the model's 700
        // have to come before 0x1234.
        if (c.stepSize)
            WriteKey(kFastStepSize, c.stepSize);
        // Nonzero values put in the members beforehand show that the reset happens.
        Engine().m_OffsetG = 7;
        Engine().m_GainB = 9;
        SimClearLogs();
        Engine().PrepareCalibration();
        EXPECT_EQ(0, Engine().m_OffsetG);
        EXPECT_EQ(0x4000, Engine().m_GainB);
        const std::vector<RegisterWrite> singles = SingleWrites();
        ASSERT_GE(singles.size(), 4u);
        const std::vector<RegisterWrite> tail(singles.end() - 4, singles.end());
        // The speed goes in before 0x07 is switched on and off again. A speed of 700 is 0x02BC, so
        // 0x02 goes to 0x48 and 0xBC to 0x49.
        const std::vector<RegisterWrite> expected = {{0x48, static_cast<unsigned char>(c.speed >> 8), true},
                                                     {0x49, static_cast<unsigned char>(c.speed), true},
                                                     {0x07, 1, true},
                                                     {0x07, 0, true}};
        EXPECT_EQ(expected, tail);
        EXPECT_EQ(c.feedMs, Sleeps().back());
    }
}

TEST_F(EngineLinesTest, TheCommonStartRefusesWithoutDeviceOrCollaborators)
{
    const int mode = Settings().scanMode = SCANMODE_GRAY;
    // Calibrate has to check the device before it changes the scan mode or writes to the chip,
    // since both are compared below.
    g_hDevice = -1;
    SimClearLogs();
    EXPECT_EQ(0, Engine().Calibrate());
    EXPECT_TRUE(Calls(SIM_CALL_WRITE).empty());
    EXPECT_EQ(mode, Settings().scanMode);
    // Restored so that the missing pScanUI is the one reason left for the next refusal.
    g_hDevice = 0;

    CScanUI* ui = pScanUI;
    pScanUI = nullptr;
    EXPECT_EQ(0, Engine().Calibrate());
    EXPECT_TRUE(Calls(SIM_CALL_WRITE).empty());
    pScanUI = ui;
}
