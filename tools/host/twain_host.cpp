/*
 * Plays a TWAIN application and its Source Manager towards a data source DLL loaded by path. Load
 * finds the DS_Entry export, and the DAT_* operations reach it through Call, which adds the host's
 * identity as origin. A session runs Load, OpenDS, EnableDS, Pump until the source signals, the
 * transfer, then DisableDS, CloseDS and Unload. Pump ties the window messages to the source by
 * offering each one to ProcessEvent before it is dispatched. The free functions at the end build
 * and read the one-value containers that capabilities travel in.
 */
#include "twain_host.h"

#include <cstring>

namespace {

LRESULT CALLBACK HostWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void FillIdentity(TW_IDENTITY* id, const char* manufacturer, const char* family, const char* product)
{
    // Zeroing first and copying at most size - 1 characters keeps every name terminated, since
    // strncpy adds no terminator when it cuts a long one.
    memset(id, 0, sizeof(*id));
    id->Version.MajorNum = 1;
    id->Version.Language = TWLG_USA;
    id->Version.Country = TWCY_USA;
    strcpy(id->Version.Info, "test host");
    id->ProtocolMajor = 1;
    id->ProtocolMinor = 5;
    id->SupportedGroups = DG_CONTROL | DG_IMAGE;
    strncpy(id->Manufacturer, manufacturer, sizeof(id->Manufacturer) - 1);
    strncpy(id->ProductFamily, family, sizeof(id->ProductFamily) - 1);
    strncpy(id->ProductName, product, sizeof(id->ProductName) - 1);
}

}  // namespace

CTwainHost::CTwainHost() : m_hModule(nullptr), m_pEntry(nullptr)
{
    FillIdentity(&m_App, "Test Works", "Test Hosts", "Scan Test Host");
    m_App.Id = 1;
    FillIdentity(&m_Source, "Dravik Inc.", "Norvale", "Norvl 210");
}

CTwainHost::~CTwainHost()
{
    Unload();
    DestroyHostWindows();
}

std::string CTwainHost::ProgramDir()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof(path));
    char* slash = strrchr(path, '\\');
    // Cutting just after the last backslash turns "C:\t\host.exe" into "C:\t\", ready for a file
    // name to be appended.
    if (slash)
        slash[1] = '\0';
    return path;
}

bool CTwainHost::Load(const std::string& path)
{
    // Dropping the earlier source first means that one module reference is held at a time and that
    // a failed load leaves none.
    Unload();
    const std::string file = path.empty() ? ProgramDir() + "PELTRADS.ds" : path;
    m_hModule = LoadLibraryA(file.c_str());
    if (!m_hModule)
        return false;
    m_pEntry = reinterpret_cast<DSENTRYPROC>(GetProcAddress(m_hModule, "DS_Entry"));
    // A DLL without the entry point is released again, so IsLoaded never reports true for one that
    // cannot be called.
    if (!m_pEntry) {
        Unload();
        return false;
    }
    return true;
}

void CTwainHost::Unload()
{
    if (m_hModule)
        FreeLibrary(m_hModule);
    // Clearing both lets Unload run again harmlessly, as the destructor does, and makes later
    // calls return TWRC_FAILURE instead of jumping into a freed module.
    m_hModule = nullptr;
    m_pEntry = nullptr;
}

void CTwainHost::SetHostProductName(const char* name)
{
    memset(m_App.ProductName, 0, sizeof(m_App.ProductName));
    strncpy(m_App.ProductName, name, sizeof(m_App.ProductName) - 1);
}

void CTwainHost::SetSourceProductName(const char* name)
{
    memset(m_Source.ProductName, 0, sizeof(m_Source.ProductName));
    strncpy(m_Source.ProductName, name, sizeof(m_Source.ProductName) - 1);
}

TW_UINT16 CTwainHost::Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    return m_pEntry ? m_pEntry(&m_App, dg, dat, msg, data) : static_cast<TW_UINT16>(TWRC_FAILURE);
}

TW_UINT16 CTwainHost::CallWithoutOrigin(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    return m_pEntry ? m_pEntry(nullptr, dg, dat, msg, data) : static_cast<TW_UINT16>(TWRC_FAILURE);
}

TW_UINT16 CTwainHost::GetIdentity(TW_IDENTITY* id)
{
    return Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, id);
}

TW_UINT16 CTwainHost::OpenDS()
{
    // The member itself is passed, so anything the source writes into the identity is still there
    // for CloseDS.
    return Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_Source);
}

TW_UINT16 CTwainHost::CloseDS()
{
    return Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_Source);
}

TW_UINT16 CTwainHost::ConditionCode(TW_UINT16* reserved)
{
    // Both fields start as 0xffff, so a source that leaves them alone, or none being loaded, shows
    // up as 0xffff and not as TWCC_SUCCESS.
    TW_STATUS status = {0xffff, 0xffff};
    Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    if (reserved)
        *reserved = status.Reserved;
    return status.ConditionCode;
}

TW_UINT16 CTwainHost::EnableDS(BOOL showUI, HWND parent)
{
    TW_USERINTERFACE ui = {static_cast<TW_BOOL>(showUI), FALSE, parent};
    return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
}

TW_UINT16 CTwainHost::DisableDS(HWND parent)
{
    TW_USERINTERFACE ui = {FALSE, FALSE, parent};
    return Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
}

TW_UINT16 CTwainHost::ProcessEvent(MSG* msg, TW_UINT16* twMessage)
{
    // The preset 0xffff lets a caller tell an untouched TWMessage from a source that answered
    // MSG_NULL.
    TW_EVENT event = {msg, 0xffff};
    TW_UINT16 rc = Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    if (twMessage)
        *twMessage = event.TWMessage;
    return rc;
}

HWND CTwainHost::CreateHostWindow(const char* className)
{
    WNDCLASSA wc = {};
    // The class outlives its windows, so a later call with the same name finds it and skips the
    // registration, which would fail for a duplicate.
    if (!GetClassInfoA(GetModuleHandleA(nullptr), className, &wc)) {
        wc.lpfnWndProc = HostWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = className;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClassA(&wc);
    }
    HWND hwnd = CreateWindowExA(0, className, "Test host", WS_OVERLAPPEDWINDOW, 10, 10, 400, 300, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    if (hwnd)
        m_Windows.push_back(hwnd);
    return hwnd;
}

void CTwainHost::DestroyHostWindows()
{
    for (HWND hwnd : m_Windows) {
        // A window that was closed in the meantime is skipped.
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
    }
    m_Windows.clear();
}

std::vector<MSG> CTwainHost::TakeQueuedMessages()
{
    std::vector<MSG> messages;
    MSG msg;
    // PM_REMOVE does not take a WM_PAINT off the queue while the window still has an update
    // region. Dispatching it lets the window procedure validate the region; without that this loop
    // would meet the same paint forever.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Window-manager chatter of the host windows is not the source's doing.
        if (msg.message == WM_PAINT || msg.message == WM_TIMER || msg.message == WM_NCPAINT ||
            msg.message == 0x0060 /* WM_SYNCPAINT */ || msg.message == WM_MOUSEMOVE) {
            DispatchMessageA(&msg);
            continue;
        }
        messages.push_back(msg);
    }
    return messages;
}

std::vector<CTwainHost::Event> CTwainHost::Pump(bool passToSource, int maxMessages,
                                                const std::function<bool(const Event&)>& until)
{
    std::vector<Event> events;
    MSG msg;
    // The count is tested before the peek, so once the limit is reached the next message stays in
    // the queue.
    for (int n = 0; n < maxMessages && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
        // With passToSource false these presets stand: each message counts as not the source's and
        // is dispatched as usual.
        Event e = {msg, TWRC_NOTDSEVENT, MSG_NULL};
        if (passToSource)
            e.rc = ProcessEvent(&msg, &e.twMessage);
        events.push_back(e);
        // A message the source took must not be dispatched again. Only such messages are shown to
        // `until`, and the one that ends the loop is already in the returned list.
        if (e.rc == TWRC_DSEVENT) {
            if (until && until(e))
                break;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return events;
}

HGLOBAL MakeOneValue(TW_UINT16 itemType, TW_UINT32 item)
{
    // GHND gives movable, zeroed memory; the caller owns the handle and frees it with GlobalFree.
    HGLOBAL h = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    if (!h)
        return nullptr;
    auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(h));
    one->ItemType = itemType;
    one->Item = item;
    GlobalUnlock(h);
    return h;
}

bool ReadOneValue(HGLOBAL container, TW_UINT16* itemType, TW_UINT32* item)
{
    if (!container)
        return false;
    auto* one = static_cast<TW_ONEVALUE*>(GlobalLock(container));
    // On failure the two outputs are left as they were.
    if (!one)
        return false;
    *itemType = one->ItemType;
    *item = one->Item;
    GlobalUnlock(container);
    return true;
}

const char* ReturnCodeName(TW_UINT16 rc)
{
    static const char* const names[] = {"TWRC_SUCCESS", "TWRC_FAILURE",  "TWRC_CHECKSTATUS", "TWRC_CANCEL",
                                        "TWRC_DSEVENT", "TWRC_NOTDSEVENT", "TWRC_XFERDONE",  "TWRC_ENDOFLIST"};
    // The names are indexed by code, 0 to 7; a higher code gets the placeholder.
    return rc < 8 ? names[rc] : "TWRC_?";
}
