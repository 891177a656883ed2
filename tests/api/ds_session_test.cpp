// The data source with the simulator build of the device library as its
// "Drivers" list names it: the open finds the simulated scanner, the
// settings load asks the library for colour and resolution, the close
// unloads it with the scanner powered down.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim/scansim.h"
#include "source/core/data_source_app.h"
#include "source/core/ds_entry.h"
#include "tests/support/fake_script.h"
#include "tests/support/profile_fixture.h"
#include "tools/host/twain_host.h"
#include "tools/host/ui_automation.h"

namespace {

const char kLibrary[] = "VX_310sim.dll";

class SimulatedSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimModel model;
        SimDefaultModel(&model);
        SimReset(&model);
        ProfileFixture::Reset();
        ProfileFixture::Write("Drivers", "Driver00", (CTwainHost::ProgramDir() + kLibrary).c_str());
        std::memset(&m_App, 0, sizeof m_App);
        std::strcpy(m_App.ProductName, "Simulated Session Host");
        std::memset(&m_Source, 0, sizeof m_Source);
        std::strcpy(m_Source.ProductName, "Norvl 210");
    }
    void TearDown() override
    {
        Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr);
        EXPECT_EQ(0, m_Boxes.UnexpectedCount()) << m_Boxes.Describe();
    }
    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
    {
        return DS_Entry(&m_App, dg, dat, msg, data);
    }
    // The number of items of the enumeration a MSG_GET returns.
    TW_UINT32 EnumerationSize(TW_UINT16 capId)
    {
        TW_CAPABILITY cap = {capId, TWON_DONTCARE16, nullptr};
        if (Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap) != TWRC_SUCCESS || !cap.hContainer)
            return 0;
        TW_UINT32 items = 0;
        if (cap.ConType == TWON_ENUMERATION)
            items = static_cast<TW_ENUMERATION*>(GlobalLock(cap.hContainer))->NumItems;
        GlobalUnlock(cap.hContainer);
        GlobalFree(cap.hContainer);
        return items;
    }

    TW_IDENTITY m_App;
    TW_IDENTITY m_Source;
    CDialogScript m_Boxes;
};

TEST_F(SimulatedSessionTest, OpensTheSimulatedScannerAndUnloadsItAtClose)
{
    // Above the 200 dpi a source without a library allows, within the library's 9600.
    ProfileFixture::Write("Untitle_SET", "resolution", "1200");

    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_Source));
    EXPECT_NE(nullptr, GetModuleHandleA(kLibrary));
    EXPECT_EQ(1, SimOpenHandleCount());
    EXPECT_EQ(1200, theApp.m_ScanSettings.res);
    EXPECT_EQ(SCANMODE_COLOR, theApp.m_ScanSettings.scanMode);
    // Grey, black and white, and colour.
    EXPECT_EQ(3u, EnumerationSize(ICAP_PIXELTYPE));

    SimClearLogs();
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr));
    EXPECT_EQ(nullptr, GetModuleHandleA(kLibrary));
    EXPECT_EQ(0, SimOpenHandleCount());
    // The interface object's power-down, then the scan control's final commands.
    std::vector<unsigned char> commands;
    for (int i = 0; i < SimGetCommandCount(); ++i) {
        SimCommand command;
        SimGetCommand(i, &command);
        commands.push_back(command.value);
    }
    EXPECT_EQ((std::vector<unsigned char>{0x20, 0x00, 0x10, 0x20, 0x00, 0x40}), commands);
    EXPECT_EQ(0, SimGetProtocolErrorCount());
}

TEST_F(SimulatedSessionTest, WithoutTheScannerTheOpenFails)
{
    SimUnplug();
    m_Boxes.Expect("OpenDS", IDOK);
    EXPECT_EQ(TWRC_FAILURE, Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_Source));
    EXPECT_EQ(nullptr, GetModuleHandleA(kLibrary));
}

}  // namespace
