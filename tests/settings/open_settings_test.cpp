// MSG_OPENDS loads the settings of the profile's current section, checked
// against the device library that the open found; DAT_IMAGELAYOUT then
// reports the loaded frame.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "source/core/data_source_app.h"
#include "source/core/ds_entry.h"
#include "tests/support/fake_script.h"
#include "tests/support/profile_fixture.h"
#include "tools/host/ui_automation.h"

namespace {

// Opens and closes the source through DS_Entry as a host would, with a fake device library behind
// it, and checks the record left in theApp.m_ScanSettings. SetUp resets the profile and names the
// driver. A test then sets the fake's answers and the profile keys before it sends MSG_OPENDS,
// because the settings are read during that call. TearDown closes the source and fails the test if
// a message box came up that the script did not expect.
class OpenSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProfileFixture::Reset();
        ProfileFixture::Write("Drivers", "Driver00", CFakeDevices::Path("fake_a.dll").c_str());
        memset(&m_App, 0, sizeof(m_App));
        strcpy(m_App.ProductName, "Settings Test Host");
        memset(&m_Source, 0, sizeof(m_Source));
        strcpy(m_Source.ProductName, "Norvl 210");
    }
    void TearDown() override
    {
        // The result is ignored, as a test may end with the source closed or with an open that
        // failed.
        Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr);
        EXPECT_EQ(0, m_Boxes.UnexpectedCount()) << m_Boxes.Describe();
    }

    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
    {
        return DS_Entry(&m_App, dg, dat, msg, data);
    }
    void Write(const char* section, const char* key, const char* value) { ProfileFixture::Write(section, key, value); }

    TW_IDENTITY m_App;
    TW_IDENTITY m_Source;
    CFakeDevices m_Fakes;
    CDialogScript m_Boxes;
};

double Inches(TW_FIX32 f)
{
    // Frac counts 65536ths, so Whole 0 with Frac 32768 gives 0.5.
    return f.Whole + f.Frac / 65536.0;
}

TEST_F(OpenSettingsTest, OpenLoadsTheChosenSettings)
{
    // The stored 1200 dpi and filter 1 pass the checks at open because the fake reports these
    // limits.
    m_Fakes.Set("", "resolution", 1200);
    m_Fakes.Set("", "IO_GetFilterNames", 1);
    const char* const chosen[][2] = {
        {"scan mode", "1"}, {"resolution", "1200"}, {"A_bright", "20"}, {"R_gamma", "15"}, {"Threshold", "90"},
        {"Filter Type", "1"}, {"Channel", "2"}, {"Inversion", "1"}, {"Top", "100"}, {"Left", "50"},
        {"Bottom", "900"}, {"Right", "700"}, {"scan size", "3"},
    };
    for (const auto& kv : chosen)
        Write("Untitle_SET", kv[0], kv[1]);

    // The filler makes sure that a value found below was written by the open and not left from an
    // earlier test.
    memset(&theApp.m_ScanSettings, 0x5A, sizeof(theApp.m_ScanSettings));
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_Source));
    const ScanSettings& s = theApp.m_ScanSettings;
    EXPECT_EQ(1, s.scanMode);
    EXPECT_EQ(1200, s.res);
    EXPECT_EQ(20, s.tone[0].bright);
    EXPECT_EQ(15, s.tone[1].gamma);
    // No key was written for this channel's gamma or for the next one's highlight, so their
    // defaults 10 and 255 load.
    EXPECT_EQ(10, s.tone[2].gamma);
    EXPECT_EQ(255, s.tone[3].highlight);
    EXPECT_EQ(90, s.threshold);
    EXPECT_EQ(1, s.filterType);
    EXPECT_EQ(2, s.channel);
    EXPECT_EQ(1, s.inversion);
    EXPECT_EQ(1, s.halftone);
    // The stored scan size 3 is not taken over.
    EXPECT_EQ(0, s.scanSize);

    TW_IMAGELAYOUT layout = {};
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout));
    // The record counts hundredths of an inch: left 50 becomes 0.5 and bottom 900 becomes 9.0.
    EXPECT_DOUBLE_EQ(0.5, Inches(layout.Frame.Left));
    EXPECT_DOUBLE_EQ(1.0, Inches(layout.Frame.Top));
    EXPECT_DOUBLE_EQ(7.0, Inches(layout.Frame.Right));
    EXPECT_DOUBLE_EQ(9.0, Inches(layout.Frame.Bottom));
}

TEST_F(OpenSettingsTest, TheLibrarysLimitsApplyAtOpen)
{
    // A grey scanner of 150 dpi (counted as 200) without filters.
    m_Fakes.Set("", "IO_IsCapableOf(1000)", 0);
    // With the limit at 200, the stored 250 is refused and the default 300 loads, although it is
    // itself above the limit.
    m_Fakes.Set("", "resolution", 150);
    m_Fakes.Set("", "IO_GetFilterNames", 0);
    Write("Untitle_SET", "scan mode", "3");
    Write("Untitle_SET", "resolution", "250");
    Write("Untitle_SET", "Filter Type", "1");
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_Source));
    EXPECT_EQ(3, theApp.m_ScanSettings.scanMode);
    EXPECT_EQ(300, theApp.m_ScanSettings.res);
    EXPECT_EQ(0, theApp.m_ScanSettings.filterType);
    // The source is closed so that the next open reads the changed profile.
    Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr);

    // A colour mode that the scanner lacks loads as colour all the same.
    Write("Untitle_SET", "scan mode", "4");
    ASSERT_EQ(TWRC_SUCCESS, Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_Source));
    EXPECT_EQ(4, theApp.m_ScanSettings.scanMode);
}

TEST_F(OpenSettingsTest, AFailedOpenStillLoadsTheCurrentSection)
{
    // Office selects Office_SET. The 100 dpi in Untitle_SET would show up if the wrong section
    // were read.
    Write("Scan Settings", "Current Setting", "Office");
    Write("Office_SET", "resolution", "150");
    Write("Office_SET", "Left", "200");
    Write("Untitle_SET", "resolution", "100");
    strcpy(m_Source.ProductName, "Another Scanner");
    EXPECT_EQ(TWRC_FAILURE, Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_Source));
    EXPECT_EQ(150, theApp.m_ScanSettings.res);
    EXPECT_EQ(200, theApp.m_ScanSettings.left);
    // Right has no key, so it loads as 850. The frame is then 650 wide and stays as it is.
    EXPECT_EQ(850, theApp.m_ScanSettings.right);
}

}  // namespace
