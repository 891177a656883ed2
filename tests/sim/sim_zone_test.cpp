// The calibration sheet's zones and the log of the zone under the sensor line.
#include <cmath>

#include "line_fixture.h"

namespace {

class SimZoneTest : public LineTest {
protected:
    void InsertCalibrationSheet()
    {
        SimSheetSpec sheet = {};
        sheet.kind = SIM_SHEET_CALIBRATION;
        ASSERT_EQ(1, SimInsertSheet(&sheet));
    }
    std::vector<SimZoneEntry> ZoneLog() const
    {
        std::vector<SimZoneEntry> log(SimGetZoneLogCount());
        for (size_t i = 0; i < log.size(); ++i)
            EXPECT_EQ(1, SimGetZoneLogEntry(static_cast<int>(i), &log[i]));
        return log;
    }
    // A fast motor, so a few hundred lines cross the whole zoned part.
    LineSetup MovingRead(unsigned char light) const
    {
        LineSetup setup;
        setup.motor = 0x10;
        setup.motorPeriod = 100;
        setup.light = light;
        return setup;
    }
};

}  // namespace

TEST_F(SimZoneTest, TheCalibrationSheetHasItsZonesAlongItsLength)
{
    InsertCalibrationSheet();
    const struct {
        double y;
        double reflectance;
    } cases[] = {{0.0, 0.90}, {1.99, 0.90}, {2.0, 0.05}, {2.59, 0.05}, {2.6, 0.90}, {3.19, 0.90}, {3.2, 0.05},
                 {4.59, 0.05}, {4.6, 0.90}, {5.99, 0.90}, {6.0, 0.90}, {10.99, 0.90}};
    double rgb[3] = {0, 0, 0};
    for (const auto& c : cases) {
        ASSERT_EQ(1, SimSheetReflectance(1.0, c.y, rgb)) << c.y;
        for (double r : rgb)
            EXPECT_NEAR(c.reflectance, r, 1e-6) << c.y;
    }
    EXPECT_EQ(11.0, Sheet().length);

    // Off the sheet the sensor sees its dark backing, until a test sets one.
    for (double y : {-0.1, 11.0}) {
        double rgb[3];
        EXPECT_EQ(0, SimSheetReflectance(1.0, y, rgb));
        EXPECT_NEAR(0.02, rgb[0], 1e-6) << y;
    }
    SimSetBacking(0.5, 0.5, 0.5);
    EXPECT_EQ(0, SimSheetReflectance(1.0, 11.0, rgb));
    EXPECT_NEAR(0.5, rgb[1], 1e-6);
}

TEST_F(SimZoneTest, TheLogNamesTheZoneUnderEveryLineRead)
{
    InsertCalibrationSheet();
    const LineSetup setup = MovingRead(2);
    const double step = InchesPerLine(setup);
    const int lines = static_cast<int>(7.0 / step);
    SimClearLogs();
    StartRead(setup);
    ReadLines(lines);
    const std::vector<SimZoneEntry> log = ZoneLog();
    ASSERT_EQ(static_cast<size_t>(lines), log.size());
    int seen = 0;  // bit per zone
    for (size_t i = 0; i < log.size(); ++i) {
        const SimZoneEntry& e = log[i];
        SCOPED_TRACE(e.lead);
        EXPECT_NEAR(static_cast<double>(i) * step, e.lead, 1e-6);
        ASSERT_GE(e.zone, 0);
        ASSERT_LT(e.zone, SIM_CALIBRATION_ZONES);
        if (i > 0) {
            EXPECT_GE(e.zone, log[i - 1].zone);
        }
        double rgb[3];
        ASSERT_EQ(1, SimSheetReflectance(1.0, e.lead, rgb));
        EXPECT_EQ(SimCalibrationZoneIsBlack(e.zone), rgb[0] < 0.5);
        EXPECT_EQ(1, e.lit);
        seen |= 1 << e.zone;
    }
    EXPECT_EQ((1 << SIM_CALIBRATION_ZONES) - 1, seen);
    SimZoneEntry entry;
    EXPECT_EQ(0, SimGetZoneLogEntry(lines, &entry));
    EXPECT_EQ(0, SimGetZoneLogEntry(-1, &entry));
    SimClearLogs();
    EXPECT_EQ(0, SimGetZoneLogCount());
}

TEST_F(SimZoneTest, DarkReadsAndOtherSheetsLogAsSuch)
{
    InsertCalibrationSheet();
    StartRead(MovingRead(0));
    ReadLines(5);
    const std::vector<SimZoneEntry> log = ZoneLog();
    ASSERT_EQ(5u, log.size());
    for (const SimZoneEntry& e : log)
        EXPECT_EQ(0, e.lit);

    // Only a zoned sheet keeps the log.
    SimRemoveSheet();
    SimSheetSpec uniform = UniformSheet(0.5, 8.5, 11.0);
    ASSERT_EQ(1, SimInsertSheet(&uniform));
    SimClearLogs();
    StartRead(MovingRead(2));
    ReadLines(5);
    EXPECT_EQ(0, SimGetZoneLogCount());
}

TEST_F(SimZoneTest, EachCatalogueModelGetsTheCalibrationPaperItsEngineNeeds)
{
    // The sheet engines seek black and white areas; the others read white
    // wherever the paper is, over a long stretch of it.
    const struct {
        int model;
        const char* engine;
        bool plain;
    } cases[] = {
        {2, "colour sheet", false}, {5, "second colour sheet", false}, {6, "grey sheet", false},
        {19, "four-channel", true}, {8, "grey", true},                 {4, "colour", true},
    };
    // Reflectance down the sheet: the zoned sheet's and the plain one's.
    const struct {
        double y;
        double zoned;
        double plain;
    } points[] = {{0.5, 0.90, 0.90}, {2.3, 0.05, 0.90}, {2.9, 0.90, 0.90}, {3.5, 0.05, 0.90},
                  {10.9, 0.90, 0.90}, {19.9, 0.02, 0.90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "CModel" << c.model << ", " << c.engine);
        ASSERT_EQ(1, SimCatalogueModel(c.model, &m_Model));
        EXPECT_EQ(c.plain ? 1 : 0, m_Model.plainCalibrationSheet);
        ResetSimulator();
        InsertCalibrationSheet();
        EXPECT_EQ(c.plain ? 20.0 : 11.0, Sheet().length);
        EXPECT_EQ(8.5, Sheet().width);
        double rgb[3];
        for (const auto& p : points) {
            EXPECT_EQ(p.y < Sheet().length ? 1 : 0, SimSheetReflectance(1.0, p.y, rgb)) << p.y;
            EXPECT_NEAR(c.plain ? p.plain : p.zoned, rgb[0], 1e-6) << p.y;
        }
        // Before the sheet the backing is dark for both.
        EXPECT_EQ(0, SimSheetReflectance(1.0, -0.1, rgb));
        EXPECT_NEAR(0.02, rgb[1], 1e-6);
    }

    // The plain sheet logs its one zone along its length.
    SimClearLogs();
    const LineSetup setup = MovingRead(2);
    StartRead(setup);
    ReadLines(static_cast<int>(1.0 / InchesPerLine(setup)));
    const std::vector<SimZoneEntry> log = ZoneLog();
    ASSERT_FALSE(log.empty());
    for (const SimZoneEntry& e : log) {
        EXPECT_EQ(0, e.zone) << e.lead;
        EXPECT_EQ(1, e.lit);
    }
}
