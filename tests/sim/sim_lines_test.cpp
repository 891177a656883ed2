// The simulated chip's lines: their lengths, reductions, signal path and
// the exact pattern mode.
#include <cmath>
#include <cstdlib>

#include "line_fixture.h"

namespace {

class SimLinesTest : public LineTest {};

TEST_F(SimLinesTest, LineLengthsFollowTheWindowAndFormat)
{
    const int P = Set600().pixels;
    struct LengthCase {
        const char* name;
        bool colour, oneBit;
        int code, origin, elements;
        int pixels, bytesPerSubLine;
    };
    // An 8-bit sub-line has one byte a pixel and two trailer bytes. Reduction by 1.5 makes 3200
    // pixels of 4800 elements. In the 1-bit case 4806 elements give 2403 pixels, which fill 300
    // whole bytes; the last three pixels don't fill another and are left out.
    const LengthCase cases[] = {
        // The chip initialisation's window: 0x1E = s - 2, 0x22 = s, 0x24 = s + P - 2.
        {"calibration window, colour", true, false, 0, -2, P - 2, P - 2, P},
        {"calibration window, one light", false, false, 0, -2, P - 2, P - 2, P},
        {"page, native", true, false, 0, 0, 4800, 4800, 4802},
        {"page, 1.5", true, false, 1, 0, 4800, 3200, 3202},
        {"page, 2", true, false, 2, 0, 4800, 2400, 2402},
        {"page, 3", false, false, 3, 0, 4800, 1600, 1602},
        {"page, 4", false, false, 4, 0, 4800, 1200, 1202},
        {"page, 6", false, false, 5, 0, 4800, 800, 802},
        {"page, 8", false, false, 6, 0, 4800, 600, 602},
        {"page, 12", false, false, 7, 0, 4800, 400, 402},
        {"1-bit page, 2, six extra elements", false, true, 2, 0, 4806, 2403, 300 + 2},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSimulator();
        LineSetup setup;
        setup.colour = c.colour;
        setup.oneBit = c.oneBit;
        setup.code = c.code;
        setup.origin = c.origin;
        setup.elements = c.elements;
        StartRead(setup);

        // The sizes are checked before a byte is read, so they come from the registers alone. The
        // second query, after the lines, checks the delivery count.
        SimReadInfo info;
        SimGetReadInfo(&info);
        EXPECT_EQ(c.colour ? 3 : 1, info.subLines);
        EXPECT_EQ(c.pixels, info.pixels);
        EXPECT_EQ(c.bytesPerSubLine, info.bytesPerSubLine);
        ReadLines(2);  // checks every trailer
        SimGetReadInfo(&info);
        EXPECT_EQ(2, info.linesDelivered);
        EXPECT_EQ(std::vector<std::string>(), Warnings());
    }
}

TEST_F(SimLinesTest, PatternModeGivesExactValuesWhereverReadsCutTheLines)
{
    SimSetOption(SIM_OPT_PATTERN, 1);
    LineSetup setup;
    setup.code = 2;
    setup.elements = 1000;
    StartRead(setup);
    const int pixels = 500, sub = pixels + 2, lines = 7;
    const size_t total = sub * 3 * lines;
    Bytes stream;
    // The pieces end at bytes 1, 1000, 2503 and 2507, inside the 502-byte sub-lines and not on
    // their borders, and the last piece takes the remaining 8035 of 10542. Reads must therefore
    // resume in mid-line without losing or repeating a byte.
    for (size_t piece : {size_t(1), size_t(999), size_t(1503), size_t(4), total - 2507}) {
        Bytes bytes = ReadBytes(piece);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    ASSERT_EQ(total, stream.size());
    for (int line = 0; line < lines; ++line)
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < pixels; ++i)
                ASSERT_EQ(SimPatternValue(line, i, c), stream[(line * 3 + c) * sub + i])
                    << "line " << line << " channel " << c << " pixel " << i;
}

TEST_F(SimLinesTest, OneBitLinesPackPixelsMostSignificantFirst)
{
    SimSetOption(SIM_OPT_PATTERN, 1);
    LineSetup setup;
    setup.colour = false;
    setup.oneBit = true;
    setup.elements = 80;
    StartRead(setup);
    auto lines = ReadLines(3);
    for (int line = 0; line < 3; ++line)
        for (int i = 0; i < 80; ++i) {
            // Pixel 0 is bit 7 of byte 0 and pixel 9 is bit 6 of byte 1.
            bool set = lines[line][0][i / 8] >> (7 - i % 8) & 1;
            // With one light, number 2 by default, the pattern is that of channel 2, and a pixel
            // is set from 128 up.
            ASSERT_EQ(SimPatternValue(line, i, 2) >= 128, set) << "line " << line << " pixel " << i;
        }
}

TEST_F(SimLinesTest, HorizontalReductionAveragesTheSensorElements)
{
    // A chart row with edges in it (grid lines, squares), read with the motor
    // barely turning so every read sees the same row.
    LineSetup setup;
    setup.elements = 4800;
    setup.motor = 0x13;
    setup.motorPeriod = 0xFFFF;
    setup.topSkip = 600 + 300;  // 1.5 inches down: the colour squares
    // Each reduction gets a reset and a new chart, so the sheet is pulled in to the same place and
    // the four rows can be compared element by element.
    auto readRow = [&](int code) {
        ResetSimulator();
        SimSheetSpec chart = {};
        chart.kind = SIM_SHEET_CHART;
        SimInsertSheet(&chart);
        setup.code = code;
        StartRead(setup);
        return ReadLines(1)[0];
    };
    auto native = readRow(0);
    auto half = readRow(2);
    auto third = readRow(3);
    auto twoThirds = readRow(1);
    int edges = 0;
    for (int c = 0; c < 3; ++c) {
        const Bytes& n = native[c];
        // The tolerance of one level allows for rounding: the native values have already been cut
        // to whole numbers before this test averages them.
        for (int i = 0; i < 2400; ++i)
            ASSERT_LE(std::fabs(half[c][i] - (n[2 * i] + n[2 * i + 1]) / 2.0), 1.0) << "by 2, pixel " << i;
        for (int i = 0; i < 1600; ++i)
            ASSERT_LE(std::fabs(third[c][i] - (n[3 * i] + n[3 * i + 1] + n[3 * i + 2]) / 3.0), 1.0)
                << "by 3, pixel " << i;
        for (int i = 0; i < 3200; ++i) {
            // Three elements make two pixels and share the middle one by halves. Pixels 2 and 3
            // both use k = 3: pixel 2 is (n[3] + n[4] / 2) / 1.5 and pixel 3 is (n[4] / 2 + n[5])
            // / 1.5.
            int k = i / 2 * 3;
            double expected = i % 2 ? (0.5 * n[k + 1] + n[k + 2]) / 1.5 : (n[k] + 0.5 * n[k + 1]) / 1.5;
            ASSERT_LE(std::fabs(twoThirds[c][i] - expected), 1.0) << "by 1.5, pixel " << i;
        }
        for (int i = 1; i < 4800; ++i)
            edges += std::abs(n[i] - n[i - 1]) > 40;
    }
    EXPECT_GT(edges, 10);  // the row is not flat, so the averages are tested
}

TEST_F(SimLinesTest, LinesAreReducedAsRegisters0x43And0x44Say)
{
    struct ReductionCase {
        const char* name;
        unsigned char mode, divider;
        long scannedForFour;  // scanned lines when the fourth is delivered
    };
    const ReductionCase cases[] = {
        {"all lines", 0x00, 0, 4},
        {"every second", 0xFF, 2, 7},
        {"every third", 0xFF, 3, 10},
        {"two of three", 0xFE, 3, 5},
    };
    for (const ReductionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSimulator();
        SimSheetSpec sheet = UniformSheet(0.5);
        SimInsertSheet(&sheet);
        LineSetup setup;
        setup.elements = 100;
        setup.motor = 0x13;
        setup.lineReduction = c.mode;
        setup.divider = c.divider;
        StartRead(setup);
        // Taken after StartRead, which has already pulled the sheet to the line, so the difference
        // holds the scanning movement alone.
        double lead = Sheet().lead;
        ReadLines(4);
        SimReadInfo info;
        SimGetReadInfo(&info);
        EXPECT_EQ(4, info.linesDelivered);
        EXPECT_EQ(c.scannedForFour, info.linesScanned);
        // Dropped lines move the paper as well, so the distance follows the scanned lines and not
        // the four delivered.
        EXPECT_NEAR(c.scannedForFour * InchesPerLine(setup), Sheet().lead - lead, 1e-9);
    }
}

TEST_F(SimLinesTest, AReadStartPullsTheSheetToTheLineAndSkipsTheTop)
{
    struct SkipCase {
        const char* name;
        unsigned char motor;
        int snap;
        int topSkip;
        double lead;  // NAN: the sheet stays at rest
    };
    // The lead is the front edge's position relative to the scan line, negative before it. At rest
    // the edge is halfway between the two sensors.
    const double rest = -(m_Model.sensor1Distance + m_Model.sensor2Distance) / 2;
    // With the snap the front edge goes to the line first, so a skip of 600 ends at exactly 1.0.
    // Without it the same inch is added to the rest position. With the motor off neither happens,
    // even though a skip is set.
    const SkipCase cases[] = {
        {"motor on", 0x13, 1, 0, 0.0},
        {"motor on, one inch skipped", 0x13, 1, 600, 1.0},
        {"no snap, one inch skipped", 0x13, 0, 600, rest + 1.0},
        {"motor off", 0x00, 1, 600, rest},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSimulator();
        SimSetOption(SIM_OPT_SNAP_TO_LINE, c.snap);
        SimSheetSpec sheet = UniformSheet(0.5);
        SimInsertSheet(&sheet);
        LineSetup setup;
        setup.motor = c.motor;
        setup.topSkip = c.topSkip;
        StartRead(setup);
        // No line has been read yet, so the start of the read did all the moving.
        EXPECT_NEAR(c.lead, Sheet().lead, 1e-12);
    }
}

TEST_F(SimLinesTest, TheSheetMovesByTheLineAndMotorPeriods)
{
    // Colour at 300 dpi on a 600-dpi sensor: period 2016, motor period 614.
    SimSheetSpec sheet = UniformSheet(0.5);
    SimInsertSheet(&sheet);
    LineSetup setup;
    setup.period = 2016;
    setup.motorPeriod = 614;
    setup.motor = 0x13;
    setup.elements = 100;
    StartRead(setup);
    // The clock is read after the start, to leave out the time the start itself may take.
    double start = SimGetTime();
    ReadLines(300);
    // 300 lines of 3 * 2017 clocks are 1,815,300 clocks. At 4 * 614 clocks a step that is about
    // 739 motor steps, and at 6000 clocks a millisecond 302.55 ms.
    EXPECT_NEAR(300 * 3 * 2017 / (4.0 * 614) / m_Model.motorDpi, Sheet().lead, 1e-9);
    EXPECT_NEAR(1.0, Sheet().lead, 0.01);  // 300 lines per inch
    EXPECT_NEAR(300 * 3 * 2017 / 6000.0, SimGetTime() - start, 1e-6);
}

TEST_F(SimLinesTest, ADarkReadShowsTheElementsDarkLevels)
{
    LineSetup setup;
    setup.colour = false;
    setup.light = 0;
    setup.elements = Set600().pixels;
    // A read with one light takes the offset and gain of channel 2, even with the light off.
    setup.offset[2] = 0x20 | 3;  // minus 3
    setup.gain[2] = 40;          // 2.79 + 0.201 x 8
    StartRead(setup);
    Bytes dark = ReadLines(1)[0][0];
    const double gain = 2.79 + 0.201 * 8;
    int hot = -1;
    for (int i = 0; i < Set600().pixels; ++i) {
        SimElement element;
        ASSERT_EQ(1, SimGetElement(Set600().startPixel + i, &element));
        // The offset is subtracted before the gain multiplies. A dark level of 10 becomes 7 *
        // 4.398 = 30.8 and is cut to 30; results above 255 are clipped.
        double expected = std::min(255.0, std::floor((element.dark[2] - 3) * gain));
        ASSERT_LE(std::fabs(dark[i] - expected), 1.0) << "pixel " << i;
        // Such an element comes out above (40 - 3) * 4.398, about 162, so it must stand out from
        // its neighbour by more than 100. The sensor needs at least one, or the check after the
        // loop fails.
        if (element.dark[2] > 40)
            hot = i;
    }
    ASSERT_GE(hot, 0);
    EXPECT_GT(dark[hot], dark[hot - 1] + 100);

    setup.light = 2;
    StartRead(setup);
    Bytes lit = ReadLines(1)[0][0];
    EXPECT_GT(lit[100], dark[100] + 50);
}

TEST_F(SimLinesTest, ShadingAndGammaApplyAsRegister0x42Says)
{
    // Reduction 2: bank entry i belongs to output pixel i.
    const int pixels = 200;
    // There is no reset here: the banks loaded between the reads must stay in RAM for the next
    // one.
    auto read = [&](unsigned char shading) {
        LineSetup setup;
        setup.code = 2;
        setup.elements = 2 * pixels;
        setup.shading = shading;
        StartRead(setup);
        return ReadLines(1)[0];
    };
    auto plain = read(0x20);
    auto neutral = read(0x26);  // power-on banks: dark 0, gain 1.0
    EXPECT_EQ(plain, neutral);

    const int dark[3] = {2, 3, 4};
    // Entries are two bytes wide and the high byte stays 0. Pixel 5 gets 10 more dark than the
    // rest, so a bank read one entry off would show as a mismatch there.
    for (int c = 0; c < 3; ++c) {
        Bytes darkRow(2 * pixels), gainRow(2 * pixels);
        for (int i = 0; i < pixels; ++i) {
            darkRow[2 * i] = static_cast<unsigned char>(dark[c] + (i == 5 ? 10 : 0));
            gainRow[2 * i] = 0x80;  // 2.0
        }
        LoadBank(4 * c, darkRow);
        LoadBank(4 * c + 1, gainRow);
    }
    auto darkOnly = read(0x24);
    auto both = read(0x26);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < pixels; ++i) {
            int d = dark[c] + (i == 5 ? 10 : 0);
            ASSERT_EQ(plain[c][i] - d, darkOnly[c][i]) << "channel " << c << " pixel " << i;
            int doubled = 2 * (plain[c][i] - d);
            // The value still has 12 bits when the gain applies. 16p + r doubled and divided by 16
            // is 2p, or 2p + 1 when r is 8 or more, so both results are right.
            ASSERT_TRUE(both[c][i] == std::min(255, doubled) || both[c][i] == std::min(255, doubled + 1))
                << "channel " << c << " pixel " << i;
        }

    Bytes inverse(4096);
    for (int e = 0; e < 4096; ++e)
        inverse[e] = static_cast<unsigned char>(255 - e / 16);
    LoadBank(6, inverse);  // green only
    // Gamma works with the shading bits off as well: 0x20 now inverts green, while red still
    // passes through its power-on table unchanged.
    auto gamma = read(0x20);
    for (int i = 0; i < pixels; ++i) {
        ASSERT_EQ(plain[0][i], gamma[0][i]);
        ASSERT_EQ(255 - plain[1][i], gamma[1][i]);
    }
}

}  // namespace
