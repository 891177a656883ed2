/*
 * Watches the windows a script reports and decides what becomes of each. Handle tries controls to
 * leave alone first, then pending actions, then the message box test, and the first match ends the
 * search. A box takes the next answer of the list, is stored here and in the script, and gets its
 * click by post. Timer steps work apart from this: Tick finds its object through a per-thread
 * pointer and runs one step per call.
 */
#include "dialog_driver.h"

namespace {

const int kMessageBoxTextId = 0xffff;

// The icon item: 0x14 on Windows, 0x440 on Wine. Neither is visible yet
// when the box is activated, so the icon is told by its handle.
HWND IconItem(HWND box)
{
    HWND icon = GetDlgItem(box, 0x14);
    return icon ? icon : GetDlgItem(box, 0x440);
}

std::string WindowText(HWND hwnd)
{
    // A null window gives an empty string; text beyond 4095 bytes is cut.
    char text[4096] = "";
    if (hwnd)
        GetWindowTextA(hwnd, text, sizeof(text));
    return text;
}

std::string IconKind(HWND box)
{
    const HICON shown = reinterpret_cast<HICON>(SendMessageA(IconItem(box), STM_GETICON, 0, 0));
    if (!shown)
        return "";
    struct Kind {
        LPCSTR id;
        const char* name;
    };
    const Kind kinds[] = {
        {IDI_ASTERISK, "information"},
        {IDI_HAND, "stop"},
        {IDI_EXCLAMATION, "exclamation"},
        {IDI_QUESTION, "question"},
    };
    // With a null module LoadIconA returns the shared system icon, so equal handles mean the same
    // icon.
    for (const Kind& k : kinds) {
        if (shown == LoadIconA(nullptr, k.id))
            return k.name;
    }
    return "other";
}

}  // namespace

CDialogDriver::CDialogDriver(CDialogScript& script) : m_Script(script), m_nHandler(0), m_nNextAnswer(0)
{
    // The handler holds this, so the script must outlive the driver, whose destructor takes the
    // handler out again.
    m_nHandler = script.OnDialog([this](HWND hwnd) { return Handle(hwnd); });
}

CDialogDriver::~CDialogDriver()
{
    m_Script.RemoveHandler(m_nHandler);
}

void CDialogDriver::AnswerBoxes(const std::vector<int>& answers)
{
    // Replaces the whole list: answers left over from an earlier call are dropped, while the
    // recorded boxes stay.
    m_Answers = answers;
    m_nNextAnswer = 0;
}

void CDialogDriver::OnDialogWith(int itemId, std::function<void(HWND)> act)
{
    m_Actions.push_back({itemId, std::move(act)});
}

void CDialogDriver::LeaveAlone(int itemId)
{
    m_LeftAlone.push_back({itemId, 0});
}

int CDialogDriver::Activations(int itemId) const
{
    for (const auto& entry : m_LeftAlone) {
        if (entry.first == itemId)
            return entry.second;
    }
    return 0;
}

int CDialogDriver::UnexpectedCount() const
{
    int n = 0;
    for (const BoxRecord& b : m_Boxes)
        n += b.expected ? 0 : 1;
    return n;
}

std::string CDialogDriver::Describe() const
{
    std::string out;
    for (const BoxRecord& b : m_Boxes) {
        out += b.expected ? "  box \"" : "  UNEXPECTED box \"";
        out += b.caption + "\" [" + b.icon + "]: \"" + b.text + "\" -> " + std::to_string(b.answer) + "\n";
    }
    return out;
}

bool CDialogDriver::Handle(HWND hwnd)
{
    // Another program's window: left alone.
    if (GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId())
        return true;
    // Checked before the actions, so a dialog with both kinds of control is only counted and its
    // action stays pending.
    for (auto& entry : m_LeftAlone) {
        if (GetDlgItem(hwnd, entry.first)) {
            ++entry.second;
            return true;
        }
    }
    for (size_t i = 0; i < m_Actions.size(); ++i) {
        if (GetDlgItem(hwnd, m_Actions[i].itemId)) {
            // Moved out and erased before it runs: the action may open another dialog or register
            // a new one, and either can change m_Actions while it is still running.
            Action action = std::move(m_Actions[i]);
            m_Actions.erase(m_Actions.begin() + static_cast<long>(i));
            action.act(hwnd);
            return true;
        }
    }
    // A message box has its text and its icon item; a dialog's unnamed
    // statics share the text's id.
    if (GetDlgItem(hwnd, kMessageBoxTextId) && IconItem(hwnd)) {
        BoxRecord box;
        box.caption = WindowText(hwnd);
        box.text = WindowText(GetDlgItem(hwnd, kMessageBoxTextId));
        box.icon = IconKind(hwnd);
        box.hasCancel = GetDlgItem(hwnd, IDCANCEL) != nullptr;
        box.owner = GetWindow(hwnd, GW_OWNER);
        box.expected = m_nNextAnswer < m_Answers.size();
        // With the one answer IDYES, the first box gets it and the index becomes 1; for a second
        // box 1 < 1 is false, so it is unexpected and gets IDCANCEL or IDOK.
        box.answer = box.expected ? m_Answers[m_nNextAnswer++] : (box.hasCancel ? IDCANCEL : IDOK);
        m_Boxes.push_back(box);
        SeenDialog seen = {};
        seen.caption = box.caption;
        seen.text = box.text;
        seen.className = "#32770";
        seen.isMessageBox = true;
        seen.hasCancel = box.hasCancel;
        seen.hasIcon = !box.icon.empty();
        seen.answer = box.answer;
        seen.expected = box.expected;
        m_Script.Record(seen);
        // Posted, not sent, so the box handles the click from its own loop after this handler has
        // returned.
        PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(box.answer, BN_CLICKED), 0);
        return true;
    }
    return false;
}

namespace {

// Timer callbacks carry no object pointer. Each thread has its own, since a timer without a window
// ticks on the thread that set it.
thread_local CTimerSteps* t_pSteps = nullptr;

}  // namespace

CTimerSteps::CTimerSteps() : m_nNext(0), m_nTimer(0)
{
    t_pSteps = this;
}

CTimerSteps::~CTimerSteps()
{
    if (m_nTimer)
        KillTimer(nullptr, m_nTimer);
    // An object built later on this thread may have taken the pointer over; it is then left to
    // that one.
    if (t_pSteps == this)
        t_pSteps = nullptr;
}

void CTimerSteps::Add(std::function<void()> step)
{
    m_Steps.push_back(std::move(step));
}

void CTimerSteps::Start(UINT interval)
{
    // Without a window the id passed in is ignored; the returned one is what KillTimer needs.
    m_nTimer = SetTimer(nullptr, 0, interval, Tick);
}

void CALLBACK CTimerSteps::Tick(HWND, UINT, UINT_PTR, DWORD)
{
    CTimerSteps* self = t_pSteps;
    if (!self)
        return;
    // The check precedes the step, so with two steps the third tick stops the timer.
    if (self->Done()) {
        KillTimer(nullptr, self->m_nTimer);
        self->m_nTimer = 0;
        return;
    }
    // A step that opens a modal loop has the next ones run inside it.
    std::function<void()> step = self->m_Steps[self->m_nNext++];
    // Runs from a copy, so a step that calls Add may make m_Steps reallocate without destroying
    // the function being run.
    step();
}

std::string ItemText(HWND dialog, int id)
{
    return WindowText(GetDlgItem(dialog, id));
}

void PostClick(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void PostKey(HWND dialog, UINT virtualKey)
{
    HWND focus = GetFocus();
    HWND target = focus && (focus == dialog || IsChild(dialog, focus)) ? focus : dialog;
    const UINT scan = MapVirtualKeyA(virtualKey, 0);
    // The low word is the repeat count and the scan code starts at bit 16; key-up also sets bits
    // 30 and 31. Enter, scan code 0x1C, gives 0x001C0001 and then 0xC01C0001.
    PostMessageA(target, WM_KEYDOWN, virtualKey, 1 | (scan << 16));
    PostMessageA(target, WM_KEYUP, virtualKey, 1 | (scan << 16) | 0xC0000000u);
}
