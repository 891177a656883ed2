// What the port reports when a transfer fails, and that no stale bytes of
// the caller's buffer survive a failed read.
#include <algorithm>
#include <functional>

#include "sim_fixture.h"

namespace {

const unsigned long kBlock = 0x20000;
const unsigned char kStale = 0xCC;  // no dark sample or trailer has this value

struct FaultCase {
    const char* name;
    int fault;
    int k;
    bool read;           // ReadBlock of kBlock, else WriteBlock of 200 bytes
    int result;
    unsigned long data;  // leading bytes that hold image data; the rest must be 0
    size_t transfers;    // reads or writes made
};

class PortFaultTest : public SimTest {};

TEST_F(PortFaultTest, FailedTransfersReportFailureAndLeaveNoStaleBytes)
{
    const FaultCase cases[] = {
        {"short read at the second chunk", SIM_FAULT_READ_SHORT, 2, true, 0, 0xF800 + 0xF800 / 2, 2},
        {"failed read at the first chunk", SIM_FAULT_READ_FAILS, 1, true, 0, 0, 1},
        // The second chunk's header does not go out, so nothing is read for it.
        {"unplugged after the first chunk", SIM_FAULT_UNPLUG_AFTER_READ, 1, true, 0, 0xF800, 1},
        {"failed second read header", SIM_FAULT_WRITE_FAILS, 2, true, 0, 0xF800, 1},
        {"every chunk arrives", 0, 0, true, 1, kBlock, 3},
        {"failed first write", SIM_FAULT_WRITE_FAILS, 1, false, 0, 0, 2},
        {"short second write", SIM_FAULT_WRITE_SHORT, 2, false, 0, 0, 2},
        {"every write whole", 0, 0, false, 1, 0, 2},
    };
    static Bytes buffer(kBlock);
    const Bytes data(200, 0x42);
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSimulator();
        StartDarkRead(1000);
        SimClearLogs();
        if (c.fault)
            SimInjectFault(c.fault, c.k);
        std::fill(buffer.begin(), buffer.end(), kStale);

        int result = c.read ? Port().ReadBlock(0x00, buffer.data(), kBlock, 0)
                            : Port().WriteBlock(0x06, data.data(), data.size(), 0);

        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.transfers, Calls(c.read ? SIM_CALL_READ : SIM_CALL_WRITE).size());
        if (!c.read)
            continue;
        EXPECT_EQ(buffer.end(), std::find(buffer.begin(), buffer.end(), kStale));
        EXPECT_EQ(buffer.begin() + c.data, std::find(buffer.begin(), buffer.end(), 0));
        EXPECT_TRUE(std::all_of(buffer.begin() + c.data, buffer.end(), [](unsigned char b) { return b == 0; }));
    }
}

TEST_F(PortFaultTest, WithoutADeviceNothingIsSentAndNothingSucceeds)
{
    SimRemoveDevice(0);
    CUsbScanPort port(m_Model.vendorId, m_Model.productId);
    SimClearLogs();
    Bytes buffer(300, kStale);

    EXPECT_EQ(0, port.IsOpen());
    EXPECT_EQ(0, port.WriteBlock(0x08, buffer.data(), 87, 1));
    EXPECT_EQ(0, port.WriteRegister(0x07, 0x20));
    EXPECT_EQ(0, port.ReadBlock(0x00, buffer.data(), buffer.size(), 0));
    EXPECT_EQ(Bytes(300, 0), buffer);
    EXPECT_EQ(0, port.ReadRegister(0x02));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(PortFaultTest, AFailedRegisterReadGivesZero)
{
    EXPECT_EQ(0x01, Port().ReadRegister(0x02));  // no paper on sensor 1
    SimInjectFault(SIM_FAULT_READ_FAILS, 1);
    EXPECT_EQ(0x00, Port().ReadRegister(0x02));
}

TEST_F(PortFaultTest, ReadingWhileTheChipIsNotReadingIsShort)
{
    Bytes buffer(100, kStale);
    EXPECT_EQ(0, Port().ReadBlock(0x00, buffer.data(), buffer.size(), 0));
    EXPECT_EQ(Bytes(100, 0), buffer);
}

}  // namespace
