/*
 * Drives the property sheet's Custom page the way a user would, against a fake device library
 * opened as a TWAIN source. A test opens the source with OpenOn, then queues ShowCustomPage, its
 * own actions and Close on a CSheetSteps, and hands that to Run, which shows the sheet and plays
 * the queue. The helpers that take steps only queue work, while Page, Item and the readers look at
 * the sheet open at that moment, so they belong inside a step. A timer guards Run against a sheet
 * that stays open.
 */
#include "custom_page_fixture.h"

#include <commctrl.h>

#include "source/core/data_source_app.h"
#include "tests/support/profile_fixture.h"

void CustomPageTest::SetUp()
{
    SheetFixture::SetUp();
    // Files outlast the process, so a picture left by an aborted run would still be there for the
    // next test.
    DeleteFileA(ScanFile("VX_210.bmp").c_str());
    DeleteFileA(ScanFile("pvtmp$67.bmp").c_str());
    g_AutoFeed = 1;
}

void CustomPageTest::TearDown()
{
    DeleteFileA(ScanFile("VX_210.bmp").c_str());
    DeleteFileA(ScanFile("pvtmp$67.bmp").c_str());
    g_AutoFeed = 1;
    SheetFixture::TearDown();
}

// The driver path and the language go into the profile before the source is opened. A failed
// ASSERT leaves only this function, and the calling test goes on.
void CustomPageTest::OpenOn(const char* fake)
{
    const std::string path = CFakeDevices::Path(fake);
    ASSERT_TRUE(ProfileFixture::Exists(path)) << path << " is not built";
    ProfileFixture::Write("Drivers", "Driver00", path.c_str());
    ProfileFixture::WriteInt("MAIN", "Language", LangEnglish);
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_Source));
    Notices();
}

// Needs an open source: if closing it fails, the new library is not opened.
void CustomPageTest::Reopen(const char* fake)
{
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_Source));
    OpenOn(fake);
}

// The neutral starting record: Letter paper at 100 dpi, its frame of 1100 by 850 in hundredths of
// an inch. Fields not named here are zero.
ScanSettings CustomPageTest::Plain()
{
    ScanSettings s = {};
    s.scanMode = SCANMODE_GRAY;
    s.scanSize = 1;
    s.res = 100;
    for (ChannelTone& t : s.tone)
        t = ChannelTone{0, 0, 10, 255, 0};
    s.threshold = 128;
    s.bottom = 1100;
    s.right = 850;
    return s;
}

void CustomPageTest::ShowCustomPage(CSheetSteps& steps)
{
    WaitForSheet(steps, 0);
    // Posted, so the step returns before the page has changed; the second wait covers that.
    steps.Do([] { PostMessageA(FindPropertySheet(), PSM_SETCURSEL, kCustomPage, 0); });
    WaitForSheet(steps, kCustomPage);
}

void CustomPageTest::KeyTo(CSheetSteps& steps, int id, UINT key)
{
    steps.Do([id, key] {
        SetFocus(Item(id));
        PostKey(FindPropertySheet(), key);
    });
    steps.Wait(80);
}

void CustomPageTest::Choose(CSheetSteps& steps, int id, int index)
{
    steps.Do([id, index] {
        HWND list = Item(id);
        // CB_SETCURSEL sends no CBN_SELCHANGE, so the page learns of the choice only through the
        // notification posted next.
        SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        PostMessageA(Page(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    });
    steps.Wait(60);
}

// The clock starts at the first poll, not when the step is queued. Running out of time also ends
// the step, which leaves the failure to the test's own expectations.
void CustomPageTest::WaitUntil(CSheetSteps& steps, std::function<bool()> cond, DWORD ms)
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

void CustomPageTest::Close(CSheetSteps& steps)
{
    steps.Do([] { PostMessageA(FindPropertySheet(), WM_COMMAND, IDCANCEL, 0); });
}

namespace {

// A sheet still open 6 s after the last step is closed, so a page that
// fails to end it does not hold the test until its time runs out.
const CSheetSteps* g_pGuarded = nullptr;
// Moves on with each tick until the steps are done, then stands still and marks their end to
// within a tick. After a Cancel it starts again, so the next one comes 6 s later at the earliest.
DWORD g_dwDoneAt = 0;
bool g_bGuardClosed = false;

void CALLBACK GuardTick(HWND, UINT, UINT_PTR, DWORD)
{
    if (!g_pGuarded || !g_pGuarded->Done()) {
        g_dwDoneAt = GetTickCount();
        return;
    }
    HWND sheet = FindPropertySheet();
    if (sheet && GetTickCount() - g_dwDoneAt > 6000) {
        g_bGuardClosed = true;
        g_dwDoneAt = GetTickCount();
        PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
    }
}

}  // namespace

std::vector<int> CustomPageTest::Run(CSheetSteps& steps)
{
    theApp.m_TwainState = 4;
    g_pGuarded = &steps;
    g_dwDoneAt = GetTickCount();
    g_bGuardClosed = false;
    // Without a window the timer gets a new id, which KillTimer needs, and it ticks only while
    // messages are dispatched.
    const UINT_PTR guard = SetTimer(nullptr, 0, 100, GuardTick);
    const std::vector<int> results = EnableWithSheet(steps);
    KillTimer(nullptr, guard);
    g_pGuarded = nullptr;
    EXPECT_FALSE(g_bGuardClosed) << "the sheet stayed open after the last step";
    m_Notices = Notices();
    // Pending transfers are dropped before the source is disabled, as TWAIN's states require.
    // Neither result is checked; the state is set to 4 regardless.
    TW_PENDINGXFERS pending = {};
    Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
    TW_USERINTERFACE ui = {FALSE, FALSE, m_hHost};
    Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    theApp.m_TwainState = 4;
    return results;
}

HWND CustomPageTest::Page()
{
    return CurrentPage(FindPropertySheet());
}

HWND CustomPageTest::Item(int id)
{
    return GetDlgItem(Page(), id);
}

std::vector<std::string> CustomPageTest::Entries(int id)
{
    HWND list = Item(id);
    std::vector<std::string> entries;
    const int count = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const int length = static_cast<int>(SendMessageA(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0));
        std::string text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
        SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text[0]));
        text.resize(strlen(text.c_str()));
        entries.push_back(text);
    }
    return entries;
}

// CB_ERR, which is -1, means that no entry is selected.
int CustomPageTest::Selection(int id)
{
    return static_cast<int>(SendMessageA(Item(id), CB_GETCURSEL, 0, 0));
}

bool CustomPageTest::Checked(int id)
{
    return SendMessageA(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int CustomPageTest::SliderPos(int id)
{
    return static_cast<int>(SendMessageA(Item(id), TBM_GETPOS, 0, 0));
}

std::string CustomPageTest::ScanFile(const char* name)
{
    return ProfileFixture::ScanFolder() + name;
}

std::vector<uint8_t> CustomPageTest::GreyPicture(uint8_t level)
{
    const int size = 200;
    // Rows are padded to multiples of 4 bytes: 200 pixels take 600 bytes, which needs no padding.
    const size_t stride = (size * 3 + 3) / 4 * 4;
    // Pixels per metre: 1000000 / 254 gives 3937, so the picture measures about two inches each
    // way.
    const int32_t dpi100 = 100 * 10000 / 254;
    return BmpMaker().Bits(24).Size(size, size).Resolution(dpi100, dpi100)
        .Pixels(std::vector<uint8_t>(stride * size, level)).Build();
}

// A missing file, an empty one and a short read all give an empty vector, so callers cannot tell
// them apart.
std::vector<uint8_t> CustomPageTest::FileBytes(const std::string& path)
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
