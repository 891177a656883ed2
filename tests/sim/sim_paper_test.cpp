// The simulated paper path: sensors, motor runs and step moves on the
// virtual clock, jams, and the sheets a test or a settings file can choose.
#include <cmath>
#include <cstdio>
#include <string>

#include "device/transport/device_seam.h"
#include "line_fixture.h"

namespace {

std::string TempPath(const char* name)
{
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    // The Windows temporary path ends in a backslash, so the name can follow directly.
    return std::string(dir) + name;
}

class SimPaperTest : public LineTest {
protected:
    double Rest() const { return -(m_Model.sensor1Distance + m_Model.sensor2Distance) / 2; }
    // Inches per millisecond of a timed move at this speed.
    double Speed(int speed) const { return 6000.0 / (4.0 * speed) / m_Model.motorDpi; }
    // The sleep advances the virtual clock, and the paper moves with it. The final 0x00 stops an
    // open run; a counted move has ended by then if ms is long enough.
    void Run(unsigned char command, int ms)
    {
        Set(0x07, command);
        DeviceSeam().Sleep(ms);
        Set(0x07, 0x00);
    }
};

TEST_F(SimPaperTest, TheSensorBitsFollowASheetThroughThePath)
{
    SimSheetSpec sheet = UniformSheet(0.5, 8.5, 3.0);
    ASSERT_EQ(1, SimInsertSheet(&sheet));
    // Holds only the changes, beginning with the sheet at rest: 0x00 is paper over sensor 1 alone,
    // 0x02 over both, 0x03 over sensor 2 alone and 0x01 over neither.
    std::vector<unsigned char> seen = {Get(0x02)};
    SetWord(0x48, 700);
    Set(0x45, 0x13);
    Set(0x07, 0x01);
    // The limit of 1000 polls, 20 virtual seconds, ends the loop if the sheet is not ejected.
    for (int i = 0; i < 1000 && Sheet().present; ++i) {
        DeviceSeam().Sleep(20);
        unsigned char bits = Get(0x02);
        if (bits != seen.back())
            seen.push_back(bits);
    }
    Set(0x07, 0x00);
    // Sensor 1 reads 0 under paper, sensor 2 reads 1.
    EXPECT_EQ((std::vector<unsigned char>{0x00, 0x02, 0x03, 0x01}), seen);
    const double step = 20 * Speed(700);
    struct Edge {
        int kind;
        double lead;
    };
    // For a 3-inch sheet the rear edge leaves sensor 1, half an inch before the line, at lead 2.5
    // and sensor 2, a quarter inch before it, at 2.75. Ejection comes when the rear edge is an
    // inch past the line. An event may be logged up to one 20 ms move late.
    const Edge edges[] = {
        {SIM_PAPER_SENSOR2_ON, -0.25}, {SIM_PAPER_SENSOR1_OFF, 2.5}, {SIM_PAPER_SENSOR2_OFF, 2.75},
        {SIM_PAPER_EJECTED, 4.0},
    };
    for (const Edge& e : edges) {
        auto events = PaperEvents(e.kind);
        ASSERT_EQ(1u, events.size()) << e.kind;
        EXPECT_GE(events[0].lead, e.lead) << e.kind;
        EXPECT_LT(events[0].lead, e.lead + step) << e.kind;
    }
    EXPECT_EQ(1, Sheet().ejected);

    // Buttons appear two bits higher in the register: 1 | 4 reads as 0x04 | 0x10. The 0x01 is
    // sensor 1 with no paper.
    SimSetButtons(1 | 4);
    EXPECT_EQ(0x01 | 0x04 | 0x10, Get(0x02));
}

TEST_F(SimPaperTest, MovesRunAtTheSpeedOfRegisters0x48And0x49)
{
    struct MoveCase {
        const char* name;
        unsigned char motor, command;
        int speed, steps, ms;
        double inches;
    };
    const double inchesPerStep = 1.0 / m_Model.motorDpi;
    const MoveCase cases[] = {
        {"forward run", 0x13, 0x01, 700, 0, 500, 500 * Speed(700)},
        {"backward run", 0x13, 0x02, 550, 0, 500, -500 * Speed(550)},
        {"reversed motor", 0x33, 0x01, 700, 0, 500, -500 * Speed(700)},
        {"forward steps", 0x13, 0x05, 700, 369, 5000, 369 * inchesPerStep},
        {"backward steps", 0x13, 0x06, 700, 369, 5000, -369 * inchesPerStep},
        {"backward without a count runs", 0x13, 0x06, 600, 0, 800, -800 * Speed(600)},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSimulator();
        // A 30-inch sheet stays in the path through the preparing run and the move under test.
        SimSheetSpec sheet = UniformSheet(0.5, 8.5, 30.0);
        SimInsertSheet(&sheet);
        SetWord(0x48, 700);
        Set(0x45, 0x13);
        Run(0x01, 3000);  // well into the path, room both ways
        double lead = Sheet().lead;
        Set(0x45, c.motor);
        SetWord(0x48, c.speed);
        SetWord(0x4A, c.steps);
        // Drops the events of the preparing run, so the one move expected below is that of the
        // case.
        SimClearLogs();
        double start = SimGetTime();

        Run(c.command, c.ms);

        EXPECT_NEAR(c.inches, Sheet().lead - lead, 1e-9);
        auto moved = PaperEvents(SIM_PAPER_MOVED);
        ASSERT_EQ(1u, moved.size());
        EXPECT_NEAR(c.inches, moved[0].distance, 1e-9);
        // A counted move ends by itself: 369 steps at 700 take 369 * 2800 / 6000 = 172.2 ms, long
        // before the 5000 ms are over. With no count the move lasts until Run stops it.
        double ends = c.steps ? start + c.steps * 4.0 * c.speed / 6000.0 : start + c.ms;
        EXPECT_NEAR(ends, moved[0].time, 1e-6);
    }
}

TEST_F(SimPaperTest, AJammedSheetStopsWhereItStuck)
{
    SimSheetSpec sheet = UniformSheet(0.5);
    sheet.jamAt = 1.0;
    SimInsertSheet(&sheet);
    SetWord(0x48, 700);
    Set(0x45, 0x13);
    Run(0x01, 5000);
    // Compared exactly, since the sheet is held at the jam position itself although the run would
    // have carried it further.
    EXPECT_EQ(1.0, Sheet().lead);
    EXPECT_EQ(1, Sheet().jammed);
    EXPECT_EQ(1u, PaperEvents(SIM_PAPER_JAMMED).size());
    EXPECT_EQ(0x02, Get(0x02) & 0x03);  // still over both sensors
}

TEST_F(SimPaperTest, ABackwardFeedLeavesTheSheetInTheFeeder)
{
    SimSheetSpec sheet = UniformSheet(0.5);
    SimInsertSheet(&sheet);
    EXPECT_EQ(Rest(), Sheet().lead);
    // A second sheet is refused while one is in the path.
    EXPECT_EQ(0, SimInsertSheet(&sheet));
    SetWord(0x48, 700);
    Set(0x45, 0x13);
    Run(0x01, 100);
    // Far longer than the 100 ms forward, so the sheet must be stopped at its rest position and
    // not pushed out of the feeder.
    Run(0x02, 2000);
    EXPECT_EQ(Rest(), Sheet().lead);
    EXPECT_EQ(0x00, Get(0x02));
    SimRemoveSheet();
    EXPECT_EQ(0x01, Get(0x02));
    EXPECT_EQ(1u, PaperEvents(SIM_PAPER_REMOVED).size());
}

TEST_F(SimPaperTest, ABmpFileCanBeTheSheet)
{
    // 2 x 0.5 inches at 300 dpi: black on the left, red on the right.
    const int wide = 600, high = 150, stride = wide * 3;
    std::string path = TempPath("scansim_sheet.bmp");
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    unsigned char header[54] = {'B', 'M'};
    // BMP fields are little-endian. Fields not put below stay zero, which for the compression
    // field means plain pixels.
    auto put = [&](int at, unsigned value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            header[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    put(2, 54 + stride * high, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, wide, 4);
    put(22, high, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(38, 11811, 4);  // 300 dpi
    put(42, 11811, 4);
    std::fwrite(header, 1, sizeof header, file);
    Bytes row(stride, 0);
    for (int x = wide / 2; x < wide; ++x)
        row[3 * x + 2] = 255;
    for (int y = 0; y < high; ++y)
        std::fwrite(row.data(), 1, row.size(), file);
    std::fclose(file);

    SimSheetSpec sheet = {};
    sheet.kind = SIM_SHEET_BMP;
    sheet.bmpPath = path.c_str();
    ASSERT_EQ(1, SimInsertSheet(&sheet));
    EXPECT_DOUBLE_EQ(2.0, Sheet().width);
    EXPECT_DOUBLE_EQ(0.5, Sheet().length);

    LineSetup setup;
    setup.code = 2;
    setup.elements = 1200;
    setup.motor = 0x13;
    setup.motorPeriod = 0xFFFF;
    // A quarter inch down, the middle of the half-inch sheet. At 300 dpi pixel 100 is 0.33 inches
    // across, in the black half, and pixel 450 is 1.5 inches, in the red.
    setup.topSkip = 150;
    StartRead(setup);
    auto line = ReadLines(1)[0];
    for (int c = 0; c < 3; ++c)
        EXPECT_LT(line[c][100], 40) << "black, channel " << c;
    EXPECT_GT(line[0][450], 100);
    EXPECT_LT(line[1][450], 40);
    EXPECT_LT(line[2][450], 40);
    DeleteFileA(path.c_str());

    sheet.bmpPath = "missing.bmp";
    // The sheet goes first, so the refusal below is due to the missing file and not to an occupied
    // path.
    SimRemoveSheet();
    EXPECT_EQ(0, SimInsertSheet(&sheet));
}

TEST_F(SimPaperTest, ASettingsFileChoosesTheSheetAndButtons)
{
    std::string path = TempPath("scansim_settings.ini");
    auto write = [&](const char* text) {
        FILE* file = std::fopen(path.c_str(), "w");
        std::fputs(text, file);
        std::fclose(file);
    };
    write("[Sheet]\nKind=uniform\nWidth=4\nLength=6\nReflectance=0.2,0.4,0.6\n[Simulator]\nButtons=2\n");
    ASSERT_EQ(1, SimLoadSettings(path.c_str()));
    EXPECT_EQ(1, Sheet().present);
    EXPECT_EQ(4.0, Sheet().width);
    EXPECT_EQ(6.0, Sheet().length);
    double rgb[3];
    EXPECT_EQ(1, SimSheetReflectance(1, 1, rgb));
    EXPECT_NEAR(0.4, rgb[1], 1e-6);
    // Button value 2 shows as 0x08; the mask 0x1C keeps the three button bits and hides the
    // sensors.
    EXPECT_EQ(0x08, Get(0x02) & 0x1C);

    write("[Sheet]\nKind=none\n");
    ASSERT_EQ(1, SimLoadSettings(path.c_str()));
    EXPECT_EQ(0, Sheet().present);

    // An unknown kind makes the load fail, and so does the deleted file below.
    write("[Sheet]\nKind=photo\n");
    EXPECT_EQ(0, SimLoadSettings(path.c_str()));
    DeleteFileA(path.c_str());
    EXPECT_EQ(0, SimLoadSettings(path.c_str()));
}

}  // namespace
