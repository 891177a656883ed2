/*
 * Ties window handles to CWnd objects and carries messages from Windows to their handlers.
 * AfxWndProc finds the object in a permanent map, records the message in g_CurrentMsg and calls
 * WindowProc, which tries the message maps and falls back to the procedure the window had before.
 * Creation arms a CBT hook so that the object is attached before the window's first message, and
 * WM_NCDESTROY undoes the tie. Modal windows run a nested loop, governed by a flag and a result
 * kept in the object.
 */
#include "afx_wnd.h"

#include <unordered_map>

#include "afx_tempmap.h"
#include "afxwin.h"

IMPLEMENT_DYNAMIC(CWnd, CObject)

namespace {

// The framework's own window class; each module registers it for itself.
const char kDefaultWndClass[] = "NorvaleWnd";

// Built on first use, so an object made during static initialisation can already attach.
std::unordered_map<HWND, CWnd*>& PermanentMap()
{
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}

bool IsLiveWindow(HWND hWnd)
{
    return ::IsWindow(hWnd) != FALSE;
}

CTempMap<CWnd, HWND, CWnd, &CWnd::m_hWnd>& TempMap()
{
    static CTempMap<CWnd, HWND, CWnd, &CWnd::m_hWnd> map(IsLiveWindow);
    return map;
}

// The message each window procedure call is handling, for Default(). Every
// window lives on the host's one thread; thread-local storage would leave
// the thread runtime's record of it behind when the module is unloaded.
MSG g_CurrentMsg = {};

// The object that the next window creation is for.
CWnd* g_pWndInit = nullptr;
HHOOK g_hCreateHook = nullptr;

LPCSTR DefaultWndClass()
{
    HINSTANCE instance = AfxGetResourceHandle();
    WNDCLASSA existing;
    if (!GetClassInfoA(instance, kDefaultWndClass, &existing)) {
        WNDCLASSA wc = {};
        wc.style = CS_DBLCLKS;
        // The creation hook puts AfxWndProc in front; this procedure then becomes the object's
        // m_pfnSuper.
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = instance;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kDefaultWndClass;
        RegisterClassA(&wc);
    }
    return kDefaultWndClass;
}

// ::GetParent returns the owner of a popup window, so a climb through parents must test WS_CHILD
// to stop at the top-level window.
bool IsChildWindow(HWND hWnd)
{
    return (::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD) != 0;
}

}  // namespace

LRESULT CALLBACK AfxCbtFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && g_pWndInit) {
        HWND hWnd = reinterpret_cast<HWND>(wParam);
        // The input method's own window may be made first; it is not ours.
        char className[16] = "";
        GetClassNameA(hWnd, className, sizeof(className));
        if (lstrcmpiA(className, "IME") != 0) {
            CWnd* pWnd = g_pWndInit;
            // Cleared before the window gets any message, so that children created in its OnCreate
            // are not given to the same object.
            g_pWndInit = nullptr;
            pWnd->Attach(hWnd);
            WNDPROC old = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
            if (old != AfxWndProc)
                pWnd->m_pfnSuper = old;
        }
    }
    return CallNextHookEx(g_hCreateHook, code, wParam, lParam);
}

// A creation nested in another reuses the installed hook; only the target object changes.
void AfxHookWindowCreate(CWnd* pWnd)
{
    if (!g_hCreateHook)
        g_hCreateHook = SetWindowsHookExA(WH_CBT, AfxCbtFilterHook, nullptr, GetCurrentThreadId());
    g_pWndInit = pWnd;
}

BOOL AfxUnhookWindowCreate()
{
    if (g_hCreateHook) {
        UnhookWindowsHookEx(g_hCreateHook);
        g_hCreateHook = nullptr;
    }
    // A null pointer means the hook handed the object over. After a nested creation the inner call
    // has already removed the hook, yet the outer call still finds null here and reports TRUE.
    const BOOL taken = g_pWndInit == nullptr;
    // An object left over from a failed creation must not be attached to some later window.
    g_pWndInit = nullptr;
    return taken;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd)
        return ::DefWindowProcA(hWnd, message, wParam, lParam);

    // Handlers can cause further messages before they return. If a WM_TIMER handler sets the
    // window's text and then calls Default(), the restored copy makes Default() pass on WM_TIMER,
    // not WM_SETTEXT.
    const MSG saved = g_CurrentMsg;
    g_CurrentMsg.hwnd = hWnd;
    g_CurrentMsg.message = message;
    g_CurrentMsg.wParam = wParam;
    g_CurrentMsg.lParam = lParam;
    const LRESULT result = pWnd->WindowProc(message, wParam, lParam);
    g_CurrentMsg = saved;

    if (message == WM_NCDESTROY) {
        // The window is gone: the object lets go of it and may end itself.
        if (pWnd->m_pfnSuper)
            SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pWnd->m_pfnSuper));
        pWnd->m_pfnSuper = nullptr;
        pWnd->m_bCreatedHere = false;
        pWnd->Detach();
        // Comes last because an override may delete the object; after this only the local result
        // is used.
        pWnd->PostNcDestroy();
    }
    return result;
}

HINSTANCE AfxGetResourceHandle()
{
    HINSTANCE instance = AfxGetInstanceHandle();
    return instance ? instance : GetModuleHandleA(nullptr);
}

// Climbs from a control to the first window without WS_CHILD: for a button on a child page of a
// dialog it returns the dialog, not the dialog's owner. A null parent gives null.
HWND AfxGetSafeOwner(CWnd* parent)
{
    HWND hWnd = parent ? parent->m_hWnd : nullptr;
    while (hWnd && IsChildWindow(hWnd))
        hWnd = ::GetParent(hWnd);
    return hWnd;
}

BOOL AfxPreTranslateMessage(MSG* pMsg)
{
    // A thread message has a null hwnd, so nobody is asked and the result is FALSE.
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        // Tested after the window has had its turn, so the top-level window is asked but its owner
        // is not.
        if (!IsChildWindow(hWnd))
            break;
    }
    return FALSE;
}

BOOL AfxPumpPendingMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return FALSE;
        }
        if (!AfxPreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return TRUE;
}

// The -1 is what RunModalLoop returns if the window is destroyed before any result is set.
CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr), m_nModalResult(-1), m_nFlags(0), m_bCreatedHere(false) {}

// The derived parts are already gone here, so messages sent during the destruction reach only
// CWnd's own maps and virtual methods.
CWnd::~CWnd()
{
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        // A window must never outlive the object its messages go to.
        if (m_bCreatedHere)
            ::DestroyWindow(m_hWnd);
        else
            UnsubclassWindow();
    }
    // WM_NCDESTROY normally has detached the object by now; this removes a map entry that is still
    // there.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        Detach();
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    CWnd* pWnd = FromHandlePermanent(hWnd);
    return pWnd ? pWnd : TempMap().FromHandle(hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    auto found = PermanentMap().find(hWnd);
    return found == PermanentMap().end() ? nullptr : found->second;
}

BOOL CWnd::Attach(HWND hWnd)
{
    if (!hWnd || m_hWnd)
        return FALSE;
    m_hWnd = hWnd;
    // Replaces the entry of any object attached to the handle before, which is why Detach checks
    // that the entry is its own.
    PermanentMap()[hWnd] = this;
    return TRUE;
}

// Removes only the tie to the object and leaves the window procedure alone; UnsubclassWindow puts
// the old procedure back first.
HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd) {
        auto found = PermanentMap().find(hWnd);
        if (found != PermanentMap().end() && found->second == this)
            PermanentMap().erase(found);
    }
    m_hWnd = nullptr;
    return hWnd;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (FromHandlePermanent(hWnd) || !Attach(hWnd))
        return FALSE;
    WNDPROC old =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    // Keeping AfxWndProc itself as the old procedure would make DefWindowProc call back into this
    // object without end.
    m_pfnSuper = old != AfxWndProc ? old : nullptr;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    HWND item = parent ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
    return item ? SubclassWindow(item) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    if (m_hWnd && m_pfnSuper)
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// Turns corners into a size: a rect of (10, 20, 110, 50) gives position 10, 20, width 100 and
// height 30. For a child window, Windows takes the menu argument as the control id.
BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param)
{
    if (m_hWnd)
        return FALSE;
    AfxHookWindowCreate(this);
    HWND hWnd = CreateWindowExA(exStyle, className ? className : DefaultWndClass(), windowName, style, x, y,
                                width, height, parent, idOrMenu, AfxGetResourceHandle(), param);
    const BOOL hooked = AfxUnhookWindowCreate();
    // When OnCreate refuses with -1, WM_NCDESTROY has already detached the object.
    if (!hWnd)
        return FALSE;
    // The hook did not take the window, so it is subclassed now; its creation messages have
    // already passed the object by.
    if (!hooked)
        SubclassWindow(hWnd);
    m_bCreatedHere = true;
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE;
}

const AFX_MSGMAP* CWnd::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const
{
    return GetThisMessageMap();
}

// Searches the most derived map first, so a derived entry hides a base one. With a command entry
// for ids 100 to 109, code 0 and id 105 match, while id 110 goes on to the later entries and base
// maps.
const AFX_MSGMAP_ENTRY* CWnd::FindMessageEntry(UINT message, UINT code, UINT id) const
{
    const bool keyed = message == WM_COMMAND || message == WM_NOTIFY;
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        // A null pfn marks the end of a table, so a real entry must have one.
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            if (e->nMessage != message)
                continue;
            if (!keyed || (e->nCode == code && id >= e->nID && id <= e->nLastID))
                return e;
        }
    }
    return nullptr;
}

// A handled message does not reach the old procedure unless its handler passes it on, as Default()
// does.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        *pResult = 0;
        return OnCommand(wParam, lParam);
    }
    // OnNotify reads the header through lParam, so a null one goes to the default handling
    // instead.
    if (message == WM_NOTIFY)
        return lParam ? OnNotify(wParam, lParam, pResult) : FALSE;
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message, 0, 0);
    return entry ? entry->pfn(this, message, wParam, lParam, pResult) : FALSE;
}

// An accelerator with wParam 0x00010064 and no control becomes code 0, id 100, and finds the same
// entry as the menu item. The lParam test matters because a combo box sends 1 as CBN_SELCHANGE,
// which must keep its code.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT code = HIWORD(wParam);
    // An accelerator (code 1 without a control) is a command like a menu's.
    if (!lParam && code == 1)
        code = 0;
    const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(WM_COMMAND, code, LOWORD(wParam));
    LRESULT ignored = 0;
    return entry ? entry->pfn(this, WM_COMMAND, wParam, lParam, &ignored) : FALSE;
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    const AFX_MSGMAP_ENTRY* entry =
        FindMessageEntry(WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom));
    return entry ? entry->pfn(this, WM_NOTIFY, wParam, lParam, pResult) : FALSE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // CallWindowProcA is required because the stored value may be a special handle, not a callable
    // address, when the old procedure is a Unicode one.
    if (m_pfnSuper)
        return CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Meaningful only while this object is handling a message, since it replays the one AfxWndProc
// recorded.
LRESULT CWnd::Default()
{
    return DefWindowProc(g_CurrentMsg.message, g_CurrentMsg.wParam, g_CurrentMsg.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG* /*pMsg*/)
{
    return FALSE;
}

void CWnd::PostNcDestroy() {}

// WF_CONTINUEMODAL must be set beforehand; otherwise the base ContinueModal stops the loop before
// its first message.
int CWnd::RunModalLoop()
{
    MSG msg;
    // The loop also ends when its window is destroyed under it.
    while (ContinueModal() && ::IsWindow(m_hWnd)) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            // The thread is asked to quit: the owner of the outer loop gets
            // the request again, and this window counts as cancelled.
            if (got == 0)
                PostQuitMessage(static_cast<int>(msg.wParam));
            EndModalLoop(IDCANCEL);
            // Leaves the loop even if an override of ContinueModal would go on.
            break;
        }
        if (!AfxPreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return m_nModalResult;
}

BOOL CWnd::ContinueModal()
{
    return (m_nFlags & WF_CONTINUEMODAL) != 0;
}

int CWnd::FinishModal(HWND owner, BOOL ownerDisabled)
{
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    m_nFlags &= ~WF_CONTINUEMODAL;
    // Must precede the activation and the destruction: with the owner still disabled, Windows
    // could activate some other window instead.
    if (ownerDisabled)
        ::EnableWindow(owner, TRUE);
    if (owner && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(owner);
    DestroyWindow();
    return m_nModalResult;
}

void CWnd::EndModalLoop(int result)
{
    // The first result stands; what arrives while the loop winds down is late.
    if (!(m_nFlags & WF_CONTINUEMODAL))
        return;
    m_nModalResult = result;
    // Clearing the flag cannot wake a loop waiting in GetMessageA; the posted WM_NULL does, and
    // the loop then tests the flag again.
    m_nFlags &= ~WF_CONTINUEMODAL;
    ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
}

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::GetDlgItem(int id) const
{
    return FromHandle(::GetDlgItem(m_hWnd, id));
}

void CWnd::GetWindowText(CString& text) const
{
    // The length leaves out the terminating null, so a text of 4 characters needs a count of 5 in
    // the next call.
    const int length = ::GetWindowTextLengthA(m_hWnd);
    ::GetWindowTextA(m_hWnd, text.GetBuffer(length), length + 1);
    text.ReleaseBuffer();
}

// A RECT is passed as two points. With a count of exactly 2, Windows also keeps left and right in
// order for mirrored windows.
void CWnd::ScreenToClient(LPRECT rect) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::ClientToScreen(LPRECT rect) const
{
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}

// A null insertAfter is HWND_TOP, so callers need SWP_NOZORDER to keep the window's place in the
// stacking order.
BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    const bool child = IsChildWindow(m_hWnd);
    HWND center = alternateOwner ? alternateOwner->m_hWnd
                                 : (child ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
    CRect area;
    CRect bounds;
    if (child) {
        ::GetClientRect(center, &bounds);
        area = bounds;
        if (alternateOwner) {
            ::GetWindowRect(center, &area);
            ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<LPPOINT>(&area), 2);
        }
    } else {
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &bounds, 0);
        // A hidden or minimised owner has no useful position, so the work area is used.
        if (center && ::IsWindowVisible(center) && !::IsIconic(center))
            ::GetWindowRect(center, &area);
        else
            area = bounds;
    }
    CRect self;
    GetWindowRect(&self);
    // With an area from 200 to 1000 and a width of 300, x is 600 - 150 = 450.
    int x = (area.left + area.right) / 2 - self.Width() / 2;
    int y = (area.top + area.bottom) / 2 - self.Height() / 2;
    // Keep the whole window on the work area when it fits.
    if (x + self.Width() > bounds.right)
        x = bounds.right - self.Width();
    // The left and top tests come after the right and bottom ones, so an oversized window keeps
    // its top left corner in view: width 1200 in 0 to 1000 gives -200, then 0.
    if (x < bounds.left)
        x = bounds.left;
    if (y + self.Height() > bounds.bottom)
        y = bounds.bottom - self.Height();
    if (y < bounds.top)
        y = bounds.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns the window that had the focus before, not this one.
CWnd* CWnd::SetFocus()
{
    return FromHandle(::SetFocus(m_hWnd));
}

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type)
{
    // MessageBoxA would title a null caption "Error", so the application's name is used when there
    // is one.
    if (!caption) {
        CWinApp* app = AfxGetApp();
        caption = app ? app->GetAppName() : "";
    }
    return ::MessageBoxA(m_hWnd, text, caption, type);
}

// Like the handlers below, ignores its arguments: Default() uses the recorded message, so values
// changed by an override before calling the base have no effect.
int CWnd::OnCreate(LPCREATESTRUCTA /*cs*/)
{
    return static_cast<int>(Default());
}

void CWnd::OnDestroy()
{
    Default();
}

void CWnd::OnPaint()
{
    // DefWindowProc validates the update region; if nothing did, WM_PAINT would keep coming.
    Default();
}

void CWnd::OnTimer(UINT_PTR /*id*/)
{
    Default();
}

void CWnd::OnHScroll(UINT /*code*/, UINT /*pos*/, CWnd* /*scrollBar*/)
{
    Default();
}

void CWnd::OnVScroll(UINT /*code*/, UINT /*pos*/, CWnd* /*scrollBar*/)
{
    Default();
}

void CWnd::OnMouseMove(UINT /*flags*/, CPoint /*point*/)
{
    Default();
}

void CWnd::OnLButtonDown(UINT /*flags*/, CPoint /*point*/)
{
    Default();
}

void CWnd::OnLButtonUp(UINT /*flags*/, CPoint /*point*/)
{
    Default();
}

void CWnd::OnLButtonDblClk(UINT /*flags*/, CPoint /*point*/)
{
    Default();
}

void CWnd::OnRButtonDown(UINT /*flags*/, CPoint /*point*/)
{
    Default();
}

void CWnd::OnRButtonDblClk(UINT /*flags*/, CPoint /*point*/)
{
    Default();
}

BOOL CWnd::OnSetCursor(CWnd* /*wnd*/, UINT /*hitTest*/, UINT /*message*/)
{
    // TRUE tells Windows that the cursor is settled and ends further processing.
    return static_cast<BOOL>(Default());
}

BOOL CWnd::OnHelpInfo(HELPINFO* /*info*/)
{
    return static_cast<BOOL>(Default());
}

void CWnd::OnShowWindow(BOOL /*show*/, UINT /*status*/)
{
    Default();
}

void CWnd::OnActivate(UINT /*state*/, CWnd* /*other*/, BOOL /*minimized*/)
{
    // DefWindowProc gives an activated window the focus unless it is minimised; an override that
    // skips this call loses that.
    Default();
}

// SetCursor returns the previous cursor, so nested objects restore theirs in reverse order.
// Messages handled meanwhile may change the cursor through WM_SETCURSOR.
CWaitCursor::CWaitCursor() : m_hOldCursor(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}

CWaitCursor::~CWaitCursor()
{
    SetCursor(m_hOldCursor);
}
