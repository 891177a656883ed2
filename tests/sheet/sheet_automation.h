// Driving the property sheet as a person does: steps run from whatever
// message loop the thread is in, mouse messages at a control's place going
// to the window that the mouse would reach there, and the sheet and its
// pages found on the screen.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Steps run one after the other from a thread timer; a step that returns
// false runs again on the next tick, so a step can wait for something.
class CSheetSteps {
public:
    CSheetSteps();
    ~CSheetSteps();
    CSheetSteps(const CSheetSteps&) = delete;
    CSheetSteps& operator=(const CSheetSteps&) = delete;

    void Add(std::function<bool()> step);
    // A step that always finishes at once.
    void Do(std::function<void()> action);
    // A pause of at least ms, the sheet's own timers running meanwhile.
    void Wait(DWORD ms);
    void Start(UINT interval = 20);
    bool Done() const { return m_nNext >= m_Steps.size(); }
    // A step that waited longer than 15 s: the steps were given up and the
    // sheet was cancelled, so the test goes on.
    bool TimedOut() const { return m_bTimedOut; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD);
    std::vector<std::function<bool()>> m_Steps;
    size_t m_nNext;
    UINT_PTR m_nTimer;
    DWORD m_dwStepStart;
    bool m_bTimedOut;
};

const int kSheetTabControl = 0x3020;
const int kSheetApplyButton = 0x3021;

// The visible property sheet of this thread; null when none is open.
HWND FindPropertySheet();
HWND CurrentPage(HWND sheet);
int CurrentPageIndex(HWND sheet);
std::string TabTitle(HWND sheet, int index);

// The centre of dialog's control id, in screen coordinates.
POINT ControlCentre(HWND dialog, int id);
// The window that the mouse reaches at the centre of control id (the
// control itself unless it lets the mouse through).
HWND WindowAtControl(HWND dialog, int id);
// Posts a mouse message (WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN) at
// the centre of control id to the window the mouse reaches there.
void PostMouseAtControl(HWND dialog, int id, UINT message);

// The control's rectangle in dialog's client coordinates.
RECT ControlRect(HWND dialog, int id);
