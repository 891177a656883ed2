// The simulated chip's RAM, its protocol checks, its determinism and the
// position of the sheet's image in the lines.
#include <cstring>
#include <functional>

#include "device/chip/register_image.h"
#include "device/transport/device_seam.h"
#include "line_fixture.h"

namespace {

class SimChipTest : public LineTest {};

TEST_F(SimChipTest, RamIsAddressedByBankAndAutoIncrements)
{
    // The factor 13 makes neighbouring entries differ, so a shifted address would show in the
    // comparison.
    Bytes table(4096);
    for (int e = 0; e < 4096; ++e)
        table[e] = static_cast<unsigned char>(e * 13 + 1);
    LoadBank(6, table);

    Bytes ram(4096);
    SimGetRam(6 * 0x10000, ram.data(), 4096);
    EXPECT_EQ(table, ram);
    EXPECT_EQ(0x06, SimGetRegister(0x03));  // the address moved on by 4096
    EXPECT_EQ(0x10, SimGetRegister(0x04));
    EXPECT_EQ(0x00, SimGetRegister(0x05));

    // Registers 0x03 to 0x05 hold the address from high to low byte. 0x060010 is byte 16 of bank
    // 6, so the read back must match table entries 16 to 31.
    Set(0x03, 0x06);
    Set(0x04, 0x00);
    Set(0x05, 0x10);
    Bytes back(16);
    EXPECT_EQ(1, Port().ReadBlock(0x06, back.data(), back.size(), 0));
    EXPECT_EQ(Bytes(table.begin() + 16, table.begin() + 32), back);
}

TEST_F(SimChipTest, PowerOnRamIsNeutralUnlessFilledWithGarbage)
{
    Bytes bank(0x10000);
    for (int channel = 0; channel < 3; ++channel) {
        // Each channel has its banks at a step of four: 4c for dark, 4c + 1 for gain and 4c + 2
        // for gamma, so green uses 4, 5 and 6.
        SimGetRam((4 * channel) * 0x10000, bank.data(), 8192);
        EXPECT_EQ(Bytes(8192, 0), Bytes(bank.begin(), bank.begin() + 8192));
        SimGetRam((4 * channel + 1) * 0x10000, bank.data(), 8192);
        // A gain entry is two bytes, low byte first, and 0x40 stands for a gain of 1.0.
        for (int i = 0; i < 8192; i += 2)
            ASSERT_TRUE(bank[i] == 0x40 && bank[i + 1] == 0) << "gain entry " << i / 2;
        SimGetRam((4 * channel + 2) * 0x10000, bank.data(), 4096);
        for (int e = 0; e < 4096; ++e)
            ASSERT_EQ(e / 16, bank[e]) << "gamma entry " << e;
    }
    SimFillRamGarbage(7);
    SimGetRam(2 * 0x10000, bank.data(), 4096);
    // Random bytes match the identity table about once in 256, some 16 times in 4096 entries, so a
    // limit of 100 leaves ample room while an untouched table would score 4096.
    int identity = 0;
    for (int e = 0; e < 4096; ++e)
        identity += bank[e] == e / 16;
    EXPECT_LT(identity, 100);
}

TEST_F(SimChipTest, MalformedTransfersAreProtocolErrors)
{
    struct ProtocolCase {
        const char* name;
        Bytes write;  // empty: no write
        bool read;    // then a 4-byte read
        bool error;
    };
    // The count byte agrees with the 61 bytes that follow, so the chunk's size is the only thing
    // wrong with it.
    Bytes chunk61 = {0, 0x40, 0, 61};
    chunk61.resize(4 + 61, 1);
    const ProtocolCase cases[] = {
        {"a well-formed write", {2, 0x40, 0, 2, 1, 2, 0, 0x42, 0, 1, 9}, false, false},
        {"61 data bytes in a chunk", chunk61, false, true},
        {"four chunks in one write", {0, 0x40, 0, 1, 1, 0, 0x40, 0, 1, 2, 0, 0x40, 0, 1, 3, 0, 0x40, 0, 1, 4}, false,
         true},
        {"a read header followed by data", {1, 0x02, 0, 1, 0x55}, false, true},
        {"a chunk shorter than its header says", {0, 0x40, 0, 10, 1, 2, 3}, false, true},
        {"an unknown command byte", {7, 0x40, 0, 1, 1}, false, true},
        {"a read without a read header", {}, true, true},
        {"a read header never read", {1, 0x02, 0, 1}, false, false},
    };
    for (const ProtocolCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset empties the error log, so an error from one case can't count for the next. The
        // handle is fetched again after it.
        ResetSimulator();
        HANDLE h = Port().GetHandle();
        DWORD done = 0;
        if (!c.write.empty())
            DeviceSeam().WriteFile(h, c.write.data(), static_cast<DWORD>(c.write.size()), &done);
        unsigned char buffer[4];
        if (c.read)
            DeviceSeam().ReadFile(h, buffer, sizeof buffer, &done);
        // Only the log decides. The results of the write and read calls are ignored, because a
        // malformed transfer is judged by what the simulator recorded.
        EXPECT_EQ(c.error, !ProtocolErrors().empty());
    }
    // A pending read that the next write abandons is an error.
    ResetSimulator();
    HANDLE h = Port().GetHandle();
    // The header asks for one byte that is not fetched before the write arrives. The last case
    // above shows that a header left pending is no error by itself; it is the following write that
    // makes it one.
    const unsigned char header[] = {1, 0x02, 0, 1}, write[] = {0, 0x40, 0, 1, 1};
    DWORD done;
    DeviceSeam().WriteFile(h, header, sizeof header, &done);
    DeviceSeam().WriteFile(h, write, sizeof write, &done);
    EXPECT_EQ(1u, ProtocolErrors().size());
}

TEST_F(SimChipTest, ClosingAHandleTwiceIsAProtocolError)
{
    HANDLE h = DeviceSeam().CreateFileA("\\\\.\\usbscan0", GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0);
    EXPECT_EQ(TRUE, DeviceSeam().CloseHandle(h));
    // The handle is already gone, so the call fails, sets the last error and logs one protocol
    // error.
    EXPECT_EQ(FALSE, DeviceSeam().CloseHandle(h));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_HANDLE), DeviceSeam().GetLastError());
    EXPECT_EQ(1u, ProtocolErrors().size());
}

TEST_F(SimChipTest, ExactModeIsDeterministicAndNoiseIsSeeded)
{
    // Each run starts from a reset and a newly inserted chart, so the noise setting is the only
    // difference between runs. Reduction 2 turns 5000 elements into 2500 pixels, and with the two
    // trailer bytes a sub-line is 2502 bytes, three to a line for 60 lines.
    auto scan = [&](int noise) {
        ResetSimulator();
        SimSetOption(SIM_OPT_NOISE, noise);
        SimSheetSpec chart = {};
        chart.kind = SIM_SHEET_CHART;
        SimInsertSheet(&chart);
        LineSetup setup;
        setup.code = 2;
        setup.elements = 5000;
        setup.motor = 0x13;
        setup.motorPeriod = 614;
        setup.period = 2016;
        StartRead(setup);
        return ReadBytes(3 * 2502 * 60);
    };
    Bytes exact = scan(0);
    EXPECT_EQ(exact, scan(0));
    // The same noise level must repeat byte for byte after a reset, which holds only if the noise
    // restarts from the same seed.
    Bytes noisy = scan(150);
    EXPECT_NE(exact, noisy);
    EXPECT_EQ(noisy, scan(150));
}

TEST_F(SimChipTest, PixelsPastTheSensorReadADistinctiveValue)
{
    LineSetup setup;
    setup.colour = false;
    // The window straddles the sensor's end: pixels 0 to 9 are real elements and 10 to 19 lie past
    // it. The check works both ways, so a real pixel that reads the marker value fails too.
    setup.left = Set600().pixels - 10;
    setup.elements = 20;
    StartRead(setup);
    Bytes line = ReadLines(1)[0][0];
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(i >= 10, line[i] == SIM_BEYOND_SENSOR) << "pixel " << i;
    EXPECT_EQ(1u, Warnings().size());
}

TEST_F(SimChipTest, TheImageLiesWhereTheWindowSaysFromTheMirroredEdge)
{
    // The chart's orientation bar covers 0.25 to 2.25 inches across, 0.25 to
    // 0.75 down; the line reads 0.6 inches down at 300 dpi.
    for (int mirror : {0, 1}) {
        SCOPED_TRACE(mirror ? "mirrored" : "not mirrored");
        m_Model.mirror = mirror;
        ResetSimulator();
        SimSheetSpec chart = {};
        chart.kind = SIM_SHEET_CHART;
        SimInsertSheet(&chart);
        LineSetup setup;
        setup.colour = false;
        setup.code = 2;                 // 300 dpi
        setup.left = 60;                // the window starts 0.1 inch in
        setup.elements = 2 * 2490;      // to 8.4 inches
        setup.motor = 0x13;
        // The longest motor period makes the line's own movement negligible: 3001 clocks against
        // 262140 for a motor step.
        setup.motorPeriod = 0xFFFF;
        setup.topSkip = 360;
        StartRead(setup);
        Bytes line = ReadLines(1)[0][0];
        // Output pixel i lies at (60 + (i + 0.5) x 2) / 600 inches from the edge.
        auto at = [&](double inches) { return line[static_cast<int>((inches * 600 - 60) / 2)]; };
        // On a sheet 8.5 inches wide the mirrored bar runs from 6.25 to 8.25 inches. The last
        // probe below, at 1.2 or 7.2 inches, lies where the bar would be in the other orientation,
        // so a mirror setting without effect fails.
        double barFrom = mirror ? 8.5 - 2.25 : 0.25, barTo = mirror ? 8.5 - 0.25 : 2.25;
        EXPECT_LT(at(barFrom + 0.02), 40);
        EXPECT_LT(at(barTo - 0.02), 40);
        EXPECT_GT(at(barFrom - 0.03), 100);
        EXPECT_GT(at(barTo + 0.02), 100);
        EXPECT_GT(at(mirror ? 1.2 : 7.2), 100);
    }
}

TEST_F(SimChipTest, ALetterPageOfTheChartComesOutWhereTheChartLies)
{
    // Colour at 300 dpi from a 600-dpi sensor, the whole sheet.
    SimSheetSpec chart = {};
    chart.kind = SIM_SHEET_CHART;
    SimInsertSheet(&chart);
    LineSetup setup;
    setup.code = 2;
    setup.elements = 5100;
    setup.period = 2016;
    setup.motor = 0x13;
    setup.motorPeriod = 614;
    StartRead(setup);
    // 3300 lines of three 2552-byte sub-lines make 25,264,800 bytes, fetched in a single read.
    const int pixels = 2550, sub = pixels + 2, lines = 3300;
    Bytes page = ReadBytes(static_cast<size_t>(sub) * 3 * lines);
    // The mean of 8 pixels, so single elements' ripple does not count.
    auto sample = [&](double x, double y, int c) {
        int line = static_cast<int>(y * 299.5), pixel = static_cast<int>(x * 300);
        int sum = 0;
        for (int i = 0; i < 8; ++i)
            sum += page[(static_cast<size_t>(line) * 3 + c) * sub + pixel + i];
        return sum / 8;
    };
    struct Spot {
        double x, y;
        bool high[3];
    };
    const Spot spots[] = {
        {1.5, 1.5, {true, false, false}},   // red square
        {3.5, 1.5, {false, true, false}},   // green square
        {5.5, 1.5, {false, false, true}},   // blue square
        {1.0, 0.5, {false, false, false}},  // orientation bar
        {7.2, 0.6, {true, true, true}},     // paper
        {4.25, 10.9, {true, true, true}},   // paper near the end
    };
    for (const Spot& s : spots)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(s.high[c], sample(s.x, s.y, c) > 80) << s.x << "," << s.y << " channel " << c;
    // The ramp must rise strictly in green from one half inch to the next; the last pair compared
    // is 7.1 and 7.6 inches.
    for (double x = 0.6; x < 7.5; x += 0.5)
        EXPECT_LT(sample(x, 3.0, 1), sample(x + 0.5, 3.0, 1)) << "ramp at " << x;
    EXPECT_EQ(std::vector<std::string>(), ProtocolErrors());
    EXPECT_EQ(std::vector<std::string>(), Warnings());
}

}  // namespace
