// The information page in the sheet of MSG_ENABLEDS: what the library's
// hardware check reports, and the version and date of the library file in
// the system folder.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "sheet_fixture.h"
#include "source/core/device_library.h"
#include "source/ui/localized_text.h"
#include "source/ui/sheet_res.h"
#include "tools/host/twain_host.h"

namespace {

// Plants a library file in the system folder, opens the sheet, turns to the page at index 2 and
// compares its texts with what the file and the library's check should give. Show makes one full
// pass from enabling to disabling the source and hands the texts back as an InfoView, so a test
// can call it repeatedly while the source stays open. A planted file must be in place before Show,
// as the texts are read during that pass.
struct InfoView {
    std::string interfaceText, address, model, version, date, state, about;
};

class InfoPageTest : public SheetFixture {
protected:
    void SetUp() override
    {
        // The delete gives each test a start without a planted file, whatever an earlier run left
        // in the folder.
        SheetFixture::SetUp();
        char folder[MAX_PATH] = "";
        GetSystemDirectoryA(folder, sizeof(folder));
        m_strPlanted = std::string(folder) + "\\VX_210.dll";
        DeleteFileA(m_strPlanted.c_str());
    }
    void TearDown() override
    {
        DeleteFileA(m_strPlanted.c_str());
        SheetFixture::TearDown();
    }

    // A library file of the given version resource, modified at local noon
    // of that day.
    void Plant(const char* builtFile, WORD year, WORD month, WORD day)
    {
        ASSERT_TRUE(CopyFileA((CTwainHost::ProgramDir() + builtFile).c_str(), m_strPlanted.c_str(), FALSE))
            << builtFile << " is not built";
        // Noon keeps the date stable: LocalFileTimeToFileTime applies the daylight saving in force
        // now rather than that of the given day, and an hour's shift from 12:00 stays within the
        // same day.
        SYSTEMTIME local = {};
        local.wYear = year;
        local.wMonth = month;
        local.wDay = day;
        local.wHour = 12;
        FILETIME localTime, utc;
        SystemTimeToFileTime(&local, &localTime);
        LocalFileTimeToFileTime(&localTime, &utc);
        HANDLE file = CreateFileA(m_strPlanted.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        // Only the last-write time is set; the null arguments leave the creation and access times
        // alone.
        SetFileTime(file, nullptr, nullptr, &utc);
        CloseHandle(file);
    }

    // The page's texts as it shows them on its first activation.
    InfoView Show()
    {
        InfoView view;
        theApp.m_TwainState = 4;
        // The steps are only queued here and run while EnableWithSheet has the sheet open. They
        // fill view by reference, so view has to outlive that call.
        CSheetSteps steps;
        WaitForSheet(steps, 0);
        // Posted, so the step returns at once; the next step then waits until page 2 is the
        // current one before its controls are read.
        steps.Do([] { PostMessageA(FindPropertySheet(), PSM_SETCURSEL, 2, 0); });
        WaitForSheet(steps, 2);
        steps.Do([&view] {
            HWND page = CurrentPage(FindPropertySheet());
            view = {ItemText(page, IDC_INFO_INTERFACE), ItemText(page, IDC_INFO_ADDRESS), ItemText(page, IDC_INFO_MODEL),
                    ItemText(page, IDC_INFO_VERSION), ItemText(page, IDC_INFO_DATE), ItemText(page, IDC_INFO_STATE),
                    ItemText(page, IDC_INFO_ABOUT)};
        });
        Key(steps, VK_ESCAPE);
        EnableWithSheet(steps);
        Notices();
        DisableSource();
        return view;
    }

    std::string m_strPlanted;
};

// The low byte of 300 (0x12C) is 0x2C, which is 44. Month and day come without leading zeros, so 5
// March reads "2007-3-5".
TEST_F(InfoPageTest, APlantedLibraryFilesVersionAndDate)
{
    const struct {
        const char* file;
        WORD year, month, day;
        const char* version;
        const char* date;
    } cases[] = {
        {"VX_310.dll", 2007, 3, 5, "3.3.4.0", "2007-3-5"},
        // Each part shows the low byte of its half: 300 shows as 44.
        {"planted_version.dll", 2011, 12, 24, "3.44.4.0", "2011-12-24"},
    };
    // One open serves both cases, because Show disables the source at its end and Plant overwrites
    // the file of the case before.
    OpenOnFake();
    for (const auto& c : cases) {
        Plant(c.file, c.year, c.month, c.day);
        const InfoView view = Show();
        EXPECT_EQ(c.version, view.version) << c.file;
        EXPECT_EQ(c.date, view.date) << c.file;
        // The fake's texts, cut to the page's buffers; no address.
        EXPECT_EQ("USB 1.1 (fake)", view.interfaceText);
        EXPECT_EQ("Norvl 210 test scanner model name text, 51 chars.", view.model);
        EXPECT_EQ("---", view.address);
        EXPECT_EQ("Unknown", view.state);
        EXPECT_EQ(TextAbout.text[0], view.about);
    }
}

TEST_F(InfoPageTest, OnTheSimulatorAFileWithoutAVersionLeavesTheTemplateTexts)
{
    OpenOnSimulator();
    const struct {
        const char* contents;  // null: no file at all
    } cases[] = {{nullptr}, {"not a library"}};
    // Both cases must give the same version and date: with no file there is nothing to read, and
    // the plain text file exists but holds no version resource.
    for (const auto& c : cases) {
        DeleteFileA(m_strPlanted.c_str());
        if (c.contents) {
            HANDLE file = CreateFileA(m_strPlanted.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, file);
            DWORD written = 0;
            WriteFile(file, c.contents, static_cast<DWORD>(strlen(c.contents)), &written, nullptr);
            CloseHandle(file);
        }
        const InfoView view = Show();
        // The simulator's scanner answers the check.
        EXPECT_NE("N/A", view.interfaceText);
        EXPECT_NE("Released", view.model);
        EXPECT_EQ("3.3.4.0", view.version) << (c.contents ? c.contents : "no file");
        EXPECT_EQ("2003-11-26", view.date) << (c.contents ? c.contents : "no file");
    }
}

TEST_F(InfoPageTest, WithoutALibraryTheFailureTexts)
{
    Plant("VX_310.dll", 2007, 3, 5);
    const struct {
        bool library;  // loaded, its check failing; else no library at all
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        OpenOnFake();
        if (c.library)
            m_Fakes.Set("", "IO_HardwareCheck", 0);
        else
            FreeDeviceLibrary();
        const InfoView view = Show();
        EXPECT_EQ("N/A", view.interfaceText);
        EXPECT_EQ("0x???", view.address);
        EXPECT_EQ("N/A", view.state);
        EXPECT_EQ("Released", view.model);
        EXPECT_EQ("3.3.4.0", view.version);
        EXPECT_EQ("2003-11-26", view.date);
        // Each case opens the source anew, so it is closed here, and the check is set back to
        // succeed before the next open.
        IdentityCloseDS(nullptr);
        m_Fakes.Set("", "IO_HardwareCheck", 1);
    }
}

}  // namespace
