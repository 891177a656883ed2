/*
 * Runs the TWAIN source inside the test process and works its modal settings sheet through steps
 * queued beforehand. SetUp routes help calls and sheet launches into static recorders and creates
 * the host window; an Open function then names the driver in the profile and sends MSG_OPENDS.
 * EnableWithSheet starts the steps, sends MSG_ENABLEDS and returns the sheet results recorded
 * meanwhile. CSimPaper stands apart: it calls the simulator's exports to place paper and to count
 * logged commands.
 */
#include "sheet_fixture.h"

#include <cstring>

#include "device/chip/chip_register.h"
#include "sim/scansim.h"
#include "source/core/device_library.h"
#include "shared/language_id.h"
#include "source/core/settings_sheet.h"
#include "source/ui/lumo_pro.h"
#include "tools/host/twain_host.h"

std::vector<HelpRequest> SheetFixture::s_Help;
std::vector<int> SheetFixture::s_Results;

namespace {

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

BOOL SheetFixture::RecordHelp(HWND, const char*, UINT command, DWORD_PTR data)
{
    s_Help.push_back({command, data});
    return TRUE;
}

// Runs the real sheet and stores its result once it has closed, so a sheet reopened within one
// MSG_ENABLEDS adds a second entry after the first.
int SheetFixture::RecordingSheet(HWND parent, const char* caption, int startPage)
{
    const int result = RunLumoPro(parent, caption, startPage);
    s_Results.push_back(result);
    return result;
}

void SheetFixture::SetUp()
{
    InProcessTest::SetUp();
    s_Help.clear();
    s_Results.clear();
    AfxSetHelpHandler(RecordHelp);
    SetSettingsSheetRunner(RecordingSheet);
    m_Driver.LeaveAlone(kSheetTabControl);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "SheetTestHost";
    // The class stays registered after a test, so later registrations in the same process fail
    // harmlessly and the result is not looked at.
    RegisterClassA(&wc);
    m_hHost = CreateWindowA("SheetTestHost", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 450, 250, 400, 300, nullptr,
                            nullptr, GetModuleHandleA(nullptr), nullptr);
}

void SheetFixture::TearDown()
{
    DestroyWindow(m_hHost);
    SetSettingsSheetRunner(nullptr);
    AfxSetHelpHandler(nullptr);
    EXPECT_EQ(0, m_Driver.UnexpectedCount()) << m_Driver.Describe();
    InProcessTest::TearDown();
}

void SheetFixture::Open(const std::string& driver)
{
    ASSERT_TRUE(ProfileFixture::Exists(driver)) << driver << " is not built";
    // The profile must name the driver and the language before MSG_OPENDS is sent. The final
    // Notices() call empties the queue, so a test sees just the notices of its own actions.
    ProfileFixture::Write("Drivers", "Driver00", driver.c_str());
    ProfileFixture::WriteInt("MAIN", "Language", LangEnglish);
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_Source));
    Notices();
}

void SheetFixture::OpenOnSimulator()
{
    Open(CTwainHost::ProgramDir() + "VX_310sim.dll");
}

void SheetFixture::OpenOnFake()
{
    Open(CFakeDevices::Path("fake_a.dll"));
}

// The steps must be complete before this call: they are started first because MSG_ENABLEDS holds
// the thread in the sheet's modal loop.
std::vector<int> SheetFixture::EnableWithSheet(CSheetSteps& steps)
{
    s_Results.clear();
    steps.Start();
    TW_USERINTERFACE ui = {TRUE, FALSE, m_hHost};
    EXPECT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui));
    EXPECT_TRUE(steps.Done()) << "the sheet closed before the last step";
    EXPECT_FALSE(steps.TimedOut()) << "a step waited in vain";
    return s_Results;
}

// Messages for other windows are taken from the queue too and dropped. For the host, WM_KEYUP
// stands for XFERREADY and WM_CHAR for CLOSEDSREQ; other messages give no entry.
std::vector<std::string> SheetFixture::Notices()
{
    std::vector<std::string> out;
    for (const MSG& m : CTwainHost::TakeQueuedMessages()) {
        if (m.hwnd != m_hHost)
            continue;
        if (m.message == WM_KEYUP)
            out.push_back("XFERREADY");
        else if (m.message == WM_CHAR)
            out.push_back("CLOSEDSREQ");
    }
    return out;
}

void SheetFixture::DisableSource()
{
    TW_USERINTERFACE ui = {FALSE, FALSE, m_hHost};
    Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
}

void SheetFixture::WaitForSheet(CSheetSteps& steps, int page)
{
    steps.Add([page] {
        HWND sheet = FindPropertySheet();
        if (!sheet || !CurrentPage(sheet) || CurrentPageIndex(sheet) != page)
            return false;
        // Above other programs' windows, so the mouse reaches it.
        SetWindowPos(sheet, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return true;
    });
    // Its first paint and the first ticks of its timer.
    steps.Wait(100);
}

void SheetFixture::Key(CSheetSteps& steps, UINT key)
{
    // The sheet is looked up when the step runs, since none exists while steps are queued.
    steps.Do([key] { PostKey(FindPropertySheet(), key); });
}

typedef void (*SimVoidProc)();
typedef void (*SimOptionProc)(int, int);
typedef int (*SimInsertProc)(const SimSheetSpec*);
typedef int (*SimCountProc)();
typedef int (*SimCommandProc)(int, SimCommand*);

// A DLL already in the process is not loaded twice: this adds a reference, which the destructor
// gives back.
CSimPaper::CSimPaper() : m_hSim(LoadLibraryA((CTwainHost::ProgramDir() + "scansim.dll").c_str())) {}

CSimPaper::~CSimPaper()
{
    if (m_hSim)
        FreeLibrary(m_hSim);
}

void CSimPaper::Insert()
{
    // Taking out the old sheet first makes each call a new insertion, even with paper in place.
    Remove();
    SimSheetSpec spec = {};
    spec.kind = SIM_SHEET_CHART;
    reinterpret_cast<SimInsertProc>(GetProcAddress(m_hSim, "SimInsertSheet"))(&spec);
}

void CSimPaper::Remove()
{
    reinterpret_cast<SimVoidProc>(GetProcAddress(m_hSim, "SimRemoveSheet"))();
}

void CSimPaper::KeepFeederEmpty()
{
    reinterpret_cast<SimOptionProc>(GetProcAddress(m_hSim, "SimSetOption"))(SIM_OPT_REFILL, 0);
}

// Walks the whole command log and counts the forward commands; a log of one other command and two
// forwards gives 2. The module must be loaded, so tests check Loaded() first.
int CSimPaper::Nudges() const
{
    const int count = reinterpret_cast<SimCountProc>(GetProcAddress(m_hSim, "SimGetCommandCount"))();
    auto get = reinterpret_cast<SimCommandProc>(GetProcAddress(m_hSim, "SimGetCommand"));
    int nudges = 0;
    for (int i = 0; i < count; ++i) {
        SimCommand c = {};
        if (get(i, &c) && c.value == CHIP_CMD_FORWARD)
            ++nudges;
    }
    return nudges;
}

void CSimPaper::ClearLog()
{
    reinterpret_cast<SimVoidProc>(GetProcAddress(m_hSim, "SimClearLogs"))();
}
