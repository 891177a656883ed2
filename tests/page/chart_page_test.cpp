// Whole pages of the simulator's test chart in every mode, at resolutions
// the chip reads natively, reduces to, replicates and (between those)
// resamples: every page has the size the page geometry promised and the
// chart's features where the chart has them.
#include <gtest/gtest.h>

#include <string>

#include "chart_check.h"
#include "device/chip/device_globals.h"
#include "device/control/image_block.h"
#include "device/control/scanner_api.h"
#include "page_fixture.h"

namespace {

struct ChartCase {
    const char* name;
    int mode;
    int res;
    int right, bottom;  // the frame from the sheet's top left corner
    int rowsPerBlock;
    int width, height;
    int scanDpi, factor;
};

const ChartCase kChartCases[] = {
    {"Colour300", 4, 300, 850, 1100, 256, 2548, 3300, 300, 1},
    {"Colour600Native", 4, 600, 450, 400, 300, 2700, 2400, 600, 1},
    {"Colour75", 4, 75, 850, 1100, 100, 636, 825, 75, 1},
    {"Colour1200Replicated", 4, 1200, 250, 250, 333, 3000, 3000, 600, 2},
    {"Grey150", 1, 150, 850, 1100, 128, 1272, 1650, 150, 1},
    {"Grey50LongPeriod", 1, 50, 850, 1100, 64, 424, 550, 50, 1},
    {"Grey400TwoLinesOfThree", 1, 400, 850, 1100, 500, 3400, 4400, 400, 1},
    {"BlackAndWhite300", 2, 300, 850, 1100, 256, 2528, 3300, 300, 1},
    {"Halftone200", 3, 200, 850, 1100, 256, 1696, 2200, 200, 1},
    {"BlackAndWhite1200", 2, 1200, 250, 250, 300, 2944, 3000, 600, 2},
    {"Colour250Resampled", 4, 250, 850, 1100, 97, 2124, 2750, 300, 1},
    {"Grey350Resampled", 1, 350, 850, 1100, 211, 2972, 3850, 400, 1},
    // Intended: 1000 dpi reads the 600-dpi lines twice over (factor 2) and
    // resamples down; at factor 1 the page would be scaled up from 600.
    {"Colour1000Resampled", 4, 1000, 250, 250, 257, 2496, 2500, 600, 2},
    {"Grey60Resampled", 1, 60, 850, 1100, 50, 508, 660, 75, 1},
    // Large blocks: a whole colour page in one, a grey page in blocks of 800.
    {"Colour300InOneBlock", 4, 300, 850, 1100, 3300, 2548, 3300, 300, 1},
    {"Grey600InBlocksOf800", 1, 600, 850, 1100, 800, 5100, 6600, 600, 1},
};

void PrintTo(const ChartCase& c, std::ostream* out) { *out << c.name; }

class ChartPageTest : public PageTest, public ::testing::WithParamInterface<ChartCase> {};

TEST_P(ChartPageTest, ThePageShowsTheChart)
{
    const ChartCase& c = GetParam();
    InsertChart();
    const ScannedPage page = ScanPage(PageSettings(c.mode, c.res, 0, 0, c.right, c.bottom), c.rowsPerBlock);
    EXPECT_EQ(c.width, page.width);
    EXPECT_EQ(c.height, page.height);
    EXPECT_EQ(c.scanDpi, g_ScanDpi);
    EXPECT_EQ(c.factor, g_ReplicationFactor);
    CheckChartPage(page, c.mode);
    EXPECT_EQ(std::vector<std::string>(), ProtocolErrors());
    EXPECT_EQ(std::vector<std::string>(), Warnings());
}

INSTANTIATE_TEST_SUITE_P(Pages, ChartPageTest, ::testing::ValuesIn(kChartCases),
                         [](const ::testing::TestParamInfo<ChartCase>& info) { return std::string(info.param.name); });

// A model whose sensor reads from the sheet's right edge: the blocks are
// mirrored back, so the page is the same.
TEST_F(PageTest, AMirroredModelDeliversTheChartTheRightWayRound)
{
    Destroy();
    m_Model.mirror = 1;
    ResetSimulator();
    Build();
    Model().SetMirrorFlag(1);
    InsertChart();
    for (int mode : {4, 1, 2}) {
        SCOPED_TRACE(mode);
        if (!Sheet().present)
            InsertChart();
        const ScannedPage page = ScanPage(PageSettings(mode, 150), 200);
        CheckChartPage(page, mode);
        pScannerApi->EndScan();
        SimRemoveSheet();
    }
}

// The 300-dpi sensor of a resolution-mode-1 model takes colour below 300
// dpi at a motor period for the requested lines per inch: the rows need no
// resampling, the columns do.
TEST_F(PageTest, AResolutionModeOneModelScansAtTheRequestedLines)
{
    Destroy();
    m_Model.sets[0] = SimSensorSet{9, 300, 4, 2592};
    m_Model.setCount = 1;
    m_Model.motorDpi = 300;
    ResetSimulator();
    Build(kCompactModel);
    // Light ends inside the line period.
    WriteKey("Shadding 300", "Auto Red End", 3000);
    WriteKey("Shadding 300", "Auto Green End", 3000);
    WriteKey("Shadding 300", "Auto Blue End", 3000);
    InsertChart();
    const ScannedPage page = ScanPage(PageSettings(4, 250), 128);
    EXPECT_EQ(2124, page.width);
    EXPECT_EQ(2750, page.height);
    CheckChartPage(page, 4);
    EXPECT_EQ(std::vector<std::string>(), Warnings());
}

// A sheet shorter than the frame: the page comes out whole, and after the
// sheet's trailing edge every row is the backing.
TEST_F(PageTest, ABusinessCardInALetterFrame)
{
    SimSheetSpec card = {};
    card.kind = SIM_SHEET_CARD;
    ASSERT_EQ(1, SimInsertSheet(&card));
    SimSetBacking(0.3, 0.3, 0.3);
    const ScannedPage page = ScanPage(PageSettings(1, 100), 120);
    ASSERT_EQ(1100, page.height);
    ASSERT_EQ(848, page.width);
    // The card: its bar at the top left, paper beside it, its border; the
    // backing beyond its right edge and after its end.
    const double paper = page.Mean(2.25, 0.25, 0, 0.1);
    const double backing = page.Mean(6.0, 1.0, 0, 0.2);
    EXPECT_LT(page.Mean(0.6, 0.25, 0, 0.1), paper / 3);
    EXPECT_LT(backing, paper - 30);
    EXPECT_NEAR(1.96, EdgeAt(page, false, 2.25, 1.9, 2.2, 0), 0.02) << "the card's trailing border";
    EXPECT_NEAR(3.46, EdgeAt(page, true, 1.25, 3.4, 3.7, 0), 0.02) << "the card's right border";
    for (int row = 210; row < page.height; row += 7)
        for (int x = 0; x < page.width; x += 53)
            ASSERT_NEAR(backing, page.At(x, row), 12) << "row " << row << " pixel " << x;
    EXPECT_EQ(std::vector<std::string>(), ProtocolErrors());
}

// With refill on, the feeder takes another sheet once the page's sheet has
// left and the motor has stopped, as a user feeds the next page.
TEST_F(PageTest, TheFeederTakesTheNextSheetAfterAPage)
{
    SimSetOption(SIM_OPT_REFILL, 1);
    SimSheetSpec card = {};
    card.kind = SIM_SHEET_CARD;
    ASSERT_EQ(1, SimInsertSheet(&card));
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        ASSERT_EQ(1, pScannerApi->IsPaperOn());
        const ScannedPage scanned = ScanPage(PageSettings(1, 100, 0, 0, 350, 200), 100);
        EXPECT_NEAR(3.46, EdgeAt(scanned, true, 1.25, 3.3, 3.49, 0), 0.02);
        pScannerApi->FeedPage();
        EXPECT_EQ(page + 1, Sheet().ejected);
    }
    EXPECT_EQ(1, pScannerApi->IsPaperOn());
    EXPECT_NEAR(2.0, Sheet().length, 1e-9);
}

}  // namespace
