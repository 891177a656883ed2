// Finding the scanner among the still-image devices by its ids.
#include "sim_fixture.h"

namespace {

// With modelIds set, the device gets the model's ids and the other two fields are ignored.
struct Device {
    int index;
    bool modelIds;
    unsigned short otherVendor;
    unsigned short otherProduct;
};

// A fault of 0 injects nothing; heldIndex is -1 when no device should be held.
struct SearchCase {
    const char* name;
    std::vector<Device> devices;
    int fault;
    int found;
    int heldIndex;
};

class DeviceSearchTest : public SimTest {};

TEST_F(DeviceSearchTest, HoldsTheFirstDeviceWithBothIds)
{
    const unsigned short vid = m_Model.vendorId, pid = m_Model.productId;
    const SearchCase cases[] = {
        {"other ids at usbscan2, the model at usbscan5", {{2, false, 0x1234, 0x5678}, {5, true, 0, 0}}, 0, 1, 5},
        {"no device", {}, 0, 0, -1},
        {"only one id matches", {{0, false, vid, 0x0999}, {1, false, 0x0999, pid}}, 0, 0, -1},
        {"the model at the last index searched", {{126, true, 0, 0}}, 0, 1, 126},
        {"the model beyond the last index", {{127, true, 0, 0}}, 0, 0, -1},
        {"failing descriptor", {{0, true, 0, 0}}, SIM_FAULT_DESCRIPTOR_FAILS, 0, -1},
        {"short descriptor", {{0, true, 0, 0}}, SIM_FAULT_DESCRIPTOR_SHORT, 0, -1},
        {"failing descriptor, then the model again", {{0, true, 0, 0}, {4, true, 0, 0}},
         SIM_FAULT_DESCRIPTOR_FAILS, 1, 4},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSimulator();
        // Clears index 0, so that only the devices listed in the case exist.
        SimRemoveDevice(0);
        for (const Device& d : c.devices)
            SimSetDevice(d.index, d.modelIds ? vid : d.otherVendor, d.modelIds ? pid : d.otherProduct);
        if (c.fault)
            SimInjectFault(c.fault, 1);

        // The constructor itself searches, so devices and fault have to be in place before this
        // line. The port stays alive through the checks, since its destructor would add a close.
        CUsbScanPort port(vid, pid);

        EXPECT_EQ(c.found, port.IsOpen());
        EXPECT_EQ(c.found, SimOpenHandleCount());
        // Looks up in the log which handle the simulator gave for the expected index; it stays
        // INVALID_HANDLE_VALUE when nothing should be held.
        HANDLE held = INVALID_HANDLE_VALUE;
        for (const SimCall& call : Calls(SIM_CALL_OPEN))
            if (call.result && call.device == c.heldIndex)
                held = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(call.handle));
        EXPECT_EQ(held, port.GetHandle());
        // The search stops at the first match: a model at index 5 takes 6 opens, indexes 0 to 5.
        // Without a match all 127 indexes, 0 to 126, are tried.
        EXPECT_EQ(c.found ? c.heldIndex + 1u : 127u, Calls(SIM_CALL_OPEN).size());
        size_t opened = 0;
        for (const SimCall& call : Calls(SIM_CALL_OPEN))
            opened += call.result != 0;
        // In the first case two opens succeed and one device is kept, so one close is expected.
        EXPECT_EQ(opened - c.found, Calls(SIM_CALL_CLOSE).size());  // every other device let go
        EXPECT_EQ(std::vector<std::string>(), ProtocolErrors());
    }
}

TEST_F(DeviceSearchTest, RepeatedOpensHoldOneHandle)
{
    InstallModel();
    // On the heap, so the handle count can be checked after the destructor has run.
    CUsbScanPort* port = new CUsbScanPort(m_Model.vendorId, m_Model.productId);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(1, port->Open());
    EXPECT_EQ(1, SimOpenHandleCount());
    delete port;
    EXPECT_EQ(0, SimOpenHandleCount());
}

// InstallModel is not called here, so Open returns 0 without touching a device. The handle the
// constructor got from its own ids stays open.
TEST_F(DeviceSearchTest, OpenWithoutAModelFindsNothing)
{
    CUsbScanPort port(m_Model.vendorId, m_Model.productId);
    SimClearLogs();
    EXPECT_EQ(0, port.Open());
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(1, port.IsOpen());
}

TEST_F(DeviceSearchTest, CloseReleasesTheHandleOnce)
{
    CUsbScanPort port(m_Model.vendorId, m_Model.productId);
    EXPECT_EQ(TRUE, port.Close());
    // A second close returns -1, which tells it apart from TRUE for a real one.
    EXPECT_EQ(-1, port.Close());
    EXPECT_EQ(INVALID_HANDLE_VALUE, port.GetHandle());
    EXPECT_EQ(0, SimOpenHandleCount());
}

}  // namespace
