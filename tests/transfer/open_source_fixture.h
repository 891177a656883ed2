// In-process tests of the transfers: the source opened on a fake device
// library, a host window, and its queue read back.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/core/inprocess_fixture.h"
#include "tools/host/twain_host.h"

class OpenSourceTest : public InProcessTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A host window of its own class (registered on first use).
    HWND MakeWindow(const char* className);
    void SetHostName(const char* productName);
    int Calls(const char* prefix) { return m_Fakes.Count("fake_a.dll", prefix); }

    TW_UINT16 Enable(BOOL showUI, HWND parent = nullptr);
    // The posted messages waiting for the host, removed.
    std::vector<MSG> Queue() { return CTwainHost::TakeQueuedMessages(); }

    HWND m_hWindow = nullptr;
    std::vector<HWND> m_Windows;
};
