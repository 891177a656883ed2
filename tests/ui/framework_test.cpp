// The window framework: the object map and creation hook, message maps,
// subclassing, the modal loop and its WM_QUIT, modal and modeless dialogs,
// property sheets and their results, menus, strings and files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/afxwin.h"
#include "tests/sheet/sheet_automation.h"
#include "tests/support/dialog_driver.h"

namespace {

// Numbers from WM_APP upwards are left to applications, so no system message or standard control
// uses these two.
const UINT kPing = WM_APP + 1;
const UINT kPong = WM_APP + 2;

// Events in the order they happened. Most tests compare the whole list, so a missing, extra or
// misplaced event fails them.
typedef std::vector<std::string> Log;

// A window that writes down what reaches it through its message map. The log belongs to the test
// and is only pointed to, so it can still be read when the window and its object are gone.
class CProbeWnd : public CWnd {
public:
    explicit CProbeWnd(Log* log) : m_hCreated(nullptr), m_pLog(log) {}
    HWND m_hCreated;

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA cs)
    {
        // The object already holds its window when the window is created.
        m_hCreated = m_hWnd;
        m_pLog->push_back(std::string("create ") + cs->lpszName);
        return CWnd::OnCreate(cs);
    }
    afx_msg LRESULT OnPing(WPARAM wParam, LPARAM lParam)
    {
        m_pLog->push_back("base ping");
        // Both parameters go into the result, so 2 and 3 coming back as 5 shows that each arrived
        // and that the result was returned.
        return static_cast<LRESULT>(wParam + lParam);
    }
    afx_msg LRESULT OnPong(WPARAM, LPARAM)
    {
        m_pLog->push_back("base pong");
        return 1;
    }
    // Logs the new text and lets Default() carry on with the message being handled. Without that
    // call the window would not keep the text; for a subclassed control it is the control's own
    // procedure that stores it.
    afx_msg LRESULT OnSetText(WPARAM, LPARAM lParam)
    {
        m_pLog->push_back(std::string("settext ") + reinterpret_cast<const char*>(lParam));
        return Default();
    }
    afx_msg void OnRange(UINT id) { m_pLog->push_back("range " + std::to_string(id)); }
    // Only logs and does not delete the object: the tests hold these windows as local variables.
    void PostNcDestroy() override { m_pLog->push_back("post nc destroy"); }

    Log* m_pLog;
    DECLARE_MESSAGE_MAP()
};

// The range includes both its ends. 503 therefore reaches OnRange, while 510, the first number
// past it, reaches nothing here.
BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
    ON_WM_CREATE()
    ON_MESSAGE(kPing, OnPing)
    ON_MESSAGE(kPong, OnPong)
    ON_MESSAGE(WM_SETTEXT, OnSetText)
    ON_COMMAND_RANGE(500, 509, OnRange)
END_MESSAGE_MAP()

// Its own entry for one message goes before the base's.
class CDerivedProbe : public CProbeWnd {
public:
    using CProbeWnd::CProbeWnd;

protected:
    // Returns 2 where the base returns 1, so the result of SendMessage alone tells which of the
    // two handlers ran.
    afx_msg LRESULT OnPong(WPARAM, LPARAM)
    {
        m_pLog->push_back("derived pong");
        return 2;
    }
    DECLARE_MESSAGE_MAP()
};

// Lists only kPong. A message not found here, such as kPing or WM_CREATE, is looked up in the map
// of CProbeWnd next.
BEGIN_MESSAGE_MAP(CDerivedProbe, CProbeWnd)
    ON_MESSAGE(kPong, OnPong)
END_MESSAGE_MAP()

TEST(FrameworkWindowTest, ObjectSeesItsCreationAndMapsDispatchDerivedFirst)
{
    // Follows one object from creation to destruction. The calls below are made in the order of
    // the expected log, which is compared only at the end so that the last entry, from the
    // destruction, is in it.
    Log log;
    CDerivedProbe wnd(&log);
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "probe", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    // The handle noted during WM_CREATE must be the final one: the object was attached before
    // CreateEx returned.
    EXPECT_EQ(wnd.m_hWnd, wnd.m_hCreated);
    EXPECT_EQ(&wnd, CWnd::FromHandle(wnd.m_hWnd));
    EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(wnd.m_hWnd));

    EXPECT_EQ(5, wnd.SendMessage(kPing, 2, 3));
    EXPECT_EQ(2, wnd.SendMessage(kPong));
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(503, 0));
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(510, 0));
    // The handler passes the text on to the default handling, which keeps it.
    wnd.SetWindowText("renamed");
    CString text;
    wnd.GetWindowText(text);
    EXPECT_STREQ("renamed", text);

    // Saved first, because DestroyWindow clears m_hWnd and the map is to be asked about the old
    // handle.
    HWND hwnd = wnd.m_hWnd;
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_EQ(nullptr, wnd.m_hWnd);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hwnd));
    const Log expected = {"create probe", "base ping", "derived pong", "range 503", "settext renamed",
                          "post nc destroy"};
    EXPECT_EQ(expected, log);
}

// The button is made with the plain Windows call, so no object belongs to it. FromHandle makes one
// up and returns the same one when asked again, while FromHandlePermanent finds only windows
// attached to an object and answers null.
TEST(FrameworkWindowTest, ForeignWindowsGetTemporaryObjects)
{
    HWND button = CreateWindowExA(0, "BUTTON", "b", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, button);
    CWnd* temporary = CWnd::FromHandle(button);
    ASSERT_NE(nullptr, temporary);
    EXPECT_EQ(button, temporary->m_hWnd);
    EXPECT_EQ(temporary, CWnd::FromHandle(button));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(button));
    EXPECT_EQ(nullptr, CWnd::FromHandle(nullptr));
    DestroyWindow(button);
}

// Two ways for an object to end: a window it created goes with it, a window it only subclassed
// stays.
TEST(FrameworkWindowTest, EndingTheObjectDestroysOrReleasesItsWindow)
{
    Log log;
    // Declared outside the block, so the handle can still be tested after the destructor has run.
    HWND created;
    {
        CProbeWnd wnd(&log);
        ASSERT_TRUE(wnd.CreateEx(0, nullptr, "owned", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        created = wnd.m_hWnd;
    }
    EXPECT_FALSE(IsWindow(created));

    // A subclassed window lives on with its own procedure back.
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The edit control's procedure before subclassing. It must differ while the object is attached
    // and be the same again afterwards.
    const LONG_PTR own = GetWindowLongPtrA(edit, GWLP_WNDPROC);
    {
        CProbeWnd wnd(&log);
        ASSERT_TRUE(wnd.SubclassWindow(edit));
        EXPECT_NE(own, GetWindowLongPtrA(edit, GWLP_WNDPROC));
        // Goes through the object's handler first, which logs it, and then to the edit control,
        // which still holds the text when the object is gone.
        SetWindowTextA(edit, "typed");
    }
    EXPECT_TRUE(IsWindow(edit));
    EXPECT_EQ(own, GetWindowLongPtrA(edit, GWLP_WNDPROC));
    char text[16] = "";
    GetWindowTextA(edit, text, sizeof(text));
    EXPECT_STREQ("typed", text);
    DestroyWindow(edit);
    // The object was ending already: its own PostNcDestroy is not called.
    EXPECT_EQ(Log({"create owned", "settext typed"}), log);
}

// A nested loop that swallowed WM_QUIT would keep the program's outer loop running, so the pump
// has to hand it on.
TEST(FrameworkWindowTest, PumpPostsWmQuitAgainAndStops)
{
    MSG msg;
    // Empties the queue, as a message left by an earlier test could otherwise end the pump or stay
    // behind in it.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    Log log;
    CProbeWnd wnd(&log);
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "pump", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    wnd.PostMessage(kPing, 1, 1);
    // WM_QUIT is delivered only once no posted messages are left, so the ping is still handled
    // before it.
    PostQuitMessage(42);
    EXPECT_FALSE(AfxPumpPendingMessages());
    EXPECT_EQ(Log({"create pump", "base ping"}), log);
    // Takes the WM_QUIT that was posted again out of the queue, with its exit code. With the queue
    // free of it, the last call reports true.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
    EXPECT_EQ(42u, msg.wParam);
    EXPECT_TRUE(AfxPumpPendingMessages());
}

// A control attached through DDX_Control sees its own messages.
class CLabel : public CStatic {
public:
    Log m_Log;

protected:
    afx_msg LRESULT OnSetText(WPARAM, LPARAM lParam)
    {
        // Logged by the label itself, so an entry proves that the control's messages pass through
        // the attached object.
        m_Log.push_back(reinterpret_cast<const char*>(lParam));
        return Default();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLabel, CStatic)
    ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

class CTestDialog : public CDialog {
public:
    explicit CTestDialog(CWnd* parent = nullptr) : CDialog(100, parent), m_nInits(0), m_nOk(0), m_bDestroyed(false) {}
    CLabel m_Label;
    int m_nInits;
    int m_nOk;
    bool m_bDestroyed;

protected:
    // Ties m_Label to control 1002 of the template. From then on messages to that control go
    // through CLabel's map.
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1002, m_Label); }
    BOOL OnInitDialog() override
    {
        // Has to come first, since the base runs the data exchange that attaches m_Label. The text
        // set afterwards then passes through the label and appears in its log.
        CDialog::OnInitDialog();
        ++m_nInits;
        SetDlgItemText(1002, "initialised");
        return TRUE;
    }
    void OnOK() override
    {
        ++m_nOk;
        CDialog::OnOK();
    }
    // Ends the dialog twice on purpose: 1234 must come back from DoModal and the later 99 be
    // ignored.
    afx_msg void OnEnd()
    {
        EndDialog(1234);
        EndDialog(99);
    }
    // Sets a flag and leaves the object alive, because the tests read its members after the window
    // is gone.
    void PostNcDestroy() override { m_bDestroyed = true; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestDialog, CDialog)
    ON_BN_CLICKED(1001, OnEnd)
END_MESSAGE_MAP()

class FrameworkDialogTest : public ::testing::Test {
protected:
    // Both counts must be 0: a dialog or box that a test did not announce makes it fail, with a
    // description of what was seen.
    void TearDown() override
    {
        EXPECT_EQ(0, m_Driver.UnexpectedCount()) << m_Driver.Describe();
        EXPECT_EQ(0, m_Script.UnexpectedCount()) << m_Script.Describe();
    }
    CDialogScript m_Script;
    CDialogDriver m_Driver{m_Script};
};

// Each case ends the dialog in another way from the callback. Enter is the only one that passes
// through OnOK, so m_nOk must be 1 there and 0 in the others, the End button included.
TEST_F(FrameworkDialogTest, ModalResultsComeFromEndDialogAndTheDialogKeys)
{
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        INT_PTR expected;
    };
    const Case cases[] = {
        {"End button: the first result stands", [](HWND d) { PostClick(d, 1001); }, 1234},
        {"Escape", [](HWND d) { PostKey(d, VK_ESCAPE); }, IDCANCEL},
        {"Enter: the default button", [](HWND d) { PostKey(d, VK_RETURN); }, IDOK},
        {"close box", [](HWND d) { PostMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        CTestDialog dialog;
        std::string label;
        m_Driver.OnDialogWith(1001, [&](HWND d) {
            // Read before the action is posted, at a time when OnInitDialog must already have set
            // the text.
            label = ItemText(d, 1002);
            c.act(d);
        });
        EXPECT_EQ(c.expected, dialog.DoModal()) << c.name;
        EXPECT_EQ(1, dialog.m_nInits) << c.name;
        EXPECT_EQ("initialised", label) << c.name;
        // Exactly one entry: the text from OnInitDialog came through the attached label, and only
        // once.
        EXPECT_EQ(Log({"initialised"}), dialog.m_Label.m_Log) << c.name;
        EXPECT_EQ(c.expected == IDOK ? 1 : 0, dialog.m_nOk) << c.name;
        EXPECT_TRUE(dialog.m_bDestroyed) << c.name;
        EXPECT_EQ(nullptr, dialog.m_hWnd) << c.name;
        // The label's object must let go of its control as well, though only the dialog was
        // closed.
        EXPECT_EQ(nullptr, dialog.m_Label.m_hWnd) << c.name;
    }
}

// Looks from within the callback at the owner's state and at the window Windows itself names as
// owner, then checks after DoModal that the owner can be used again.
TEST_F(FrameworkDialogTest, ModalDialogDisablesItsOwnerWhileItRuns)
{
    Log log;
    CProbeWnd owner(&log);
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, nullptr, nullptr));
    CTestDialog dialog(&owner);
    BOOL ownerEnabled = TRUE;
    HWND ownerOfDialog = nullptr;
    m_Driver.OnDialogWith(1001, [&](HWND d) {
        ownerEnabled = IsWindowEnabled(owner.m_hWnd);
        ownerOfDialog = GetWindow(d, GW_OWNER);
        PostClick(d, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_FALSE(ownerEnabled);
    EXPECT_EQ(owner.m_hWnd, ownerOfDialog);
    EXPECT_TRUE(IsWindowEnabled(owner.m_hWnd));
}

// The callback asks the program to quit and leaves the dialog open. The modal loop has to end by
// itself, report IDCANCEL and leave the WM_QUIT for the loop outside.
TEST_F(FrameworkDialogTest, QuitEndsTheModalLoopAndIsPostedAgain)
{
    CTestDialog dialog;
    m_Driver.OnDialogWith(1001, [](HWND) { PostQuitMessage(7); });
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    MSG msg;
    // Looks only for WM_QUIT and removes it, so it cannot end the loop of a later test.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(7u, msg.wParam);
}

TEST_F(FrameworkDialogTest, ModelessDialogExistsInitialisedAndHiddenAfterCreate)
{
    // Its first control takes the focus, which activates it though hidden.
    m_Driver.OnDialogWith(1001, [](HWND) {});
    // On the heap, as modeless dialogs usually are. PostNcDestroy does not delete this one, so the
    // flag can be read after DestroyWindow and the test deletes it itself.
    CTestDialog* dialog = new CTestDialog;
    ASSERT_TRUE(dialog->Create(100));
    ASSERT_TRUE(IsWindow(dialog->m_hWnd));
    // No message loop has run yet, so the initialisation must have taken place inside Create.
    EXPECT_EQ(1, dialog->m_nInits);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->m_Label.m_hWnd, GetDlgItem(dialog->m_hWnd, 1002));
    dialog->DestroyWindow();
    EXPECT_TRUE(dialog->m_bDestroyed);
    delete dialog;
}

// Pages and a sheet in the shape the data source's sheet uses: a page's
// cancel handler sends IDCANCEL to the sheet, which ends with -1; OK ends
// with the sheet's own result.
class CLogPage : public CPropertyPage {
public:
    // PSP_USETITLE makes the sheet show pszTitle in place of the template's caption. The pointer
    // leads into m_strName, which therefore has to stay unchanged for as long as the page is in
    // use.
    CLogPage(UINT templateId, const char* name, Log* log) : CPropertyPage(templateId), m_strName(name), m_pLog(log)
    {
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = m_strName;
    }
    BOOL OnSetActive() override
    {
        Note("set active");
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override
    {
        Note("kill active");
        return CPropertyPage::OnKillActive();
    }
    // Whether the page passes its cancel on to the sheet. Turned off for the plain sheet, which
    // has no handler of its own for IDCANCEL.
    bool m_bSendCancel = true;

protected:
    // The note comes before the message. SendMessage returns only when the sheet has handled it,
    // so "cancel" stands before "sheet cancel" in the log.
    void OnCancel() override
    {
        Note("cancel");
        if (m_bSendCancel)
            GetParent()->SendMessage(WM_COMMAND, IDCANCEL);
    }
    void OnOK() override { Note("ok"); }
    afx_msg void OnButton() { Note("button"); }
    // Puts the page's name in front, so that page A's activation is logged as "A set active".
    void Note(const char* what) { m_pLog->push_back(std::string(m_strName) + " " + what); }

    CString m_strName;
    Log* m_pLog;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CLogPage, CPropertyPage)
    ON_BN_CLICKED(2001, OnButton)
END_MESSAGE_MAP()

class CLogSheet : public CPropertySheet {
public:
    CLogSheet(Log* log, UINT start) : CPropertySheet("Log Sheet", nullptr, start), m_hCreated(nullptr), m_pLog(log) {}
    // What OnOK passes to EndDialog. The tests change it to see that DoModal returns just this
    // value.
    int m_nOkResult = 1000;
    bool m_bCancelAfterOk = false;
    HWND m_hCreated;

protected:
    afx_msg int OnCreate(LPCREATESTRUCTA cs)
    {
        m_hCreated = m_hWnd;
        return CPropertySheet::OnCreate(cs);
    }
    // Sets the result first and can then press the control's own Cancel. That makes the page
    // cancel and, through it, OnCancel call EndDialog(-1), which must not replace the result.
    afx_msg void OnOK()
    {
        m_pLog->push_back("sheet ok");
        EndDialog(m_nOkResult);
        // Closing the control now makes the pages cancel; that is too late.
        if (m_bCancelAfterOk)
            SendMessage(PSM_PRESSBUTTON, PSBTN_CANCEL);
    }
    afx_msg void OnCancel()
    {
        m_pLog->push_back("sheet cancel");
        EndDialog(-1);
    }
    // Shares its id with the pages' button: a page's command stays with it.
    afx_msg void OnSheetCommand() { m_pLog->push_back("sheet 2001"); }
    afx_msg void OnSheetOnlyCommand() { m_pLog->push_back("sheet 2002"); }
    Log* m_pLog;
    DECLARE_MESSAGE_MAP()
};

// Maps 2001 and 2002 although only the pages have such buttons, so a page's command that strayed
// to the sheet would show in the log.
BEGIN_MESSAGE_MAP(CLogSheet, CPropertySheet)
    ON_WM_CREATE()
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_COMMAND(2001, OnSheetCommand)
    ON_COMMAND(2002, OnSheetOnlyCommand)
END_MESSAGE_MAP()

const int kSheetTabControl = 0x3020;

class FrameworkSheetTest : public FrameworkDialogTest {
protected:
    // The sheet is driven by timer steps; the hook only lets it be.
    void ExpectSheet()
    {
        // The control's id is how the driver recognises a sheet. The empty callback marks it as
        // expected without touching it.
        m_Driver.OnDialogWith(kSheetTabControl, [](HWND) {});
    }
    // Declared before the pages, which point to it, so it is constructed before them and outlives
    // them.
    Log m_Log;
    CLogPage m_PageA{110, "A", &m_Log};
    CLogPage m_PageB{111, "B", &m_Log};
    CTimerSteps m_Steps;
};

// Works in three timer steps while DoModal runs: read the tabs and change the page, click on page
// B, confirm the sheet.
TEST_F(FrameworkSheetTest, PagesGetTheirTitlesNotificationsAndCommands)
{
    CLogSheet sheet(&m_Log, 0);
    sheet.AddPage(&m_PageA);
    sheet.AddPage(&m_PageB);
    EXPECT_EQ(0, sheet.GetActiveIndex());
    std::vector<std::string> tabs;
    std::vector<int> active;
    HWND running = nullptr;
    m_Steps.Add([&] {
        // Kept for the check at the end, when the sheet has cleared its own handle.
        running = sheet.m_hWnd;
        tabs = {TabTitle(sheet.m_hWnd, 0), TabTitle(sheet.m_hWnd, 1)};
        active.push_back(sheet.GetActiveIndex());
        // A mark in the log. It shows that A was activated when the sheet opened and that the
        // change from A to B came from SetActivePage.
        m_Log.push_back("select B");
        sheet.SetActivePage(1);
        active.push_back(sheet.GetActiveIndex());
    });
    m_Steps.Add([&] {
        // The clicks are posted and so handled after this step has returned. OK waits for a step
        // of its own, so that page B still exists when they arrive.
        PostClick(m_PageB.m_hWnd, 2001);
        PostClick(m_PageB.m_hWnd, 2002);
    });
    m_Steps.Add([&] { sheet.SendMessage(WM_COMMAND, IDOK); });
    m_Steps.Start();

    ExpectSheet();
    EXPECT_EQ(1000, sheet.DoModal());
    // The sheet saw its own creation.
    ASSERT_NE(nullptr, running);
    EXPECT_EQ(running, sheet.m_hCreated);
    EXPECT_EQ(std::vector<std::string>({"A", "B"}), tabs);
    EXPECT_EQ(std::vector<int>({0, 1}), active);
    // Page B's 2001 stays with it; 2002, which only the sheet maps, does not
    // go on to the sheet either.
    const Log expected = {"A set active", "select B", "A kill active", "B set active", "B button", "sheet ok"};
    EXPECT_EQ(expected, m_Log);
    EXPECT_EQ(nullptr, sheet.m_hWnd);
    EXPECT_EQ(nullptr, m_PageA.m_hWnd);
    EXPECT_EQ(nullptr, m_PageB.m_hWnd);
}

// Repeats the run with several results. 0 is among them, so a result that looks like none set must
// stand against the later -1 too.
TEST_F(FrameworkSheetTest, TheFirstResultWinsOverTheCancelThatFollows)
{
    const int results[] = {1000, 1003, 1217, 0};
    for (int result : results) {
        m_Log.clear();
        // Starts on page B, so the window of page A is never made and "B set active" is the first
        // entry.
        CLogSheet sheet(&m_Log, 1);
        sheet.AddPage(&m_PageA);
        sheet.AddPage(&m_PageB);
        sheet.m_nOkResult = result;
        sheet.m_bCancelAfterOk = true;
        CTimerSteps steps;
        steps.Add([&] { sheet.PostMessage(WM_COMMAND, IDOK); });
        steps.Start();
        ExpectSheet();
        EXPECT_EQ(result, sheet.DoModal());
        ASSERT_GE(m_Log.size(), 2u);
        EXPECT_EQ("B set active", m_Log[0]);
        EXPECT_EQ("sheet ok", m_Log[1]);
        // The page whose window exists was told to cancel, and the sheet's
        // cancel came, both after the result.
        EXPECT_NE(m_Log.end(), std::find(m_Log.begin(), m_Log.end(), "B cancel")) << ::testing::PrintToString(m_Log);
        EXPECT_NE(m_Log.end(), std::find(m_Log.begin(), m_Log.end(), "sheet cancel")) << ::testing::PrintToString(m_Log);
    }
}

// Closes sheets by their buttons and close box, with and without handlers. CLogSheet's OnCancel
// decides on -1 itself; the plain sheet has no such handler, so DoModal gives back the id of the
// button pressed.
TEST_F(FrameworkSheetTest, TheSheetsOwnButtonsCloseIt)
{
    const struct {
        int button;  // 0: the close box
        bool handlers;  // the sheet maps IDOK and IDCANCEL, as the data source's does
        INT_PTR expected;
        const char* note;
    } cases[] = {
        // The sheet's own handler takes its Cancel button and its close box.
        {IDCANCEL, true, -1, "sheet cancel"},
        {0, true, -1, "sheet cancel"},
        // Nothing ends the sheet: the control closes it, the button decides.
        {IDCANCEL, false, IDCANCEL, "A cancel"},
        {IDOK, false, IDOK, "A ok"},
    };
    for (const auto& c : cases) {
        m_Log.clear();
        CLogSheet logSheet(&m_Log, 0);
        CPropertySheet plainSheet("Plain Sheet");
        // Both sheets are made in each round, but only the chosen one gets the page and is run.
        CPropertySheet& sheet = c.handlers ? logSheet : plainSheet;
        m_PageA.m_bSendCancel = c.handlers;
        sheet.AddPage(&m_PageA);
        CTimerSteps steps;
        steps.Add([&] {
            // 0 is no button's id here, so it can stand for the close box, which is worked through
            // WM_SYSCOMMAND.
            if (c.button)
                PostClick(sheet.m_hWnd, c.button);
            else
                sheet.PostMessage(WM_SYSCOMMAND, SC_CLOSE);
        });
        steps.Start();
        ExpectSheet();
        EXPECT_EQ(c.expected, sheet.DoModal()) << c.note;
        EXPECT_NE(m_Log.end(), std::find(m_Log.begin(), m_Log.end(), c.note)) << ::testing::PrintToString(m_Log);
    }
    // Puts back the value the page starts with.
    m_PageA.m_bSendCancel = true;
}

// A page made from its run-time class, as the language page is.
class CNamedPage : public CPropertyPage {
    // Gives the class its run-time class with a function that creates objects. That function
    // passes no arguments, hence the constructor without parameters.
    DECLARE_DYNCREATE(CNamedPage)
public:
    CNamedPage() : CPropertyPage(110) {}
};

IMPLEMENT_DYNCREATE(CNamedPage, CPropertyPage)

TEST(FrameworkObjectTest, RunTimeClassesNameAndCreateTheirObjects)
{
    const CRuntimeClass* named = RUNTIME_CLASS(CNamedPage);
    EXPECT_STREQ("CNamedPage", named->m_lpszClassName);
    // Comes back as a plain CObject that belongs to the caller. The checks below find its real
    // class through the object itself.
    CObject* made = named->CreateObject();
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(named, made->GetRuntimeClass());
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CPropertyPage)));
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CWnd)));
    // A sheet is a CWnd as well, but not on the page's line of base classes, so the search must
    // not find it.
    EXPECT_FALSE(made->IsKindOf(RUNTIME_CLASS(CPropertySheet)));
    delete made;
    // Only dynamically creatable classes make objects.
    EXPECT_EQ(nullptr, RUNTIME_CLASS(CDialog)->CreateObject());
}

TEST(FrameworkMenuTest, LoadsAMenuAndReadsItsPopUp)
{
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(120));
    // The pop-up is part of the loaded menu and goes with it; only the menu is destroyed below.
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(nullptr, popup);
    EXPECT_EQ(2, popup->GetMenuItemCount());
    char text[32] = "";
    // The result is the length without the closing zero: "Second" has 6 characters. Position 1 is
    // the second entry, as positions count from 0.
    EXPECT_EQ(6, popup->GetMenuString(1, text, sizeof(text), MF_BYPOSITION));
    EXPECT_STREQ("Second", text);
    EXPECT_EQ(1192u, GetMenuItemID(*popup, 1));
    // Kept so that Windows can be asked about the menu after the object has destroyed it.
    HMENU handle = menu.m_hMenu;
    EXPECT_TRUE(menu.DestroyMenu());
    EXPECT_FALSE(IsMenu(handle));
}

TEST(FrameworkStringTest, FormatsAndLendsItsBuffer)
{
    CString s;
    s.Format("%s: %d MB", "Free disk space", 1234);
    EXPECT_STREQ("Free disk space: 1234 MB", s);
    // 2.5 takes three characters, and the width of 4 puts one space in front.
    s.Format("%4.1f", 1.25 * 2);
    EXPECT_STREQ(" 2.5", s);
    // Lends the string's own memory with room for 16 characters. The text is written behind the
    // object's back, so ReleaseBuffer has to follow before the length is right again: 7 for
    // "written".
    char* buffer = s.GetBuffer(16);
    strcpy(buffer, "written");
    s.ReleaseBuffer();
    EXPECT_EQ(7, s.GetLength());
    EXPECT_TRUE(s == "written");
    EXPECT_STREQ("written!", s + "!");
}

TEST(FrameworkFileTest, ReportsEveryFailureByItsResult)
{
    char dir[MAX_PATH];
    GetTempPathA(sizeof(dir), dir);
    // The process id keeps test programs that run at the same time from using the same file.
    const std::string path = std::string(dir) + "framework_file_" + std::to_string(GetCurrentProcessId()) + ".bin";
    DeleteFileA(path.c_str());

    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(path.c_str(), CFile::modeRead, &error));
    EXPECT_EQ(CFileException::fileNotFound, error.m_cause);
    // With no file open, the calls answer 0, false or -1 and throw nothing. As nothing is read,
    // dir keeps the path that is needed again below.
    EXPECT_EQ(0u, file.Read(dir, 4));
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_EQ(-1, file.Seek(0, CFile::begin));
    EXPECT_EQ(-1, file.GetLength());
    // Here the folder is missing and not just the file, so the cause must be badPath where the
    // first attempt gave fileNotFound.
    EXPECT_FALSE(file.Open((std::string(dir) + "no such folder\\x.bin").c_str(), CFile::modeCreate | CFile::modeWrite, &error));
    EXPECT_EQ(CFileException::badPath, error.m_cause);

    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite, &error));
    EXPECT_EQ(CFileException::none, error.m_cause);
    EXPECT_TRUE(file.Write("abcdef", 6));
    EXPECT_EQ(6, file.GetLength());
    // Returns the new position, counted from the start of the file.
    EXPECT_EQ(2, file.Seek(2, CFile::begin));
    char read[8] = "";
    // From position 2 of "abcdef" three bytes give "cde", and only "f" is left. The next read asks
    // for 8 and gets 1, the one after it meets the end of the file and gets 0.
    EXPECT_EQ(3u, file.Read(read, 3));
    EXPECT_STREQ("cde", read);
    EXPECT_EQ(1u, file.Read(read, 8));
    EXPECT_EQ(0u, file.Read(read, 8));
    // Cuts the file from 6 bytes to 3.
    EXPECT_TRUE(file.SetLength(3));
    EXPECT_EQ(3, file.GetLength());
    file.Close();

    // A second object cannot share an exclusive file.
    CFile first, second;
    // The file still exists after Close, so the second object's attempt can fail only because of
    // the sharing.
    ASSERT_TRUE(first.Open(path.c_str(), CFile::modeRead | CFile::shareExclusive));
    EXPECT_FALSE(second.Open(path.c_str(), CFile::modeRead, &error));
    EXPECT_EQ(CFileException::sharingViolation, error.m_cause);
    // Closed before the file is deleted, since Windows refuses to delete a file that is held open
    // exclusively.
    first.Close();
    DeleteFileA(path.c_str());
}

}  // namespace
