/*
 * Plays a user on the driver's property sheet and hands back what the sheet and the application
 * saw. A test first opens the source, then lets the step helpers put work on a CSheetSteps; that
 * work happens only inside Run, which enables the source, plays the steps on the open sheet and
 * brings the session back to state 4. The lookups of windows and control values search for the
 * sheet anew on each call, so they belong inside steps, while the sheet is up. A timer in Run
 * cancels a sheet that outlives its steps, using file-level globals.
 */
#include "custom_settings_fixture.h"

#include <commctrl.h>

#include "source/core/data_source_app.h"
#include "tests/support/profile_fixture.h"
#include "tools/host/ui_automation.h"

// Both picture files go before and after each test, so one left by a broken run cannot pass for
// this test's output. A file that is not there only makes DeleteFileA fail, which is ignored.
void CustomSettingsTest::SetUp()
{
    SheetFixture::SetUp();
    DeleteFileA(ScanFile("VX_210.bmp").c_str());
    DeleteFileA(ScanFile("pvtmp$67.bmp").c_str());
    g_AutoFeed = 1;
}

void CustomSettingsTest::TearDown()
{
    DeleteFileA(ScanFile("VX_210.bmp").c_str());
    DeleteFileA(ScanFile("pvtmp$67.bmp").c_str());
    g_AutoFeed = 1;
    SheetFixture::TearDown();
}

// The profile is written before MSG_OPENDS, so the source opens with this driver and language. The
// result of Notices() is dropped, to keep notices of the opening apart from those Run collects. A
// failed ASSERT leaves only this function; the caller goes on.
void CustomSettingsTest::OpenOn(const char* fake)
{
    const std::string path = CFakeDevices::Path(fake);
    ASSERT_TRUE(ProfileFixture::Exists(path)) << path << " is not built";
    ProfileFixture::Write("Drivers", "Driver00", path.c_str());
    ProfileFixture::WriteInt("MAIN", "Language", LangEnglish);
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_Source));
    Notices();
}

void CustomSettingsTest::Reopen(const char* fake)
{
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_Source));
    OpenOn(fake);
}

ScanSettings CustomSettingsTest::Plain()
{
    ScanSettings s = {};
    s.scanMode = SCANMODE_GRAY;
    s.scanSize = 1;
    s.res = 100;
    for (ChannelTone& t : s.tone)
        t = ChannelTone{0, 0, 10, 255, 0};
    s.threshold = 128;
    // 850 by 1100 at 100 to the inch is 8.5 by 11 inches.
    s.bottom = 1100;
    s.right = 850;
    return s;
}

// The page change is posted, so its step returns before the page is there; the second wait keeps
// later steps from looking for controls on the old page.
void CustomSettingsTest::ShowCustomPage(CSheetSteps& steps)
{
    WaitForSheet(steps, 0);
    steps.Do([] { PostMessageA(FindPropertySheet(), PSM_SETCURSEL, kCustomPageIndex, 0); });
    WaitForSheet(steps, kCustomPageIndex);
}

// SetFocus works only on windows of the calling thread, so the step has to run on the sheet's own
// thread. The wait leaves time for the posted key to be handled.
void CustomSettingsTest::KeyTo(CSheetSteps& steps, int id, UINT key)
{
    steps.Do([id, key] {
        SetFocus(Item(id));
        PostKey(FindPropertySheet(), key);
    });
    steps.Wait(80);
}

// CB_SETCURSEL changes the list without sending CBN_SELCHANGE, so the notification is posted by
// hand; without it the page would not hear of the choice.
void CustomSettingsTest::Choose(CSheetSteps& steps, int id, int index)
{
    steps.Do([id, index] {
        HWND list = Item(id);
        SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        PostMessageA(Page(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    });
    steps.Wait(60);
}

// The lambda is mutable and keeps its own start time, so the clock runs from the first poll, not
// from when the step was added. With ms 500 and a first poll at tick 1000 it gives up at 1500. The
// unsigned difference stays right when the tick count wraps. Whatever cond refers to must live
// until Run returns.
void CustomSettingsTest::WaitUntil(CSheetSteps& steps, std::function<bool()> cond, DWORD ms)
{
    DWORD start = 0;
    bool started = false;
    steps.Add([=]() mutable {
        if (!started) {
            started = true;
            start = GetTickCount();
        }
        return cond() || GetTickCount() - start >= ms;
    });
}

void CustomSettingsTest::Close(CSheetSteps& steps)
{
    steps.Do([] { PostMessageA(FindPropertySheet(), WM_COMMAND, IDCANCEL, 0); });
}

namespace {

// A sheet still open 6 s after the last step is closed, so a page that
// fails to end it does not hold the test until its time runs out.
const CSheetSteps* g_pGuarded = nullptr;
// Last tick at which the steps were still unfinished; the six seconds count from here.
DWORD g_dwDoneAt = 0;
bool g_bGuardClosed = false;

// A timer procedure gets no pointer of the caller's, hence the globals. It is called as messages
// are dispatched, so it also runs inside the sheet's message loop.
void CALLBACK GuardTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (!g_pGuarded || !g_pGuarded->Done()) {
        g_dwDoneAt = GetTickCount();
        return;
    }
    HWND sheet = FindPropertySheet();
    if (sheet && GetTickCount() - g_dwDoneAt > 6000) {
        g_bGuardClosed = true;
        // Starts the count again, so a sheet that ignores the cancel gets the next one after
        // another six seconds, not at each 100 ms tick.
        g_dwDoneAt = GetTickCount();
        PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
    }
}

}  // namespace

std::vector<int> CustomSettingsTest::Run(CSheetSteps& steps)
{
    theApp.m_TwainState = 4;
    g_pGuarded = &steps;
    g_dwDoneAt = GetTickCount();
    g_bGuardClosed = false;
    // With no window, SetTimer ignores the id passed and returns a new one; KillTimer needs that
    // returned id.
    const UINT_PTR guard = SetTimer(nullptr, 0, 100, GuardTick);
    const std::vector<int> results = EnableWithSheet(steps);
    KillTimer(nullptr, guard);
    g_pGuarded = nullptr;
    // An EXPECT, not an ASSERT, so that the session is still wound down below.
    EXPECT_FALSE(g_bGuardClosed) << "the sheet stayed open after the last step";
    m_Notices = Notices();
    // Pending transfers are dropped before the source is disabled, the order TWAIN's states ask
    // for. The result is not checked, so a cancelled sheet with nothing to transfer is fine too.
    TW_PENDINGXFERS pending = {};
    Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
    DisableSource();
    theApp.m_TwainState = 4;
    return results;
}

HWND CustomSettingsTest::Page()
{
    return CurrentPage(FindPropertySheet());
}

HWND CustomSettingsTest::Item(int id)
{
    return GetDlgItem(Page(), id);
}

void CustomSettingsTest::ClickBox(int id)
{
    HWND button = Item(id);
    RECT r = {};
    GetClientRect(button, &r);
    // The client area starts at 0, so half of bottom is the middle of the height; 6 pixels from
    // the left falls on the box, not its text.
    PostClickAt(button, WM_LBUTTONDOWN, POINT{6, r.bottom / 2});
}

std::vector<std::string> CustomSettingsTest::Entries(int id)
{
    HWND list = Item(id);
    std::vector<std::string> entries;
    const int count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const int length = static_cast<int>(SendMessageA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0));
        // CB_GETLBTEXTLEN leaves out the terminator that CB_GETLBTEXT writes: an entry of 5
        // characters needs 6 bytes, and the resize below cuts it back to 5.
        std::string text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
        SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text[0]));
        text.resize(strlen(text.c_str()));
        entries.push_back(text);
    }
    return entries;
}

// CB_ERR (-1) when the list has no entry chosen.
int CustomSettingsTest::Selection(int id)
{
    return static_cast<int>(SendMessageA(Item(id), CB_GETCURSEL, 0, 0));
}

bool CustomSettingsTest::Checked(int id)
{
    return SendMessageA(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int CustomSettingsTest::SliderPos(int id)
{
    return static_cast<int>(SendMessageA(Item(id), TBM_GETPOS, 0, 0));
}

std::string CustomSettingsTest::ScanFile(const char* name)
{
    return ProfileFixture::ScanFolder() + name;
}

std::vector<uint8_t> CustomSettingsTest::GreyPicture(uint8_t level)
{
    const int size = 200;
    // BMP rows are padded to 4 bytes: 200 * 3 = 600 is already a multiple, so the stride stays
    // 600.
    const size_t stride = (size * 3 + 3) / 4 * 4;
    // BMP files hold pixels per metre: 1000000 / 254 gives 3937 for 100 dpi.
    const int32_t dpi100 = 100 * 10000 / 254;
    return BmpMaker().Bits(24).Size(size, size).Resolution(dpi100, dpi100)
        .Pixels(std::vector<uint8_t>(stride * size, level)).Build();
}

// A missing file, one that cannot be opened, a short read and an empty file all give an empty
// vector.
std::vector<uint8_t> CustomSettingsTest::FileBytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return bytes;
    bytes.resize(GetFileSize(file, nullptr));
    DWORD read = 0;
    if (!bytes.empty() && (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                           read != bytes.size()))
        bytes.clear();
    CloseHandle(file);
    return bytes;
}
