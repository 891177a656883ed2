/*
 * Answers dialogs and pop-up menus of the current thread without a person. A CBT hook reports each
 * window activation to Handle, which offers a new dialog to the registered handlers first and then
 * to the caption rules, records it and posts the answer. Menus take another path: AnswerMenu
 * queues a position and a thread timer types the keys once a menu is open. Both callbacks find
 * their script through one thread-local pointer, so a script serves the thread that constructed it
 * and should be destroyed there.
 */
#include "ui_automation.h"

#include <cstdio>

namespace {

// Neither the hook nor the timer callback receives an object pointer, so this is how they reach
// the script.
thread_local CDialogScript* t_pScript = nullptr;

// A message box's message text is the static with this id.
const int kMessageBoxTextId = 0xffff;
const int kMessageBoxIconId = 0x14;

std::string WindowText(HWND hwnd)
{
    char text[4096] = "";
    // A null window gives an empty string, and text beyond 4095 characters is cut.
    if (hwnd)
        GetWindowTextA(hwnd, text, sizeof(text));
    return text;
}

}  // namespace

CDialogScript::CDialogScript() : m_hHook(nullptr), m_nNextHandler(1), m_nMenusSeen(0), m_nMenuTimer(0), m_bEcho(false)
{
    t_pScript = this;
    m_hHook = SetWindowsHookExA(WH_CBT, HookProc, nullptr, GetCurrentThreadId());
}

CDialogScript::~CDialogScript()
{
    if (m_nMenuTimer)
        KillTimer(nullptr, m_nMenuTimer);
    if (m_hHook)
        UnhookWindowsHookEx(m_hHook);
    // The pointer is cleared only while it is still this script's own.
    if (t_pScript == this)
        t_pScript = nullptr;
}

void CDialogScript::Expect(const char* caption, int answer)
{
    m_Rules.push_back({caption ? caption : "", caption == nullptr, false, answer});
}

void CDialogScript::Always(const char* caption, int answer)
{
    m_Rules.push_back({caption ? caption : "", caption == nullptr, true, answer});
}

int CDialogScript::OnDialog(std::function<bool(HWND)> handler)
{
    m_Handlers.push_back({m_nNextHandler, std::move(handler)});
    // Ids count up from 1 and are not reused, so a stale id cannot remove a later handler.
    return m_nNextHandler++;
}

void CDialogScript::RemoveHandler(int id)
{
    for (size_t i = 0; i < m_Handlers.size(); ++i) {
        if (m_Handlers[i].id == id) {
            m_Handlers.erase(m_Handlers.begin() + static_cast<long>(i));
            return;
        }
    }
}

int CDialogScript::UnexpectedCount() const
{
    int n = 0;
    for (const SeenDialog& d : m_Seen)
        n += d.expected ? 0 : 1;
    return n;
}

std::string CDialogScript::Describe() const
{
    std::string out;
    for (const SeenDialog& d : m_Seen) {
        out += d.expected ? "  box \"" : "  UNEXPECTED box \"";
        out += d.caption + "\": \"" + d.text + "\"\n";
    }
    return out;
}

void CDialogScript::AnswerMenu(int position)
{
    m_MenuAnswers.push_back(position);
    // One timer serves all queued answers. It belongs to no window, so the system picks its id,
    // which KillTimer needs later.
    if (!m_nMenuTimer)
        m_nMenuTimer = SetTimer(nullptr, 0, 20, MenuTick);
}

// Runs inside the menu's own tracking loop, which dispatches the thread's
// timers: an open pop-up menu of this thread gets the keys of its answer.
void CALLBACK CDialogScript::MenuTick(HWND, UINT, UINT_PTR, DWORD)
{
    CDialogScript* self = t_pScript;
    if (!self)
        return;
    HWND menu = nullptr;
    // Each search resumes after the last menu found, passing over hidden menus and those of other
    // threads; null ends it.
    while ((menu = FindWindowExA(nullptr, menu, "#32768", nullptr)) != nullptr) {
        if (IsWindowVisible(menu) && GetWindowThreadProcessId(menu, nullptr) == GetCurrentThreadId())
            break;
    }
    if (!menu || self->m_MenuAnswers.empty())
        return;
    ++self->m_nMenusSeen;
    const int position = self->m_MenuAnswers.front();
    self->m_MenuAnswers.erase(self->m_MenuAnswers.begin());
    // A menu opens with nothing highlighted, so position 0 needs one Down and position 2 needs
    // three before the Enter.
    for (int i = 0; i <= position; ++i)
        PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 0);
    if (self->m_MenuAnswers.empty()) {
        KillTimer(nullptr, self->m_nMenuTimer);
        // Zero lets the next AnswerMenu start a fresh timer.
        self->m_nMenuTimer = 0;
    }
}

LRESULT CALLBACK CDialogScript::HookProc(int code, WPARAM wParam, LPARAM lParam)
{
    CDialogScript* self = t_pScript;
    if (self && code == HCBT_ACTIVATE)
        self->Handle(reinterpret_cast<HWND>(wParam));
    return CallNextHookEx(self ? self->m_hHook : nullptr, code, wParam, lParam);
}

void CDialogScript::Handle(HWND hwnd)
{
    char className[64] = "";
    GetClassNameA(hwnd, className, sizeof(className));
    if (lstrcmpA(className, "#32770") != 0)
        return;
    // Windows of other test programs on the same desktop can be announced
    // here too; they are not this script's to answer.
    if (GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId())
        return;
    for (HWND done : m_Handled) {
        if (done == hwnd)
            return;  // activated again: answered already
    }
    m_Handled.push_back(hwnd);

    // A handler may add or remove handlers: each is called from a copy.
    const std::vector<Handler> handlers = m_Handlers;
    // The first handler that takes the dialog ends the matter: no rule is used up, and nothing is
    // recorded unless the handler calls Record.
    for (const Handler& handler : handlers) {
        if (handler.take(hwnd))
            return;
    }

    SeenDialog seen;
    seen.caption = WindowText(hwnd);
    HWND textItem = GetDlgItem(hwnd, kMessageBoxTextId);
    seen.isMessageBox = textItem != nullptr;
    seen.text = WindowText(textItem);
    seen.className = className;
    seen.hasCancel = GetDlgItem(hwnd, IDCANCEL) != nullptr;
    seen.hasIcon = GetDlgItem(hwnd, kMessageBoxIconId) != nullptr &&
                   IsWindowVisible(GetDlgItem(hwnd, kMessageBoxIconId));
    seen.expected = false;
    seen.answer = IDCANCEL;

    // Rules are tried in the order they were added and the first match wins, so an Always for any
    // caption hides every rule added after it. An Expect rule is erased once used; its answer is
    // copied beforehand because erasing invalidates r.
    for (size_t i = 0; i < m_Rules.size(); ++i) {
        const Rule& r = m_Rules[i];
        if (r.anyCaption || r.caption == seen.caption) {
            seen.expected = true;
            seen.answer = r.answer;
            if (!r.always)
                m_Rules.erase(m_Rules.begin() + static_cast<long>(i));
            break;
        }
    }
    // An unexpected box is closed the safest way it offers.
    if (!seen.expected && !seen.hasCancel)
        seen.answer = IDOK;
    if (m_bEcho)
        printf("[message box] %s: %s\n", seen.caption.c_str(), seen.text.c_str());
    m_Seen.push_back(seen);
    // Activation comes while the box is still being set up, so the answer is posted and waits for
    // the box's own message loop.
    PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(seen.answer, BN_CLICKED), 0);
}

void PostDrag(HWND hwnd, POINT from, POINT to, int steps)
{
    if (steps < 1)
        steps = 1;
    PostMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing keeps the rounding small: 0 to 10 in 4 steps gives 2, 5, 7,
        // 10, and the last move lands exactly on `to`.
        const int x = from.x + (to.x - from.x) * i / steps;
        const int y = from.y + (to.y - from.y) * i / steps;
        PostMessageA(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
    }
    PostMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

void PostClickAt(HWND hwnd, UINT downMessage, POINT at)
{
    const bool right = downMessage == WM_RBUTTONDOWN;
    PostMessageA(hwnd, downMessage, right ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(at.x, at.y));
    // The key state is 0 because the button is no longer held when it comes up.
    PostMessageA(hwnd, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}
