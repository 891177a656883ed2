// Identity and open details that only the source's own state shows: the
// language chosen for a system, the profile names and the OEM profile.
#include <windows.h>

#include "inprocess_fixture.h"
#include "source/core/system_language.h"

namespace {

// What the replaced system query returns. A test changes it before a call to play a system in
// another language.
LANGID g_FakeSystemLanguage = 0x0409;
LANGID FakeSystemLanguage()
{
    return g_FakeSystemLanguage;
}

// Redirects the source's pointer to the system language query, so the tests do not depend on the
// machine they run on.
class IdentityTest : public InProcessTest {
protected:
    void SetUp() override
    {
        InProcessTest::SetUp();
        m_Saved = g_pfnSystemDefaultLangID;
        g_pfnSystemDefaultLangID = FakeSystemLanguage;
    }
    void TearDown() override
    {
        // The pointer is global and must be put back, or later tests would go on seeing the fake
        // language.
        g_pfnSystemDefaultLangID = m_Saved;
        InProcessTest::TearDown();
    }
    LANGID (*m_Saved)();
};

TEST_F(IdentityTest, LanguageStoredForEachSystemLanguage)
{
    // Mostly the primary language in the low ten bits decides: 0x0409 and 0x0809 both hold 9 and
    // give 1210. Chinese, primary language 4, is split by region: 0x0404, 0x0C04 and 0x1004 give
    // 1215, but 0x0804 and 0x1404 give 1216. Languages without an entry of their own, such as
    // 0x0419, and 0 fall back to 1210.
    const std::pair<LANGID, int> cases[] = {
        {0x0409, 1210}, {0x0809, 1210}, {0x040C, 1211}, {0x080C, 1211}, {0x0C0A, 1212}, {0x040A, 1212},
        {0x0410, 1213}, {0x0407, 1214}, {0x0807, 1214}, {0x0404, 1215}, {0x0C04, 1215}, {0x1004, 1215},
        {0x0804, 1216}, {0x1404, 1216}, {0x0411, 1217}, {0x0413, 1218}, {0x0813, 1218}, {0x0419, 1210},
        {0x0416, 1210}, {0x0000, 1210},
    };
    for (const auto& c : cases) {
        // Needed in each round: a language already stored is kept, so without the reset the first
        // result would stay for all cases.
        ProfileFixture::Reset();
        g_FakeSystemLanguage = c.first;
        TW_IDENTITY id;
        ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id));
        EXPECT_EQ(std::to_string(c.second), ProfileFixture::Read("MAIN", "Language")) << std::hex << c.first;
    }
}

TEST_F(IdentityTest, AChosenLanguageStays)
{
    ProfileFixture::Write("MAIN", "Language", "1214");
    // This system language would give 1217 if nothing were stored; the 1214 has to survive.
    g_FakeSystemLanguage = 0x0411;
    TW_IDENTITY id;
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id));
    EXPECT_EQ("1214", ProfileFixture::Read("MAIN", "Language"));
}

TEST_F(IdentityTest, GetLeavesTheFrameworksProfileAndAnOpenSessionAlone)
{
    // Stands for a name the host application set before it used the source.
    theApp.SetProfileName("HOSTAPP.INI");
    TW_IDENTITY id;
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id));
    EXPECT_STREQ("HOSTAPP.INI", theApp.GetProfileName());

    ProfileFixture::Write("Drivers", "Driver00", CFakeDevices::Path("fake_a.dll").c_str());
    theApp.SetHelpFilePath("HOSTAPP.HLP");
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_Source));
    // Copied as text, so that the checks below compare with the name as it was right after the
    // open.
    const std::string sessionProfile = theApp.GetProfileName();
    EXPECT_EQ(ProfileFixture::ProfilePath(), sessionProfile);
    EXPECT_EQ(ProfileFixture::ScanFolder() + "VX_210.hlp", theApp.GetHelpFilePath());

    // A query during an open session must not reset the session's names either.
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id));
    EXPECT_EQ(sessionProfile, theApp.GetProfileName());
    EXPECT_EQ(sessionProfile, theApp.m_szIniPath);

    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr));
    // The open replaced both names, and closing brings back those from before it.
    EXPECT_STREQ("HOSTAPP.INI", theApp.GetProfileName());
    EXPECT_STREQ("HOSTAPP.HLP", theApp.GetHelpFilePath());
}

TEST_F(IdentityTest, AFailedOpenThenASuccessfulOneRestoresTheFrameworksNames)
{
    theApp.SetProfileName("HOSTAPP.INI");
    ProfileFixture::Write("Drivers", "Driver00", CFakeDevices::Path("fake_a.dll").c_str());
    // The library is there but reports no scanner, which makes the open fail with one message box.
    m_Fakes.Set("", "IO_HasScanner", 0);
    m_Boxes.Expect("OpenDS", IDOK);
    ASSERT_EQ(TWRC_FAILURE, Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_Source));
    m_Fakes.Set("", "IO_HasScanner", 1);
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_Source));
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr));
    // If the failed open left its own profile name behind, the second one would save that as the
    // host's, and closing would restore the wrong name.
    EXPECT_STREQ("HOSTAPP.INI", theApp.GetProfileName());
}

// With the OEM value at 1 the profile takes its name from the first eight characters of the host's
// product name, with blanks and characters not allowed in file names turned into underscores.
TEST_F(IdentityTest, OemProfileIsNamedAfterTheHost)
{
    // Traced for the third case: the first eight characters of a:b/c*d?efgh are a:b/c*d?, which
    // become a_b_c_d_ before the extension is added. A name shorter than eight, like Abcd, is used
    // whole.
    const std::pair<const char*, const char*> cases[] = {
        {"Scan Test Host", "Scan_Tes.INI"},  // eleven or more characters, a blank fifth
        {"Abcd", "Abcd.INI"},
        {"a:b/c*d?efgh", "a_b_c_d_.INI"},
        {"x\\y<z>|\"", "x_y_z___.INI"},
    };
    for (const auto& c : cases) {
        ProfileFixture::Reset();
        ProfileFixture::Write("Drivers", "Driver00", CFakeDevices::Path("fake_a.dll").c_str());
        ProfileFixture::Write("Scan Settings", "OEM", "1");
        // Clears what is left of a longer name from the round before.
        memset(m_App.ProductName, 0, sizeof(m_App.ProductName));
        strcpy(m_App.ProductName, c.first);
        ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_Source));
        EXPECT_STREQ(c.second, theApp.m_szIniPath);
        EXPECT_STREQ(c.second, theApp.GetProfileName());
        ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr));
    }
}

TEST_F(IdentityTest, OemValueIsReadAsSixteenBits)
{
    ProfileFixture::Write("Drivers", "Driver00", CFakeDevices::Path("fake_a.dll").c_str());
    // 65537 is 0x10001, and its low 16 bits are 1, so the OEM naming applies.
    ProfileFixture::Write("Scan Settings", "OEM", "65537");
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_Source));
    EXPECT_STREQ("Scan_Tes.INI", theApp.m_szIniPath);
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr));

    // 2 does not switch it on, and the usual profile is used.
    ProfileFixture::Write("Scan Settings", "OEM", "2");
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_Source));
    EXPECT_EQ(ProfileFixture::ProfilePath(), theApp.m_szIniPath);
}

TEST_F(IdentityTest, UnterminatedHostStringsAreCutAndTerminated)
{
    ProfileFixture::Write("Drivers", "Driver00", CFakeDevices::Path("fake_a.dll").c_str());
    ProfileFixture::Write("Scan Settings", "OEM", "1");
    // Fills every string of the host's identity to its last byte with no terminator, so a plain
    // string copy would run on past the field.
    memset(&m_App, 'x', sizeof(m_App));
    TW_IDENTITY source;
    memset(&source, 'y', sizeof(source));
    // Ten bytes are the nine characters and the terminator, so the requested name still matches
    // while the other strings stay unterminated.
    memcpy(source.ProductName, "Norvl 210", 10);
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source));
    // These TWAIN strings are 34 bytes long, which leaves 33 characters once the last byte is made
    // the terminator.
    EXPECT_EQ(33u, strlen(theApp.m_AppIdentity.ProductName));
    EXPECT_EQ(33u, strlen(theApp.m_AppIdentity.Manufacturer));
    EXPECT_EQ(33u, strlen(theApp.m_AppIdentity.Version.Info));
    EXPECT_STREQ("xxxxxxxx.INI", theApp.m_szIniPath);
}

TEST_F(IdentityTest, OpenWithAMissingOriginCopiesNothing)
{
    ProfileFixture::Write("Drivers", "Driver00", CFakeDevices::Path("fake_a.dll").c_str());
    // A name from before, to show that the failed open did not overwrite the stored identity.
    strcpy(theApp.m_AppIdentity.ProductName, "Earlier Host");
    // The requested identity is not copied either, so the name check fails.
    EXPECT_EQ(TWRC_FAILURE, DS_Entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_Source));
    EXPECT_STREQ("Earlier Host", theApp.m_AppIdentity.ProductName);
}

}  // namespace
