/*
 * Puts the linked-in source's globals into a closed, idle state before each test and ends the
 * session after it. Tests that need a device library bind a fake one first. Teardown closes while
 * the state is still set, then zeroes it.
 */
#include "inprocess_fixture.h"

#include <cstring>

#include "source/core/handlers.h"

void InProcessTest::SetUp()
{
    ProfileFixture::Reset();
    memset(&m_App, 0, sizeof(m_App));
    strcpy(m_App.ProductName, "Scan Test Host");
    memset(&m_Source, 0, sizeof(m_Source));
    strcpy(m_Source.ProductName, "Norvl 210");
    theApp.m_TwainState = 0;
    theApp.m_hParent = nullptr;
    theApp.m_ConditionCode = 0;
    memset(&theApp.m_AppIdentity, 0, sizeof(theApp.m_AppIdentity));
    g_PendingXfers = -1;
    // Messages an earlier test left queued would be mistaken for this test's.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

void InProcessTest::TearDown()
{
    IdentityCloseDS(nullptr);
    theApp.m_TwainState = 0;
    theApp.m_hParent = nullptr;
    EXPECT_EQ(0, m_Boxes.UnexpectedCount()) << m_Boxes.Describe();
}

TW_UINT16 InProcessTest::ConditionCode()
{
    TW_STATUS status = {};
    StatusGet(&status);
    return status.ConditionCode;
}

void InProcessTest::UseLibrary(const char* fakeName)
{
    theApp.m_hDeviceLib = LoadLibraryA(CFakeDevices::Path(fakeName).c_str());
    ASSERT_NE(nullptr, theApp.m_hDeviceLib);
    BindDeviceFunctions();
}
