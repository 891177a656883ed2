/*
 * Runs queued steps from a thread timer and finds, reads and clicks the parts of a property sheet.
 * Steps are added first, then Start sets the timer, and each tick runs the current step inside
 * whatever message loop is pumping, even a modal one. A step that returns true hands over to the
 * next; one that keeps returning false past the limit ends the run and cancels the sheet. The
 * timer belongs to the calling thread, and the sheet is searched among that thread's windows.
 */
#include "sheet_automation.h"

#include <commctrl.h>

#include <map>

namespace {

// A thread timer's callback gets only the timer id, so this map leads from the id back to the
// object.
std::map<UINT_PTR, CSheetSteps*>& Runners()
{
    static std::map<UINT_PTR, CSheetSteps*> runners;
    return runners;
}

BOOL CALLBACK FindSheetProc(HWND hwnd, LPARAM param)
{
    if (IsWindowVisible(hwnd) && GetDlgItem(hwnd, kSheetTabControl)) {
        *reinterpret_cast<HWND*>(param) = hwnd;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

const DWORD kStepTimeoutMs = 15000;

CSheetSteps::CSheetSteps() : m_nNext(0), m_nTimer(0), m_dwStepStart(0), m_bTimedOut(false) {}

// Without this a later tick would find a destroyed object in the map.
CSheetSteps::~CSheetSteps()
{
    if (m_nTimer) {
        KillTimer(nullptr, m_nTimer);
        Runners().erase(m_nTimer);
    }
}

void CSheetSteps::Add(std::function<bool()> step)
{
    m_Steps.push_back(std::move(step));
}

void CSheetSteps::Do(std::function<void()> action)
{
    Add([action] {
        action();
        return true;
    });
}

void CSheetSteps::Wait(DWORD ms)
{
    // Both variables are copied into the mutable lambda and live on in the stored step, so the
    // pause counts from its first run, not from the call to Wait. The unsigned subtraction stays
    // right when GetTickCount wraps.
    DWORD start = 0;
    bool started = false;
    Add([=]() mutable {
        if (!started) {
            started = true;
            start = GetTickCount();
        }
        return GetTickCount() - start >= ms;
    });
}

void CSheetSteps::Start(UINT interval)
{
    m_dwStepStart = GetTickCount();
    // With no window SetTimer ignores the id passed in and returns a new one.
    m_nTimer = SetTimer(nullptr, 0, interval, Tick);
    Runners()[m_nTimer] = this;
}

void CALLBACK CSheetSteps::Tick(HWND, UINT, UINT_PTR id, DWORD)
{
    auto it = Runners().find(id);
    if (it == Runners().end())
        return;
    CSheetSteps* self = it->second;
    if (self->Done()) {
        KillTimer(nullptr, id);
        Runners().erase(id);
        self->m_nTimer = 0;
        return;
    }
    // A step may open a modal loop of its own, in which this timer ticks
    // on: the step is taken before it runs.
    const size_t index = self->m_nNext;
    // Ticks that arrive while a step is inside a modal loop return here, so no step runs twice or
    // overlaps another. The flag is shared by all CSheetSteps objects.
    static bool running = false;
    if (running)
        return;
    running = true;
    const bool done = self->m_Steps[index]();
    running = false;
    if (done) {
        ++self->m_nNext;
        // The limit applies to each step anew, not to the whole run.
        self->m_dwStepStart = GetTickCount();
    } else if (GetTickCount() - self->m_dwStepStart > kStepTimeoutMs) {
        self->m_bTimedOut = true;
        // Makes Done() true, so the next tick removes the timer.
        self->m_nNext = self->m_Steps.size();
        if (HWND sheet = FindPropertySheet())
            PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
    }
}

HWND FindPropertySheet()
{
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindSheetProc, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND CurrentPage(HWND sheet)
{
    return sheet ? reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)) : nullptr;
}

int CurrentPageIndex(HWND sheet)
{
    HWND tab = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
    return tab ? static_cast<int>(SendMessageA(tab, TCM_GETCURSEL, 0, 0)) : -1;
}

std::string TabTitle(HWND sheet, int index)
{
    HWND tab = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
    char text[128] = "";
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    SendMessageA(tab, TCM_GETITEMA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return text;
}

POINT ControlCentre(HWND dialog, int id)
{
    RECT r = {};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    POINT p = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return p;
}

HWND WindowAtControl(HWND dialog, int id)
{
    return WindowFromPoint(ControlCentre(dialog, id));
}

void PostMouseAtControl(HWND dialog, int id, UINT message)
{
    POINT p = ControlCentre(dialog, id);
    HWND target = WindowFromPoint(p);
    // The target may be the page behind a control that lets the mouse through, so the point is
    // converted for the window actually hit.
    ScreenToClient(target, &p);
    const WPARAM keys = message == WM_LBUTTONDOWN ? MK_LBUTTON : message == WM_RBUTTONDOWN ? MK_RBUTTON : 0;
    PostMessageA(target, message, keys, MAKELPARAM(p.x, p.y));
}

RECT ControlRect(HWND dialog, int id)
{
    RECT r = {};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    // The two points are the rectangle's corners, mapped from the screen, which the null window
    // stands for.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}
