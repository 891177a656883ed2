// Opening and closing a session through DS_Entry, with fake device libraries.
#include <windows.h>

#include <string>

#include "session_fixture.h"

namespace {

std::string Fake(const char* name)
{
    return CFakeDevices::Path(name);
}

// One row of the open table: the product asked for, the scanner's answer and the driver list, with
// the outcome they must give.
struct OpenCase {
    const char* name;
    const char* requestedProduct;
    int hasScanner;
    std::vector<std::string> drivers;
    TW_UINT16 rc;
    // Compared only when the open fails; the success rows carry a value that is not looked at.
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
        // Read before SessionIsOpen, whose own call would replace the condition code of the open.
        EXPECT_EQ(c.cc, m_Host.ConditionCode());
    }
    // The state has to agree with the result: a failed open may not leave the source in state 4.
    EXPECT_EQ(c.rc == TWRC_SUCCESS, SessionIsOpen());

    ASSERT_EQ(c.boxCaptions.size(), m_Boxes.Seen().size()) << m_Boxes.Describe();
    for (const SeenDialog& box : m_Boxes.Seen()) {
        // The boxes only inform, so they offer no Cancel.
        EXPECT_FALSE(box.hasCancel);
        if (box.caption == "OpenDS") {
            EXPECT_EQ(kNoScannerText, box.text);
        }
    }
}

// The failures share one condition code, and the boxes tell them apart. A wrong product name is
// refused without a box, a missing scanner shows one, and a library that does not load shows its
// own box before the general one.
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

// No CloseDS comes between the two opens, so the second succeeds only if the first undid its own
// work.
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

// Closing in state 3 is no error, which is why the fixture's teardown can close without asking.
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
    // One unload is expected over the open and the close together, although the open both probes
    // and uses the library.
    EXPECT_EQ(1, m_Fakes.Count("fake_a.dll", "unload"));
    EXPECT_EQ(TWRC_SUCCESS, m_Host.OpenDS());
    EXPECT_TRUE(SessionIsOpen());
}

TEST_F(SessionTest, SecondOpenWhileOpenChangesNothing)
{
    SetDrivers({Fake("fake_a.dll")});
    ASSERT_EQ(TWRC_SUCCESS, m_Host.OpenDS());
    // From here on the log holds only what the refused open does, which must be nothing.
    m_Fakes.ClearLog();

    // Were the identities copied again, this host name would stop the posts.
    m_Host.SetHostProductName("Twacker_32");
    m_Host.SetSourceProductName("Something else");
    EXPECT_EQ(TWRC_FAILURE, m_Host.OpenDS());
    EXPECT_EQ(TWCC_MAXCONNECTIONS, m_Host.ConditionCode());
    EXPECT_TRUE(SessionIsOpen());
    EXPECT_TRUE(m_Fakes.Log().empty()) << m_Fakes.DescribeLog();

    // The queue is emptied first, so the one message counted below comes from the single status
    // call between the two reads.
    CTwainHost::TakeQueuedMessages();
    m_Host.ConditionCode();
    EXPECT_EQ(1u, CTwainHost::TakeQueuedMessages().size());
}

// ds_session_holder in a process of its own, its report read from a pipe.
// Whatever failed first, the process is released and gone by the end.
class CHolderProcess {
public:
    CHolderProcess()
    {
        // Both events are manual-reset, so a signal given before the other side waits is not lost.
        // Their names are the ones Start puts on the command line.
        m_hReady = CreateEventA(nullptr, TRUE, FALSE, "SessionTestReady");
        m_hRelease = CreateEventA(nullptr, TRUE, FALSE, "SessionTestRelease");
    }
    ~CHolderProcess()
    {
        // The release comes first, since a process still holding its session would otherwise sit
        // out the whole wait below.
        Release();
        // Null when Start was not called or could not create the process; there is nothing to wait
        // for then.
        if (m_Process.hProcess) {
            if (WaitForSingleObject(m_Process.hProcess, 30000) != WAIT_OBJECT_0)
                TerminateProcess(m_Process.hProcess, 1);
            CloseHandle(m_Process.hThread);
            CloseHandle(m_Process.hProcess);
        }
        if (m_hOutput)
            CloseHandle(m_hOutput);
        CloseHandle(m_hReady);
        CloseHandle(m_hRelease);
    }
    // A copy would close the same handles a second time.
    CHolderProcess(const CHolderProcess&) = delete;
    CHolderProcess& operator=(const CHolderProcess&) = delete;

    // "open", or "hold" until released.
    bool Start(const char* mode)
    {
        // The child can write to the pipe only through an inherited handle, so the pipe is created
        // inheritable.
        SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
        HANDLE write = nullptr;
        if (!CreatePipe(&m_hOutput, &write, &inherit, 0))
            return false;
        // Both ends came out inheritable, and the child needs only the write end.
        SetHandleInformation(m_hOutput, HANDLE_FLAG_INHERIT, 0);
        // The program's path is quoted because its directory may contain blanks.
        std::string cmd = "\"" + CTwainHost::ProgramDir() + "ds_session_holder.exe\" " + mode +
                          " SessionTestReady SessionTestRelease";
        STARTUPINFOA si = {sizeof(si)};
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = write;
        si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        // Handle inheritance has to be on for the child to receive the standard handles set above.
        // The command line is passed as a writable buffer, as the function's parameter demands.
        const BOOL started = CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &m_Process);
        // Our copy of the write end must go. While it is open the pipe never reports its end, and
        // Report would block after the child has exited.
        CloseHandle(write);
        return started != FALSE;
    }
    bool WaitReady() { return WaitForSingleObject(m_hReady, 30000) == WAIT_OBJECT_0; }
    void Release() { SetEvent(m_hRelease); }
    // Its exit code, once it has ended; 99 when it has not.
    DWORD Finish()
    {
        DWORD code = 99;
        if (WaitForSingleObject(m_Process.hProcess, 30000) == WAIT_OBJECT_0)
            GetExitCodeProcess(m_Process.hProcess, &code);
        return code;
    }
    // What it printed, its open's outcome.
    std::string Report()
    {
        std::string out;
        char chunk[256];
        DWORD got = 0;
        // Reads until the last write handle is closed, which happens when the child exits. Call it
        // after Finish, or it blocks for as long as the child runs.
        while (ReadFile(m_hOutput, chunk, sizeof(chunk), &got, nullptr) && got)
            out.append(chunk, got);
        // The line end is dropped so that the text compares equal to OpenReport.
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
            out.pop_back();
        return out;
    }

private:
    HANDLE m_hReady;
    HANDLE m_hRelease;
    HANDLE m_hOutput = nullptr;
    PROCESS_INFORMATION m_Process = {};
};

// Must match the holder's output to the letter. Success gives "open rc 0 cc 0", and a refusal for
// a taken session gives "open rc 1 cc 4".
std::string OpenReport(TW_UINT16 rc, TW_UINT16 cc)
{
    return "open rc " + std::to_string(rc) + " cc " + std::to_string(cc);
}

TEST_F(SessionTest, AnotherProcessHoldingTheSessionRefusesTheOpen)
{
    SetDrivers({Fake("fake_a.dll")});
    CHolderProcess holder;
    ASSERT_TRUE(holder.Start("hold"));
    // Without this wait our open could come before the holder's and win the session.
    ASSERT_TRUE(holder.WaitReady());

    EXPECT_EQ(TWRC_FAILURE, m_Host.OpenDS());
    EXPECT_EQ(TWCC_MAXCONNECTIONS, m_Host.ConditionCode());
    EXPECT_EQ(0, m_Fakes.Count("", "load")) << "no library is loaded for a refused open";

    holder.Release();
    // Waiting for the exit makes sure that the session is free before the open at the end of the
    // test.
    EXPECT_EQ(0u, holder.Finish()) << "the other process opened its session";
    EXPECT_EQ(OpenReport(TWRC_SUCCESS, TWCC_SUCCESS), holder.Report());

    // The other session is over, and the refused open kept no stale state.
    EXPECT_EQ(TWRC_SUCCESS, m_Host.OpenDS());
}

TEST_F(SessionTest, OurSessionRefusesAnotherProcess)
{
    SetDrivers({Fake("fake_a.dll")});
    ASSERT_EQ(TWRC_SUCCESS, m_Host.OpenDS());
    // In this mode the process tries one open and ends by itself, with no release needed.
    CHolderProcess other;
    ASSERT_TRUE(other.Start("open"));
    // The exit code tells only that the open failed; the report below tells why.
    EXPECT_EQ(1u, other.Finish());
    // Refused for our session, not for a failed load or a missing scanner.
    EXPECT_EQ(OpenReport(TWRC_FAILURE, TWCC_MAXCONNECTIONS), other.Report());
    // Its refused open did not take our ownership away.
    EXPECT_TRUE(SessionIsOpen());
    // Closing and opening again shows that the refused process left nothing behind that blocks the
    // session.
    EXPECT_EQ(TWRC_SUCCESS, m_Host.CloseDS());
    EXPECT_EQ(TWRC_SUCCESS, m_Host.OpenDS());
}

TEST_F(SessionTest, LoadingTheSourceDeletesTheOldDeviceLog)
{
    // The fixture has already loaded the source, and the deletion under test happens on loading.
    m_Host.Unload();
    HANDLE f = CreateFileA("c:\\vevazuz.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, f);
    // The file was opened without sharing, so it could not be deleted while this handle is open.
    CloseHandle(f);
    ASSERT_TRUE(m_Host.Load());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("c:\\vevazuz.txt"));
}

TEST_F(SessionTest, IdentityDescribesTheSource)
{
    TW_IDENTITY id;
    // The filler makes a field that was left unwritten stand out, where zeroed memory could pass
    // for an Id of 0.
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
    // Control (1) and image (2) groups together.
    EXPECT_EQ(3u, id.SupportedGroups);
    EXPECT_STREQ("Dravik Inc.", id.Manufacturer);
    EXPECT_STREQ("Norvale", id.ProductFamily);
    EXPECT_STREQ("Norvl 210", id.ProductName);
}

// The first call fills in the missing key. The value is then changed to one the call would not
// choose here, so a second write would show.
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
    // The file name is the first eight characters of the host name set below, with the blank
    // turned into an underscore.
    const std::string oem = ProfileFixture::WindowsDir() + "Scan_Tes.INI";
    // A run that stopped at a failed assertion leaves the file behind, so it is removed here as
    // well as at the end.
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
    // The profile counts in hundredths. Top 100 is 1.0, where the unused profile's 200 would give
    // 2. Left 150 is 1.5, a whole part of 1 and a fraction of 0.5 * 65536 = 32768.
    EXPECT_EQ(1, layout.Frame.Top.Whole);
    EXPECT_EQ(1, layout.Frame.Left.Whole);
    EXPECT_EQ(32768, layout.Frame.Left.Frac);
    ProfileFixture::Remove(oem);
}

TEST_F(SessionTest, EveryLibraryVariantOpensAndClosesWithoutACrash)
{
    const struct {
        const char* fake;
        TW_UINT32 pixelTypes;  // BW and grey; colour too when the library tells it
    } variants[] = {
        {"fake_bare.dll", 2},  // neither IO_IsCapableOf nor IO_TrueColor
        {"fake_nocapable.dll", 3},  // IO_TrueColor says colour
        {"fake_nopagedim.dll", 3}, {"fake_nocalneeded.dll", 3}, {"fake_nocalibrate.dll", 3}, {"fake_nohas.dll", 3},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.fake);
        // All variants run inside one test, so the profile is cleaned here for each; SetUp ran
        // only once.
        ProfileFixture::Reset();
        SetDrivers({CFakeDevices::Path(v.fake)});
        ASSERT_EQ(TWRC_SUCCESS, m_Host.OpenDS());
        TW_SETUPMEMXFER mem = {};
        EXPECT_EQ(TWRC_SUCCESS, m_Host.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &mem));
        EXPECT_EQ(64000u, mem.MinBufSize);
        EXPECT_EQ(2000000u, mem.MaxBufSize);
        TW_CAPABILITY cap = {ICAP_PIXELTYPE, 0, nullptr};
        ASSERT_EQ(TWRC_SUCCESS, m_Host.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap));
        ASSERT_EQ(TWON_ENUMERATION, cap.ConType);
        ASSERT_NE(nullptr, cap.hContainer);
        const TW_ENUMERATION* types = static_cast<const TW_ENUMERATION*>(GlobalLock(cap.hContainer));
        EXPECT_EQ(TWTY_UINT16, types->ItemType);
        // Has to stop on a mismatch, because the loop below reads as many items as the variant
        // promises.
        ASSERT_EQ(v.pixelTypes, types->NumItems);
        // The list is declared as bytes but holds 16-bit values, as the item type checked above
        // says.
        const TW_UINT16* items = reinterpret_cast<const TW_UINT16*>(types->ItemList);
        for (TW_UINT16 i = 0; i < v.pixelTypes; ++i)
            EXPECT_EQ(i, items[i]) << "item " << i;  // TWPT_BW, TWPT_GRAY, TWPT_RGB
        EXPECT_EQ(0u, types->DefaultIndex);
        // The container belongs to the caller, which unlocks and then frees it.
        GlobalUnlock(cap.hContainer);
        GlobalFree(cap.hContainer);
        // The source was opened but not enabled, so disabling must fail; success would mean it had
        // gone past state 4.
        EXPECT_EQ(TWRC_FAILURE, m_Host.DisableDS(nullptr));  // state 4
        EXPECT_EQ(TWRC_SUCCESS, m_Host.CloseDS());
    }
}

}  // namespace
