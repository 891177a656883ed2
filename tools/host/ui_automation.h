// Answers the message boxes and dialogs a test's thread opens, from a
// script, and records each one. A box the script does not expect is still
// closed (so nothing hangs) and marked unexpected.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct SeenDialog {
    std::string caption;
    std::string text;  // a message box's message; empty for other dialogs
    std::string className;
    bool isMessageBox;
    bool hasCancel;  // the dialog has an IDCANCEL button
    bool hasIcon;
    int answer;
    bool expected;
};

class CDialogScript {
public:
    // Installs the thread's hook; one script per thread at a time.
    CDialogScript();
    ~CDialogScript();

    CDialogScript(const CDialogScript&) = delete;
    CDialogScript& operator=(const CDialogScript&) = delete;

    // The next box whose caption equals `caption` (nullptr: any caption) is
    // answered with the command id `answer` (IDOK, IDCANCEL, ...).
    void Expect(const char* caption, int answer);
    // Every box with this caption, however many, gets `answer`.
    void Always(const char* caption, int answer);
    // A dialog is handed to `handler` (on its activation) instead of being
    // answered; the handler returns true when it took the dialog. The
    // number returned takes the handler away again.
    int OnDialog(std::function<bool(HWND)> handler);
    void RemoveHandler(int id);
    // A box a handler answered, so that it counts among those seen.
    void Record(const SeenDialog& seen) { m_Seen.push_back(seen); }

    const std::vector<SeenDialog>& Seen() const { return m_Seen; }
    int UnexpectedCount() const;
    std::string Describe() const;

    // The next pop-up menu the thread opens chooses its item at position
    // (0 the first), as the keyboard would: one Down per item, then Enter.
    // MenusSeen counts the menus answered.
    void AnswerMenu(int position);
    int MenusSeen() const { return m_nMenusSeen; }

    // Prints each box (caption and text) to stdout as it is answered.
    void SetEcho(bool echo) { m_bEcho = echo; }

private:
    struct Rule {
        std::string caption;
        bool anyCaption;
        bool always;
        int answer;
    };
    static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);
    static void CALLBACK MenuTick(HWND, UINT, UINT_PTR, DWORD);
    void Handle(HWND hwnd);

    HHOOK m_hHook;
    std::vector<Rule> m_Rules;
    std::vector<SeenDialog> m_Seen;
    struct Handler {
        int id;
        std::function<bool(HWND)> take;
    };
    std::vector<Handler> m_Handlers;
    int m_nNextHandler;
    std::vector<HWND> m_Handled;
    std::vector<int> m_MenuAnswers;
    int m_nMenusSeen;
    UINT_PTR m_nMenuTimer;
    bool m_bEcho;
};

// A drag with the left button in hwnd's client area, from `from` to `to`
// in `steps` moves, posted as the messages a user's hand makes (the button
// down, moves with it held, the button up), for the window's loop or a
// tracking loop of its own to take in order.
void PostDrag(HWND hwnd, POINT from, POINT to, int steps = 4);
// A click of a mouse button (WM_LBUTTONDOWN or WM_RBUTTONDOWN) at a client
// point, down and up.
void PostClickAt(HWND hwnd, UINT downMessage, POINT at);
