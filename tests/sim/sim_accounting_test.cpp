// The simulator's account of itself: the host time of its seam calls and
// the virtual paper time of a page, which the benchmark takes away from a
// scan's cost to leave the device library's own.
#include "device/transport/device_seam.h"
#include "line_fixture.h"

namespace {

class SimAccountingTest : public LineTest {
protected:
    SimAccounting Account() const
    {
        SimAccounting a = {};
        SimGetAccounting(&a);
        return a;
    }
    // Colour lines of period 2016 with the motor on: 3 * 2017 pixel clocks a line.
    static LineSetup MovingRead()
    {
        LineSetup setup;
        setup.period = 2016;
        setup.motorPeriod = 614;
        setup.motor = 0x13;
        setup.elements = 100;
        return setup;
    }
    static double LinesMs(int lines) { return lines * 3 * 2017 / 6000.0; }
};

TEST_F(SimAccountingTest, EverySeamEntryPointCountsOnce)
{
    ResetSimulator();
    EXPECT_EQ(0, Account().seamCalls);
    EXPECT_EQ(0.0, Account().seamMs);

    CDeviceSeam& seam = DeviceSeam();
    HANDLE h = seam.CreateFileA("\\\\.\\usbscan0", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                OPEN_EXISTING, 0);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    unsigned char descriptor[8];
    DWORD n = 0;
    EXPECT_TRUE(seam.DeviceIoControl(h, 0x80002018, nullptr, 0, descriptor, sizeof descriptor, &n));
    const unsigned char readSensor[4] = {1, 0x02, 0, 1};
    EXPECT_TRUE(seam.WriteFile(h, readSensor, sizeof readSensor, &n));
    unsigned char value = 0;
    EXPECT_TRUE(seam.ReadFile(h, &value, 1, &n));
    EXPECT_TRUE(seam.CloseHandle(h));
    seam.GetLastError();
    seam.Sleep(5);
    seam.GetTickCount();

    const SimAccounting a = Account();
    EXPECT_EQ(8, a.seamCalls);
    EXPECT_GT(a.seamMs, 0.0);
    EXPECT_EQ(std::vector<std::string>(), ProtocolErrors());
}

TEST_F(SimAccountingTest, APagesPaperTimeRunsFromItsSheetsFirstMotionToItsLastImageRead)
{
    SimSheetSpec sheet = UniformSheet(0.5);
    ASSERT_EQ(1, SimInsertSheet(&sheet));
    DeviceSeam().Sleep(40);  // waiting in the feeder is no paper time
    EXPECT_EQ(0.0, Account().pageMs);

    // A 100 ms feed, 30 ms still, then 300 lines with the motor on.
    SetWord(0x48, 700);
    Set(0x45, 0x13);
    Set(0x07, 0x01);
    DeviceSeam().Sleep(100);
    Set(0x07, 0x00);
    DeviceSeam().Sleep(30);
    StartRead(MovingRead());
    ReadLines(300);
    EXPECT_NEAR(100 + 30 + LinesMs(300), Account().pageMs, 1e-6);

    // What follows the last read is not the page's.
    Set(0x07, 0x00);
    DeviceSeam().Sleep(70);
    Get(0x02);
    EXPECT_NEAR(100 + 30 + LinesMs(300), Account().pageMs, 1e-6);

    // A new sheet's page starts at its own first motion; reads before it
    // moved leave the last page's time.
    SimRemoveSheet();
    ASSERT_EQ(1, SimInsertSheet(&sheet));
    DeviceSeam().Sleep(25);
    StartDarkRead(64);
    ReadBytes(64 + 2);
    EXPECT_NEAR(100 + 30 + LinesMs(300), Account().pageMs, 1e-6);
    StartRead(MovingRead());
    ReadLines(120);
    EXPECT_NEAR(LinesMs(120), Account().pageMs, 1e-6);

    ResetSimulator();
    EXPECT_EQ(0.0, Account().pageMs);
}

}  // namespace
