// The guarded calls into the device library: values without a library, the
// fallbacks for missing functions, and libraries with exports missing.
#include <windows.h>

#include "inprocess_fixture.h"

namespace {

class DeviceCallsTest : public InProcessTest {
protected:
    // Frees the device library before the base fixture goes down, so a library loaded by one test
    // is not still in place for the next.
    void TearDown() override
    {
        FreeDeviceLibrary();
        InProcessTest::TearDown();
    }
};

// What every call gives when its function cannot be called.
void ExpectNoLibraryValues(const char* what)
{
    // Shared by the test with no library at all and the one whose library lacks the functions, so
    // both must give the same values.
    ScanSettings s = {};
    int w = 7, h = 7;
    EXPECT_EQ(0, DeviceStartScan()) << what;
    EXPECT_FALSE(IsColorCapable()) << what;
    EXPECT_EQ(0, DeviceStartScanPage(&s, &w, &h)) << what;
    EXPECT_EQ(0, DeviceGetImageBlock(nullptr, 10, &s, 1, 1)) << what;
    EXPECT_EQ(0, DeviceFeedPage()) << what;
    EXPECT_EQ(0, DeviceIsPaperOn()) << what;
    // 200 is also the floor for a library's own answer, see ResolutionAndPreviewLimits.
    EXPECT_EQ(200, GetMaxResolution()) << what;
    EXPECT_EQ(0, FilterCount()) << what;
    // This 50 is a default of its own: an answer from a library is raised to no less than 30
    // instead.
    EXPECT_EQ(50, PreviewResolution(0)) << what;
    EXPECT_EQ(0, DeviceCalibrateScanner(0)) << what;
    unsigned char table[256];
    // The fill is a marker. Entry 10 must still hold 0xAB afterwards, which shows that the table
    // was left untouched.
    memset(table, 0xAB, sizeof(table));
    DeviceAdjustChannelValue(table, 0, 0, 10, 255, 0);
    EXPECT_EQ(0xAB, table[10]) << what;
    // These give nothing to compare; the check is that each returns normally with nothing to call.
    DeviceEndScan();
    DeviceEndScanPage();
    DeviceClean();
    DeviceFeedOn();
    DeviceProcessPaperJam();
}

TEST_F(DeviceCallsTest, WithoutALibraryNothingIsCalled)
{
    ExpectNoLibraryValues("no library");
    // Kept out of the shared helper because the answer differs: false with no library, true with a
    // library that lacks the capability query.
    EXPECT_FALSE(IsFeederCapable());
    EXPECT_EQ(0, DeviceHasScanner("Norvl 210"));
    // Also kept apart: with a library loaded but this function missing, the call shows a message
    // box.
    EXPECT_EQ(0, DeviceIsCalibrationNeeded());
    ScanSettings s = {};
    int w = 0, h = 0;
    EXPECT_EQ(0, DeviceGetPageDimension(&s, &w, &h));
}

TEST_F(DeviceCallsTest, ALibraryWithoutTheFunctionsActsAsNoLibrary)
{
    UseLibrary("fake_bare.dll");
    ExpectNoLibraryValues("bare library");
    EXPECT_TRUE(IsFeederCapable());  // no IO_IsCapableOf: a feeder is assumed
    EXPECT_TRUE(m_Fakes.Log().size() <= 1u) << m_Fakes.DescribeLog();  // only its load
}

TEST_F(DeviceCallsTest, CapabilityFallsBackToTrueColor)
{
    UseLibrary("fake_nocapable.dll");
    m_Fakes.Set("", "IO_TrueColor", 0);
    EXPECT_FALSE(IsColorCapable());
    m_Fakes.Set("", "IO_TrueColor", 1);
    EXPECT_TRUE(IsColorCapable());
    EXPECT_TRUE(IsFeederCapable());
    // Two color questions make two calls. The feeder question adds none, as it has no such
    // fallback and is simply answered with true.
    EXPECT_EQ(2, m_Fakes.Count("", "IO_TrueColor("));
}

TEST_F(DeviceCallsTest, CapabilityAsksTheLibrary)
{
    UseLibrary("fake_a.dll");
    // The two numbers separate the questions: 1000 decides the color answer and 1001 the feeder
    // answer.
    m_Fakes.Set("", "IO_IsCapableOf(1000)", 0);
    m_Fakes.Set("", "IO_IsCapableOf(1001)", 1);
    EXPECT_FALSE(IsColorCapable());
    EXPECT_TRUE(IsFeederCapable());
    m_Fakes.Set("", "IO_IsCapableOf(1001)", 0);
    EXPECT_FALSE(IsFeederCapable());
    // With the capability query present its 0 is final; the true color fallback is not tried.
    EXPECT_EQ(0, m_Fakes.Count("", "IO_TrueColor("));
}

TEST_F(DeviceCallsTest, PageDimensionFallsBackToAPageStart)
{
    UseLibrary("fake_nopagedim.dll");
    m_Fakes.Set("", "width", 1234);
    m_Fakes.Set("", "height", 567);
    m_Fakes.Set("", "IO_StartScanPage", 0);  // its result is not used
    ScanSettings s = {};
    s.scanMode = 4;
    s.res = 300;
    int w = 0, h = 0;
    // Returns 1 although the page start gave 0, with the size that the page start filled in.
    EXPECT_EQ(1, DeviceGetPageDimension(&s, &w, &h));
    EXPECT_EQ(1234, w);
    EXPECT_EQ(567, h);
    const std::vector<std::string> log = m_Fakes.Log();
    // Entry 0 is the load. The page start must be followed by a page end, or asking for a size
    // would leave a page open in the library.
    ASSERT_EQ(3u, log.size()) << m_Fakes.DescribeLog();
    EXPECT_EQ("fake_nopagedim.dll: IO_StartScanPage(mode 4, res 300)", log[1]);
    EXPECT_EQ("fake_nopagedim.dll: IO_EndScanPage()", log[2]);
}

TEST_F(DeviceCallsTest, MissingCalibrationQuestionIsReported)
{
    UseLibrary("fake_nocalneeded.dll");
    // The box has to be announced before the call that shows it.
    m_Boxes.Expect(nullptr, IDOK);
    EXPECT_EQ(0, DeviceIsCalibrationNeeded());
    ASSERT_EQ(1u, m_Boxes.Seen().size());
    EXPECT_EQ("function not found", m_Boxes.Seen()[0].text);
}

TEST_F(DeviceCallsTest, CalibrationFallsBackToDoCalibration)
{
    UseLibrary("fake_nocalibrate.dll");
    m_Fakes.Set("", "IO_DoCalibration", 0);
    // The fallback's result is passed on unchanged, first 0 and then 1.
    EXPECT_EQ(0, DeviceCalibrateScanner(1));
    m_Fakes.Set("", "IO_DoCalibration", 1);
    EXPECT_EQ(1, DeviceCalibrateScanner(1));
    EXPECT_EQ(2, m_Fakes.Count("", "IO_DoCalibration("));
}

TEST_F(DeviceCallsTest, ResolutionAndPreviewLimits)
{
    UseLibrary("fake_a.dll");
    // Pairs of the library's answer and the expected result: 199 is raised to 200, while 600
    // passes through.
    const std::pair<int, int> resolutions[] = {{100, 200}, {199, 200}, {200, 200}, {600, 600}, {1200, 1200}};
    for (const auto& r : resolutions) {
        m_Fakes.Set("", "resolution", r.first);
        EXPECT_EQ(r.second, GetMaxResolution()) << r.first;
    }
    // The same with a floor of 30: 29 becomes 30 and 75 stays.
    const std::pair<int, int> previews[] = {{10, 30}, {29, 30}, {30, 30}, {75, 75}};
    for (const auto& p : previews) {
        m_Fakes.Set("", "IO_GetPreviewResolution", p.first);
        EXPECT_EQ(p.second, PreviewResolution(2)) << p.first;
    }
    EXPECT_EQ(4, m_Fakes.Count("", "IO_GetPreviewResolution(2)"));  // one ask each
    m_Fakes.Set("", "IO_GetFilterNames", 3);
    EXPECT_EQ(3, FilterCount());
}

TEST_F(DeviceCallsTest, HasScannerWithoutTheFactoryAsksTheHardwareCheck)
{
    UseLibrary("fake_nohas.dll");
    // The answer follows the hardware check, and with neither function, as in the second library,
    // it is 0.
    m_Fakes.Set("", "IO_HardwareCheck", 0);
    EXPECT_EQ(0, DeviceHasScanner("Norvl 210"));
    m_Fakes.Set("", "IO_HardwareCheck", 1);
    EXPECT_EQ(1, DeviceHasScanner("Norvl 210"));
    FreeDeviceLibrary();
    UseLibrary("fake_neither.dll");
    EXPECT_EQ(0, DeviceHasScanner("Norvl 210"));
}

}  // namespace
