/*
 * Gives each test a loaded source, a clean profile and an empty message queue, and closes before
 * unloading when it ends. The close is harmless in tests that never opened. Driver lists must be
 * written before the open that searches them.
 */
#include "session_fixture.h"

#include <windows.h>

const char kNoScannerText[] =
    "Scanning is aborted due to scanner either not powered on or not connected to the PC properly.\n\n"
    "Please check the hardware and try again.";

void SessionTest::SetUp()
{
    ProfileFixture::Reset();
    // The default library name is found through the search order.
    SetDllDirectoryA((CTwainHost::ProgramDir() + "searchpath").c_str());
    ASSERT_TRUE(m_Host.Load());
    CTwainHost::TakeQueuedMessages();
}

void SessionTest::TearDown()
{
    m_Host.CloseDS();
    m_Host.Unload();
    EXPECT_EQ(0, m_Boxes.UnexpectedCount()) << m_Boxes.Describe();
}

void SessionTest::SetDrivers(const std::vector<std::string>& values)
{
    for (size_t i = 0; i < values.size(); ++i) {
        char key[16];
        snprintf(key, sizeof(key), "Driver%02u", static_cast<unsigned>(i));
        ProfileFixture::Write("Drivers", key, values[i].c_str());
    }
}

bool SessionTest::SessionIsOpen()
{
    TW_PENDINGXFERS pending = {};
    if (m_Host.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending) == TWRC_SUCCESS)
        return true;
    // Takes the condition code of the failed query, so that a later check does not read it as its
    // own.
    m_Host.ConditionCode();
    return false;
}
