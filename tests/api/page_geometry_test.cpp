// The page geometry of the scanner interface object: the page in pixels at
// the requested resolution, the hardware resolution the chip reads it at,
// and the sensor pixels it hands to the page start.
#include "api_fixture.h"
#include "device/chip/device_globals.h"
#include "device/control/scanner_api.h"
#include "recording_control.h"

// Swaps the scan control of the built model for the recording one. The global owns the new object,
// and the returned pointer is good only until the next swap or build.
CRecordingControl* InstallRecordingControl(int motorDpi, int fastStepSize)
{
    delete pScanControl;
    CRecordingControl* control = new CRecordingControl(motorDpi, fastStepSize);
    pScanControl = control;
    return control;
}

namespace {

// The defaults describe a page of 8.5 by 11 inches in hundredths of an inch. Note the order of the
// edges: top, left, bottom, right.
ScanSettings Page(int16_t mode, int16_t res, int16_t top = 0, int16_t left = 0, int16_t bottom = 1100,
                  int16_t right = 850)
{
    ScanSettings s = {};
    s.scanMode = mode;
    s.res = res;
    s.top = top;
    s.left = left;
    s.bottom = bottom;
    s.right = right;
    return s;
}

class PageGeometryTest : public ApiTest {
protected:
    // The build has to come first because it installs a scan control of its own. The recorder is
    // new each time, so its counts start again with every call.
    void Use(const ApiModelSpec& spec)
    {
        Build(spec);
        m_Control = InstallRecordingControl(spec.motorDpi, spec.fastStepSize);
    }
    CScannerApi& Api() { return *pScannerApi; }
    CRecordingControl* m_Control = nullptr;
};

struct GeometryCase {
    const char* name;
    const ApiModelSpec* model;
    bool preview;
    ScanSettings settings;
    // Also the number of page starts expected: 1 for an accepted page, 0 for a refused one.
    int result;
    int width, height;
    // Their product is the resolution the chip effectively delivers: 600 with factor 2 gives 1200,
    // and 200 with factor 2 gives 400.
    int scanDpi, factor;
    // Counted at the full resolution of the sensor: 2548 pixels at 300 dpi span 5096 on a 600-dpi
    // sensor.
    long sensorPixels;
};

const ApiModelSpec* const E600 = &kColourSheetModel;
const ApiModelSpec* const I300 = &kCompactModel;

// Height is length times resolution over 100, as in 1100 x 1200 / 100 = 13200. Width may come out
// slightly smaller: 850 x 300 / 100 = 2550 becomes 2548 in colour and 2528 in black and white. The
// page narrower than a pixel measures 1 x 50 / 100 = 0.5, which leaves no width.
const GeometryCase kGeometryCases[] = {
    {"colour 300", E600, false, Page(4, 300), 1, 2548, 3300, 300, 1, 5096},
    {"colour 1200", E600, false, Page(4, 1200), 1, 10200, 13200, 600, 2, 5100},
    {"400 on a 300-dpi sensor", I300, false, Page(4, 400), 1, 3400, 4400, 200, 2, 2550},
    {"400 on a 600-dpi sensor", E600, false, Page(4, 400), 1, 3400, 4400, 400, 1, 5100},
    {"black and white 300", E600, false, Page(2, 300), 1, 2528, 3300, 300, 1, 5056},
    {"halftone as black and white", E600, false, Page(3, 300), 1, 2528, 3300, 300, 1, 5056},
    {"grey 300 frame beyond the sensor", E600, false, Page(1, 300, 0, 0, 1100, 900), 1, 2548, 3300, 300, 1, 5096},
    // Resolutions the chip cannot reduce to: read at the next hardware
    // resolution above, the page still in the requested pixels.
    {"250 read at 300", E600, false, Page(4, 250), 1, 2124, 2750, 300, 1, 5096},
    {"1000 read at 1200", E600, false, Page(4, 1000), 1, 8496, 11000, 600, 2, 5100},
    {"60 read at 75", E600, false, Page(1, 60), 1, 508, 660, 75, 1, 5088},
    {"350 on a 300-dpi sensor read at 400", I300, false, Page(1, 350), 1, 2968, 3850, 200, 2, 2550},
    {"600 on a 300-dpi sensor", I300, false, Page(1, 600), 1, 5096, 6600, 300, 2, 2548},
    {"below 50 dpi", E600, false, Page(4, 49), 0, 0, 0, 0, 0, 0},
    {"zero width", E600, false, Page(4, 300, 0, 400, 1100, 400), 0, 0, 0, 0, 0, 0},
    {"negative height", E600, false, Page(4, 300, 500, 0, 400, 850), 0, 0, 0, 0, 0, 0},
    {"narrower than a pixel", E600, false, Page(1, 50, 0, 0, 1100, 1), 0, 0, 0, 0, 0, 0},
    {"preview 75", E600, true, Page(4, 75), 1, 632, 825, 75, 1, 5056},
    {"preview above the sensor", E600, true, Page(4, 1200), 1, 5096, 6600, 600, 1, 5096},
    {"preview of 400 on a 300-dpi sensor", I300, true, Page(4, 400), 1, 2544, 3300, 300, 1, 2544},
    {"preview below 50 dpi", E600, true, Page(4, 40), 0, 0, 0, 0, 0, 0},
};

TEST_F(PageGeometryTest, PagesInPixelsAndTheResolutionTheChipReadsThemAt)
{
    for (const GeometryCase& c : kGeometryCases) {
        SCOPED_TRACE(c.name);
        Use(*c.model);
        // Both globals are cleared so that values left by the previous case cannot pass for
        // results of this one.
        g_ScanDpi = 0;
        g_ReplicationFactor = 0;
        // Refused pages must report 0 by 0, so -1 tells an untouched variable from a reported
        // zero.
        int width = -1, height = -1;
        if (c.preview) {
            // Asking for the preview resolution switches to preview. GetPageDimension is left out
            // of this branch because it would switch back.
            Api().GetPreviewResolution(0);
            EXPECT_EQ(c.result, Api().StartScanPage(&c.settings, &width, &height));
        } else {
            EXPECT_EQ(c.result, Api().GetPageDimension(&c.settings, &width, &height));
            EXPECT_EQ(c.width, width);
            EXPECT_EQ(c.height, height);
            // Reset so that the page start has to fill in the size itself and cannot profit from
            // the call before.
            width = height = -1;
            EXPECT_EQ(c.result, Api().StartScanPage(&c.settings, &width, &height));
        }
        // Also shows that GetPageDimension alone starts nothing, since the count would then be 2.
        EXPECT_EQ(c.result, m_Control->m_Starts);
        if (!c.result)
            continue;
        EXPECT_EQ(c.width, width);
        EXPECT_EQ(c.height, height);
        EXPECT_EQ(c.scanDpi, g_ScanDpi);
        EXPECT_EQ(c.factor, g_ReplicationFactor);
        EXPECT_EQ(c.sensorPixels, m_Control->m_SensorPixels);
        EXPECT_EQ(c.width, m_Control->m_Width);
    }
}

// Runs a page with factor 2 and then one with factor 1, to show that the factor does not carry
// over.
TEST_F(PageGeometryTest, EachPageSetsItsOwnFactor)
{
    Use(kColourSheetModel);
    int width, height;
    const ScanSettings high = Page(4, 1200), normal = Page(4, 300);
    ASSERT_EQ(1, Api().GetPageDimension(&high, &width, &height));
    // The factor is already set by the size query, before the page starts.
    EXPECT_EQ(2, g_ReplicationFactor);
    ASSERT_EQ(1, Api().StartScanPage(&high, &width, &height));
    SimClearLogs();
    EXPECT_EQ(1, Api().EndScanPage());
    EXPECT_EQ(1, m_Control->m_Releases);
    // Ending the page puts 0x96 and 0x09 in the last two registers that the initialisation loads.
    EXPECT_EQ((std::vector<RegisterWrite>{{0x5A, 0x96, true}, {0x5B, 0x09, true}}), Writes());

    ASSERT_EQ(1, Api().GetPageDimension(&normal, &width, &height));
    EXPECT_EQ(1, g_ReplicationFactor);
    EXPECT_EQ(300, g_ScanDpi);
    EXPECT_EQ(2548, width);
    Api().EndScanPage();
    // The count stays at 1, so ending after the 300-dpi query releases nothing further.
    EXPECT_EQ(1, m_Control->m_Releases);
}

TEST_F(PageGeometryTest, APreviewLastsUntilTheNextPageDimension)
{
    Use(kColourSheetModel);
    int width, height;
    const ScanSettings preview = Page(4, 75), page = Page(4, 1200);
    EXPECT_EQ(75, Api().GetPreviewResolution(0));
    // The second start gives the same preview size, so starting a page does not end the preview.
    for (int start = 0; start < 2; ++start) {
        ASSERT_EQ(1, Api().StartScanPage(&preview, &width, &height));
        EXPECT_EQ(632, width);
        EXPECT_EQ(5056, m_Control->m_SensorPixels);
    }
    ASSERT_EQ(1, Api().GetPageDimension(&page, &width, &height));
    ASSERT_EQ(1, Api().StartScanPage(&page, &width, &height));
    // The table lists 5096 for a preview with these settings, so 10200 shows that the size query
    // ended the preview.
    EXPECT_EQ(10200, width);
    EXPECT_EQ(5100, m_Control->m_SensorPixels);
    EXPECT_EQ(2, g_ReplicationFactor);
}

}  // namespace
