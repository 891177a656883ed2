// Tests that link the data source's code into the test program and call
// DS_Entry directly, so they can put the source in any state.
#pragma once

#include <gtest/gtest.h>

#include "source/core/data_source_app.h"
#include "source/core/ds_entry.h"
#include "source/core/handlers.h"
#include "tests/support/fake_script.h"
#include "tests/support/profile_fixture.h"
#include "tools/host/ui_automation.h"

class InProcessTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
    {
        return DS_Entry(&m_App, dg, dat, msg, data);
    }
    TW_UINT16 ConditionCode();
    // Loads a fake as the session's device library, bound as an open does.
    void UseLibrary(const char* fakeName);

    TW_IDENTITY m_App;
    TW_IDENTITY m_Source;
    CFakeDevices m_Fakes;
    CDialogScript m_Boxes;
};
