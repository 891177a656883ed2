// Opening and closing a session through DS_Entry, with fake device libraries.
#include <windows.h>

#include "session_fixture.h"

namespace {

std::string Fake(const char* name)
{
    return CFakeDevices::Path(name);
}

struct OpenCase {
    const char* name;
    const char* requestedProduct;
    int hasScanner;
    std::vector<std::string> drivers;
    TW_UINT16 rc;
    TW_UINT16 cc;
    std::vector<std::string> boxCaptions;
};

class OpenOutcome : public SessionTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenOutcome, ResultCodeStateAndBoxes)
{
    const OpenCase& c = GetParam();
    SetDrivers(c.drivers);
    m_Fakes.Set("", "IO_HasScanner", c.hasScanner);
    m_Host.SetSourceProductName(c.requestedProduct);
    for (const std::string& caption : c.boxCaptions)
        m_Boxes.Expect(caption.c_str(), IDOK);

    EXPECT_EQ(c.rc, m_Host.OpenDS());
    if (c.rc != TWRC_SUCCESS) {
        EXPECT_EQ(c.cc, m_Host.ConditionCode());
    }
    EXPECT_EQ(c.rc == TWRC_SUCCESS, SessionIsOpen());

    ASSERT_EQ(c.boxCaptions.size(), m_Boxes.Seen().size()) << m_Boxes.Describe();
    for (const SeenDialog& box : m_Boxes.Seen()) {
        EXPECT_FALSE(box.hasCancel);
        if (box.caption == "OpenDS") {
            EXPECT_EQ(kNoScannerText, box.text);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenOutcome,
    ::testing::Values(
        OpenCase{"Accepted", "Norvl 210", 1, {Fake("fake_a.dll")}, TWRC_SUCCESS, TWCC_SUCCESS, {}},
        OpenCase{"ProductNameInOtherCase", "nORVL 210", 1, {Fake("fake_a.dll")}, TWRC_SUCCESS, TWCC_SUCCESS, {}},
        OpenCase{"OtherProductName", "Norvl 310", 1, {Fake("fake_a.dll")}, TWRC_FAILURE, TWCC_NODS, {}},
        OpenCase{"ScannerNotFound", "Norvl 210", 0, {Fake("fake_a.dll")}, TWRC_FAILURE, TWCC_NODS, {"OpenDS"}},
        OpenCase{"NoLibrary", "Norvl 210", 1, {Fake("missing.dll")}, TWRC_FAILURE, TWCC_NODS,
                 {"load dll failure!", "OpenDS"}}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

TEST_F(SessionTest, FailedOpenReleasesEverythingSoTheNextOpenSucceedsWithoutClose)
{
    SetDrivers({Fake("fake_a.dll")});
    m_Fakes.Set("", "IO_HasScanner", 0);
    m_Boxes.Expect("OpenDS", IDOK);
    ASSERT_EQ(TWRC_FAILURE, m_Host.OpenDS());
    EXPECT_EQ(TWCC_NODS, m_Host.ConditionCode());
    // The library it loaded is gone again.
    EXPECT_EQ(m_Fakes.Count("fake_a.dll", "load"), m_Fakes.Count("fake_a.dll", "unload"));

    m_Fakes.Set("", "IO_HasScanner", 1);  // the scanner is switched on
    EXPECT_EQ(TWRC_SUCCESS, m_Host.OpenDS());
    EXPECT_TRUE(SessionIsOpen());
}

TEST_F(SessionTest, CloseWithoutOpenSucceedsInStateThree)
{
    EXPECT_EQ(TWRC_SUCCESS, m_Host.CloseDS());
    EXPECT_FALSE(SessionIsOpen());
}

TEST_F(SessionTest, CloseFreesTheLibraryAndAllowsAnotherOpen)
{
    SetDrivers({Fake("fake_a.dll")});
    ASSERT_EQ(TWRC_SUCCESS, m_Host.OpenDS());
    EXPECT_EQ(TWRC_SUCCESS, m_Host.CloseDS());
    EXPECT_FALSE(SessionIsOpen());
    EXPECT_EQ(1, m_Fakes.Count("fake_a.dll", "unload"));
    EXPECT_EQ(TWRC_SUCCESS, m_Host.OpenDS());
    EXPECT_TRUE(SessionIsOpen());
}

TEST_F(SessionTest, SecondOpenWhileOpenChangesNothing)
{
    SetDrivers({Fake("fake_a.dll")});
    ASSERT_EQ(TWRC_SUCCESS, m_Host.OpenDS());
    m_Fakes.ClearLog();

    // Were the identities copied again, this host name would stop the posts.
    m_Host.SetHostProductName("Twacker_32");
    m_Host.SetSourceProductName("Something else");
    EXPECT_EQ(TWRC_FAILURE, m_Host.OpenDS());
    EXPECT_EQ(TWCC_MAXCONNECTIONS, m_Host.ConditionCode());
    EXPECT_TRUE(SessionIsOpen());
    EXPECT_TRUE(m_Fakes.Log().empty()) << m_Fakes.DescribeLog();

    CTwainHost::TakeQueuedMessages();
    m_Host.ConditionCode();
    EXPECT_EQ(1u, CTwainHost::TakeQueuedMessages().size());
}

TEST_F(SessionTest, AnotherProcessHoldingTheSessionRefusesTheOpen)
{
    SetDrivers({Fake("fake_a.dll")});
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "SessionTestReady");
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, "SessionTestRelease");
    std::string cmd = "\"" + CTwainHost::ProgramDir() + "ds_session_holder.exe\" hold SessionTestReady SessionTestRelease";
    STARTUPINFOA si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ready, 30000));

    EXPECT_EQ(TWRC_FAILURE, m_Host.OpenDS());
    EXPECT_EQ(TWCC_MAXCONNECTIONS, m_Host.ConditionCode());
    EXPECT_EQ(0, m_Fakes.Count("", "load")) << "no library is loaded for a refused open";

    SetEvent(release);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 30000));
    DWORD exitCode = 99;
    GetExitCodeProcess(pi.hProcess, &exitCode);
    EXPECT_EQ(0u, exitCode) << "the other process opened its session";
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    CloseHandle(ready);
    CloseHandle(release);

    // The other session is over, and the refused open kept no stale state.
    EXPECT_EQ(TWRC_SUCCESS, m_Host.OpenDS());
}

TEST_F(SessionTest, OurSessionRefusesAnotherProcess)
{
    SetDrivers({Fake("fake_a.dll")});
    ASSERT_EQ(TWRC_SUCCESS, m_Host.OpenDS());
    std::string cmd = "\"" + CTwainHost::ProgramDir() + "ds_session_holder.exe\" open";
    STARTUPINFOA si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 30000));
    DWORD exitCode = 99;
    GetExitCodeProcess(pi.hProcess, &exitCode);
    EXPECT_EQ(1u, exitCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // Its refused open did not take our ownership away.
    EXPECT_TRUE(SessionIsOpen());
    EXPECT_EQ(TWRC_SUCCESS, m_Host.CloseDS());
    EXPECT_EQ(TWRC_SUCCESS, m_Host.OpenDS());
}

TEST_F(SessionTest, LoadingTheSourceDeletesTheOldDeviceLog)
{
    m_Host.Unload();
    HANDLE f = CreateFileA("c:\\vevazuz.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, f);
    CloseHandle(f);
    ASSERT_TRUE(m_Host.Load());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("c:\\vevazuz.txt"));
}

TEST_F(SessionTest, IdentityDescribesTheSource)
{
    TW_IDENTITY id;
    memset(&id, 0xcc, sizeof(id));
    ASSERT_EQ(TWRC_SUCCESS, m_Host.GetIdentity(&id));
    EXPECT_EQ(0u, id.Id);
    EXPECT_EQ(3, id.Version.MajorNum);
    EXPECT_EQ(3, id.Version.MinorNum);
    EXPECT_EQ(TWLG_USA, id.Version.Language);
    EXPECT_EQ(TWCY_USA, id.Version.Country);
    EXPECT_STREQ("1.00", id.Version.Info);
    EXPECT_EQ(1, id.ProtocolMajor);
    EXPECT_EQ(5, id.ProtocolMinor);
    EXPECT_EQ(3u, id.SupportedGroups);
    EXPECT_STREQ("Dravik Inc.", id.Manufacturer);
    EXPECT_STREQ("Norvale", id.ProductFamily);
    EXPECT_STREQ("Norvl 210", id.ProductName);
}

TEST_F(SessionTest, IdentityStoresALanguageOnlyWhenNoneIsChosen)
{
    TW_IDENTITY id;
    ASSERT_EQ(TWRC_SUCCESS, m_Host.GetIdentity(&id));
    EXPECT_EQ("1210", ProfileFixture::Read("MAIN", "Language"));  // an English system
    ProfileFixture::Write("MAIN", "Language", "1214");
    ASSERT_EQ(TWRC_SUCCESS, m_Host.GetIdentity(&id));
    EXPECT_EQ("1214", ProfileFixture::Read("MAIN", "Language"));
}

}  // namespace

namespace {

TEST_F(SessionTest, OemProfileInTheWindowsDirectoryHoldsTheSettings)
{
    const std::string oem = ProfileFixture::WindowsDir() + "Scan_Tes.INI";
    ProfileFixture::Remove(oem);
    SetDrivers({CFakeDevices::Path("fake_a.dll")});
    ProfileFixture::Write("Scan Settings", "OEM", "1");
    ProfileFixture::Write("Untitle_SET", "Top", "200");  // the scan folder's profile: not used
    ProfileFixture::Write("Untitle_SET", "Top", "100", oem);
    ProfileFixture::Write("Untitle_SET", "Left", "150", oem);

    m_Host.SetHostProductName("Scan Test Host");
    ASSERT_EQ(TWRC_SUCCESS, m_Host.OpenDS());
    TW_IMAGELAYOUT layout = {};
    ASSERT_EQ(TWRC_SUCCESS, m_Host.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout));
    EXPECT_EQ(1, layout.Frame.Top.Whole);
    EXPECT_EQ(1, layout.Frame.Left.Whole);
    EXPECT_EQ(32768, layout.Frame.Left.Frac);
    ProfileFixture::Remove(oem);
}

TEST_F(SessionTest, EveryLibraryVariantOpensAndClosesWithoutACrash)
{
    for (const char* fake : {"fake_bare.dll", "fake_nocapable.dll", "fake_nopagedim.dll", "fake_nocalneeded.dll",
                             "fake_nocalibrate.dll", "fake_nohas.dll"}) {
        ProfileFixture::Reset();
        SetDrivers({CFakeDevices::Path(fake)});
        ASSERT_EQ(TWRC_SUCCESS, m_Host.OpenDS()) << fake;
        TW_SETUPMEMXFER mem = {};
        EXPECT_EQ(TWRC_SUCCESS, m_Host.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &mem)) << fake;
        TW_CAPABILITY cap = {ICAP_PIXELTYPE, 0, nullptr};
        EXPECT_EQ(TWRC_SUCCESS, m_Host.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap)) << fake;
        GlobalFree(cap.hContainer);
        EXPECT_EQ(TWRC_FAILURE, m_Host.DisableDS(nullptr)) << fake;  // state 4
        EXPECT_EQ(TWRC_SUCCESS, m_Host.CloseDS()) << fake;
    }
}

}  // namespace
