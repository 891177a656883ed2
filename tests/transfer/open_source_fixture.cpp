/*
 * Opens the source on a fake device library before each test and gives it a host window to talk
 * to. SetUp names the library in the profile before MSG_OPENDS, then empties the message queue and
 * the call log, so that a test sees only what it caused itself. Windows made along the way are
 * collected in one list, which TearDown destroys before the base class cleans up.
 */
#include "open_source_fixture.h"

#include <cstring>

namespace {

LRESULT CALLBACK HostWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

void OpenSourceTest::SetUp()
{
    InProcessTest::SetUp();
    ProfileFixture::Write("Drivers", "Driver00", CFakeDevices::Path("fake_a.dll").c_str());
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_Source));
    m_hWindow = MakeWindow("TransferTestHost");
    Queue();
    m_Fakes.ClearLog();
}

void OpenSourceTest::TearDown()
{
    for (HWND w : m_Windows)
        DestroyWindow(w);
    InProcessTest::TearDown();
}

HWND OpenSourceTest::MakeWindow(const char* className)
{
    WNDCLASSA wc = {};
    // A window class stays registered after its windows are gone, so a later test finds it here.
    if (!GetClassInfoA(GetModuleHandleA(nullptr), className, &wc)) {
        wc.lpfnWndProc = HostWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = className;
        RegisterClassA(&wc);
    }
    HWND w = CreateWindowA(className, "host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
    m_Windows.push_back(w);
    return w;
}

void OpenSourceTest::SetHostName(const char* productName)
{
    memset(theApp.m_AppIdentity.ProductName, 0, sizeof(theApp.m_AppIdentity.ProductName));
    strcpy(theApp.m_AppIdentity.ProductName, productName);
}

TW_UINT16 OpenSourceTest::Enable(BOOL showUI, HWND parent)
{
    TW_USERINTERFACE ui = {static_cast<TW_BOOL>(showUI), FALSE, parent ? parent : m_hWindow};
    return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
}
