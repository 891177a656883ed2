// Drives the dialogs and message boxes a test's thread opens, on top of a
// CDialogScript's hook: message boxes are recorded (caption, text bytes,
// icon, buttons), answered from a list and counted by the script too; a dialog known by one of its
// controls is handed to an action when it is shown. Actions post what they
// do, so the dialog's own loop carries it out.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/host/ui_automation.h"

struct BoxRecord {
    std::string caption;
    std::string text;  // the message, as the box's ANSI text
    std::string icon;  // "information", "stop", "exclamation", "question" or "" for none
    bool hasCancel;
    HWND owner;
    int answer;
    bool expected;
};

class CDialogDriver {
public:
    explicit CDialogDriver(CDialogScript& script);
    ~CDialogDriver();
    CDialogDriver(const CDialogDriver&) = delete;
    CDialogDriver& operator=(const CDialogDriver&) = delete;

    // The answers (IDOK, IDCANCEL, ...) of the next message boxes, in
    // order. A box beyond them is closed (Cancel when it has one) and
    // counted as unexpected.
    void AnswerBoxes(const std::vector<int>& answers);
    // Runs act once for the next dialog that has the control itemId, when
    // it is activated (its texts are set by then).
    void OnDialogWith(int itemId, std::function<void(HWND)> act);
    // Every dialog that has the control itemId is left to the test;
    // Activations counts those that were activated.
    void LeaveAlone(int itemId);
    int Activations(int itemId) const;

    const std::vector<BoxRecord>& Boxes() const { return m_Boxes; }
    int UnexpectedCount() const;
    std::string Describe() const;

private:
    bool Handle(HWND hwnd);

    CDialogScript& m_Script;
    int m_nHandler;
    struct Action {
        int itemId;
        std::function<void(HWND)> act;
    };
    std::vector<int> m_Answers;
    size_t m_nNextAnswer;
    std::vector<Action> m_Actions;
    std::vector<std::pair<int, int>> m_LeftAlone;  // control id, activations
    std::vector<BoxRecord> m_Boxes;
};

// Steps run one per tick of a thread timer, from whatever message loop the
// thread is in (a modal dialog's, a property sheet's), until none is left.
class CTimerSteps {
public:
    CTimerSteps();
    ~CTimerSteps();
    CTimerSteps(const CTimerSteps&) = delete;
    CTimerSteps& operator=(const CTimerSteps&) = delete;

    void Add(std::function<void()> step);
    // Starts the ticks; the timer stops after the last step.
    void Start(UINT interval = 20);
    bool Done() const { return m_nNext >= m_Steps.size(); }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD);
    std::vector<std::function<void()>> m_Steps;
    size_t m_nNext;
    UINT_PTR m_nTimer;
};

// A control's window text (ANSI).
std::string ItemText(HWND dialog, int id);
// The button's click as its dialog receives it.
void PostClick(HWND dialog, int id);
// A key typed into the window that has the keyboard focus in dialog (the
// dialog itself when none of its controls has it).
void PostKey(HWND dialog, UINT virtualKey);
