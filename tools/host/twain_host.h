// A TWAIN host for tests and for the scan command: loads the data source by
// path and plays the Source Manager and the application towards it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "shared/twain_types.h"

class CTwainHost {
public:
    CTwainHost();
    ~CTwainHost();

    CTwainHost(const CTwainHost&) = delete;
    CTwainHost& operator=(const CTwainHost&) = delete;

    // Loads the data source (default: PELTRADS.ds beside the running program).
    bool Load(const std::string& path = std::string());
    void Unload();
    bool IsLoaded() const { return m_hModule != nullptr; }
    HMODULE Module() const { return m_hModule; }

    // The host's identity (pOrigin) and the identity it asks the source for.
    TW_IDENTITY m_App;
    TW_IDENTITY m_Source;
    void SetHostProductName(const char* name);
    void SetSourceProductName(const char* name);

    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    // DS_Entry with a null pOrigin, for the hosts that pass none.
    TW_UINT16 CallWithoutOrigin(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

    TW_UINT16 GetIdentity(TW_IDENTITY* id);
    TW_UINT16 OpenDS();
    TW_UINT16 CloseDS();
    // DAT_STATUS: the condition code (and Reserved through the pointer).
    TW_UINT16 ConditionCode(TW_UINT16* reserved = nullptr);

    TW_UINT16 EnableDS(BOOL showUI, HWND parent);
    TW_UINT16 DisableDS(HWND parent);
    TW_UINT16 ProcessEvent(MSG* msg, TW_UINT16* twMessage);

    // A top-level host window of the given class (registered on first use).
    HWND CreateHostWindow(const char* className = "TwainTestHost");
    void DestroyHostWindows();

    // The messages waiting in the thread's queue, removed without dispatching.
    static std::vector<MSG> TakeQueuedMessages();

    // A host's message loop: while `passToSource`, every message goes through
    // DAT_EVENT / MSG_PROCESSEVENT before TranslateMessage and dispatch, as
    // hosts do while the source is enabled. Runs until `until` returns true
    // for a source event, or at most `maxMessages` messages (every call of the
    // source posts one more, so "until the queue is empty" never ends).
    struct Event {
        MSG msg;
        TW_UINT16 rc;
        TW_UINT16 twMessage;
    };
    std::vector<Event> Pump(bool passToSource, int maxMessages, const std::function<bool(const Event&)>& until = {});

    // Directory of the running program, with a trailing backslash.
    static std::string ProgramDir();

private:
    HMODULE m_hModule;
    DSENTRYPROC m_pEntry;
    std::vector<HWND> m_Windows;
};

// Container helpers for capabilities.
HGLOBAL MakeOneValue(TW_UINT16 itemType, TW_UINT32 item);
bool ReadOneValue(HGLOBAL container, TW_UINT16* itemType, TW_UINT32* item);

// Human-readable names for failure messages.
const char* ReturnCodeName(TW_UINT16 rc);
