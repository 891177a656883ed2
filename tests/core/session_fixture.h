// A host with the data source loaded, a clean profile, the fake device
// libraries and the dialog script; every test ends with no unexpected box.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_script.h"
#include "tests/support/profile_fixture.h"
#include "tools/host/twain_host.h"
#include "tools/host/ui_automation.h"

extern const char kNoScannerText[];

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes "Drivers"/"Driver00".. with the given values in order.
    void SetDrivers(const std::vector<std::string>& values);

    // True when the source is in state 4 or above (DAT_PENDINGXFERS answers).
    bool SessionIsOpen();

    CFakeDevices m_Fakes;
    CDialogScript m_Boxes;
    CTwainHost m_Host;
};
