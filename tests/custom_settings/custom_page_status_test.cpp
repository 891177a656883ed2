// The page's status texts, the paper sensor in each language's wording and
// the free space of the scan folder's drive, and its context help.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "custom_settings_fixture.h"
#include "source/core/data_source_app.h"
#include "tests/support/profile_fixture.h"

namespace {

TEST_F(CustomSettingsTest, ThePaperSensorInTheStatusLine)
{
    OpenOn("fake_a.dll");
    const struct {
        int language;
        int sensor;
        const char* expected;
    } cases[] = {
        {LangEnglish, 1, "  Paper sensor=1"},
        {LangEnglish, 0, "  Paper sensor=0"},
        {LangDutch, 1, "Papiersensor = 1"},
    };
    for (const auto& c : cases) {
        ProfileFixture::WriteInt("MAIN", "Language", c.language);
        m_Fakes.Set("", "IO_IsPaperOn", c.sensor);
        Plant(Plain());
        std::string status;
        CSheetSteps steps;
        ShowCustomPage(steps);
        // The first reading comes with the first tick of the page's timer.
        WaitUntil(steps, [&c] { return Text(kStatusText) == c.expected; }, 3000);
        steps.Do([&] { status = Text(kStatusText); });
        Close(steps);
        Run(steps);
        EXPECT_EQ(c.expected, status) << "language " << c.language;
    }
}

// The free megabytes of the drive of path, as the page is to count them.
long long FreeMegabytes(const std::string& path)
{
    ULARGE_INTEGER available = {}, total = {}, free = {};
    if (!GetDiskFreeSpaceExA(path.substr(0, 3).c_str(), &available, &total, &free))
        return -1;
    return static_cast<long long>(free.QuadPart / 1000000ull);
}

TEST_F(CustomSettingsTest, FreeDiskSpaceOfTheScanFolder)
{
    OpenOn("fake_a.dll");
    Plant(Plain());
    std::string text;
    long long mine = -1;
    CSheetSteps steps;
    ShowCustomPage(steps);
    steps.Do([&] {
        text = Text(kFreeSpaceText);
        mine = FreeMegabytes(ProfileFixture::ScanFolder());
    });
    Close(steps);
    Run(steps);
    ASSERT_GT(mine, 0);
    long long shown = -1;
    char unit[8] = "";
    ASSERT_EQ(2, sscanf(text.c_str(), "Free disk space: %lld %7s", &shown, unit)) << text;
    EXPECT_STREQ("MB", unit);
    // Other programs write to the drive meanwhile; a count in units of
    // 2^20 bytes, or one cut at 4 GB, is further off than this.
    EXPECT_NEAR(static_cast<double>(mine), static_cast<double>(shown), 64 + mine / 200.0) << text;
}

TEST_F(CustomSettingsTest, FreeDiskSpaceThatCannotBeRead)
{
    OpenOn("fake_a.dll");
    // A drive letter the prefix does not have.
    char root[] = "B:\\";
    for (; root[0] < 'Y'; ++root[0]) {
        ULARGE_INTEGER a, t, f;
        if (GetDriveTypeA(root) == DRIVE_NO_ROOT_DIR && !GetDiskFreeSpaceExA(root, &a, &t, &f))
            break;
    }
    ASSERT_LT(root[0], 'Y');
    // The page finds the scan folder's drive through the help file's path.
    const std::string saved = theApp.GetHelpFilePath();
    theApp.SetHelpFilePath((std::string(root) + "dravik\\scanner\\VX_210.hlp").c_str());
    Plant(Plain());
    std::string text;
    CSheetSteps steps;
    ShowCustomPage(steps);
    steps.Do([&] { text = Text(kFreeSpaceText); });
    Close(steps);
    Run(steps);
    theApp.SetHelpFilePath(saved.c_str());
    EXPECT_EQ("Free disk space xxxxx MB", text);
}

TEST_F(CustomSettingsTest, ContextHelpOfTheControls)
{
    OpenOn("fake_a.dll");
    Plant(Plain());
    const struct {
        int control;
        std::vector<DWORD_PTR> contexts;
    } cases[] = {
        {1131, {17051}}, {1133, {17051}}, {1134, {17051}}, {1017, {17052}}, {1042, {17052}}, {1015, {17053}},
        {1053, {17053}}, {1019, {17073}}, {1023, {17073}}, {1113, {17073}}, {1033, {17074}}, {1020, {17075}},
        {1024, {17075}}, {1114, {17075}}, {1021, {17076}}, {1025, {17076}}, {1115, {17076}}, {1022, {17078}},
        {1028, {17078}}, {1045, {17078}}, {1027, {17079}}, {1031, {17079}}, {1046, {17079}}, {1026, {19063}},
        {1069, {78011}}, {1101, {78011}},
        // Not in the table: nothing, not even the sheet's general topic.
        {881, {}},       {882, {}},       {889, {}},       {887, {}},       {885, {}},       {890, {}},
        {700, {}},       {1104, {}},      {1139, {}},      {1110, {}},      {2, {}},         {4321, {}},
    };
    std::vector<std::vector<HelpRequest>> seen;
    std::vector<LRESULT> answers;
    CSheetSteps steps;
    ShowCustomPage(steps);
    steps.Do([&] {
        HWND page = Page();
        for (const auto& c : cases) {
            s_Help.clear();
            HELPINFO info = {};
            info.cbSize = sizeof(info);
            info.iContextType = HELPINFO_WINDOW;
            info.iCtrlId = c.control;
            info.hItemHandle = GetDlgItem(page, c.control);
            answers.push_back(SendMessageA(page, WM_HELP, 0, reinterpret_cast<LPARAM>(&info)));
            seen.push_back(s_Help);
        }
    });
    Close(steps);
    Run(steps);
    ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), seen.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        std::vector<DWORD_PTR> contexts;
        for (const HelpRequest& r : seen[i]) {
            EXPECT_EQ(static_cast<UINT>(HELP_CONTEXTPOPUP), r.command) << "control " << cases[i].control;
            contexts.push_back(r.context);
        }
        EXPECT_EQ(cases[i].contexts, contexts) << "control " << cases[i].control;
        EXPECT_TRUE(answers[i]) << "control " << cases[i].control << ": the request is handled";
    }
}

}  // namespace
