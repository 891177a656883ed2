// Every chip model of the catalogue as a new user meets it, through the
// device library's exports in the order the data source calls them: build
// the model on a fresh store, put the calibration sheet the scanner comes
// with into the feeder, calibrate, then scan a white page at the sensor's
// resolution and at half of it. And the same model given a black sheet to
// calibrate on: the calibration fails and the scanner still asks for one.
// Each model is its own test case, so the cases run as separate processes.
#define IO_DECLARE_EXPORTS
#include "shared/io_functions.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device/control/scanner_api.h"
#include "device/models/scanner_model.h"
#include "device/models/model_catalogue.h"
#include "device/models/sensor_profile.h"
#include "shared/scan_settings.h"
#include "engine_fixture.h"
#include "tests/device/sim_fixture.h"

namespace {

const int kCommandDrivenModel = 22;
const double kPaperWhite = 0.9;
const double kBlackPaper = 0.03;
// A 0.9 white brought to the white target (239, grey 240), through the tone
// of gamma setting 10 the settings below carry.
const int kColourLow = 235;
const int kGreyLow = 230;
const int kHigh = 250;
const int kFlatness = 2;
// The frame keeps this far inside the sheet and the sensor (hundredths of an inch).
const int kMargin = 25;
const int kPageLength = 150;
// Rows at the page's ends may hold the sheet's edge.
const int kEdgeRows = 4;
// Bands across the page whose means must agree.
const int kBands = 8;

struct ModelCase {
    int number;
    const char* identifier;
};

void PrintTo(const ModelCase& c, std::ostream* out) { *out << "CModel" << c.number; }

std::vector<ModelCase> ChipModels()
{
    std::vector<ModelCase> models;
    for (const ModelRow& row : kModelRows) {
        if (row.number == kCommandDrivenModel)
            continue;
        for (const ModelIdentifier& entry : kModelIdentifiers)
            if (entry.number == row.number) {
                models.push_back(ModelCase{row.number, entry.identifier});
                break;
            }
    }
    return models;
}

// One scanned page: rows top first, each width samples of `channels` interleaved.
struct Page {
    int width = 0;
    int height = 0;
    int channels = 1;
    std::vector<std::vector<unsigned char>> rows;
};

class CataloguePaperTest : public SimTest, public testing::WithParamInterface<ModelCase> {
protected:
    void SetUp() override { Build(false); }

    // The model on a simulator that describes it, a fresh store; zoned: the
    // zoned calibration sheet whatever the model comes with.
    void Build(bool zoned)
    {
        SimTest::SetUp();
        ASSERT_EQ(1, SimCatalogueModel(GetParam().number, &m_Model));
        if (zoned)
            m_Model.plainCalibrationSheet = 0;
        ResetSimulator();
        ASSERT_EQ(1, IO_HasScanner(GetParam().identifier));
        m_Row = &kModelRows[GetParam().number - 1];
        m_DataFolder = pScannerModel->GetDataFolder();
        RemoveFolder(m_DataFolder);
        ASSERT_EQ(1, IO_IsCalibrationNeeded()) << "a fresh store";
    }

    void TearDown() override
    {
        if (!m_DataFolder.empty())
            RemoveFolder(m_DataFolder);
        delete pScannerApi;
        pScannerApi = nullptr;
        delete pScannerModel;
        pScannerModel = nullptr;
        SimTest::TearDown();
    }

    bool OneChannel() const
    {
        return m_Row->calibrator == CALIBRATOR_GRAY || m_Row->calibrator == CALIBRATOR_GRAY_SHEET;
    }
    int NativeDpi() const { return m_Row->resolutionMode == 1 ? 300 : 600; }

    void InsertUniform(double reflectance)
    {
        SimRemoveSheet();
        SimSheetSpec sheet = UniformSheet(reflectance);
        ASSERT_EQ(1, SimInsertSheet(&sheet));
    }

    // The frame within the letter-wide sheet and within the sensor's reach.
    ScanSettings PageSettings(int dpi) const
    {
        ScanSettings s = {};
        s.scanMode = static_cast<int16_t>(OneChannel() ? SCANMODE_GRAY : SCANMODE_COLOR);
        s.res = static_cast<int16_t>(dpi);
        for (ChannelTone& tone : s.tone)
            tone = ChannelTone{0, 0, 10, 255, 0};
        const int sensorWidth = m_Model.sets[0].pixels * 100 / m_Model.sets[0].dpi;
        s.left = static_cast<int16_t>(kMargin + static_cast<int>(m_Model.sheetLeft * 100));
        s.right = static_cast<int16_t>(std::min(850, sensorWidth) - kMargin);
        s.top = 0;
        s.bottom = kPageLength;
        return s;
    }

    // A page as the data source reads it: start, blocks of rows, feed, end.
    Page Scan(const ScanSettings& s)
    {
        Page page;
        page.channels = s.scanMode == SCANMODE_COLOR ? 3 : 1;
        EXPECT_EQ(1, IO_StartScan());
        int width = 0, height = 0;
        EXPECT_EQ(1, IO_GetPageDimension(&s, &width, &height));
        EXPECT_EQ(0, IO_IsCalibrationNeeded());
        EXPECT_NE(0, IO_IsPaperOn());
        if (IO_StartScanPage(&s, &width, &height) != 1) {
            ADD_FAILURE() << "the page did not start";
            return page;
        }
        page.width = width;
        page.height = height;
        const int bytesPerRow = (width * page.channels + 3) / 4 * 4;
        const short rowsPerBlock = 16;
        std::vector<unsigned char> block(static_cast<size_t>(bytesPerRow) * rowsPerBlock);
        std::vector<std::vector<unsigned char>> bottomUp;
        while (static_cast<int>(bottomUp.size()) < height) {
            const short want = static_cast<short>(std::min<int>(rowsPerBlock, height - static_cast<int>(bottomUp.size())));
            const short got = IO_GetImageBlock(block.data(), want, &s, width, height);
            if (got <= 0 || got > want)
                break;
            // A block's first row is the last one scanned.
            for (int r = got - 1; r >= 0; --r) {
                const unsigned char* row = &block[static_cast<size_t>(r) * bytesPerRow];
                bottomUp.emplace_back(row, row + width * page.channels);
            }
        }
        EXPECT_EQ(height, static_cast<int>(bottomUp.size())) << "rows delivered";
        IO_FeedPage();
        IO_EndScanPage();
        IO_EndScan();
        page.rows = bottomUp;
        return page;
    }

    const ModelRow* m_Row = nullptr;
    std::string m_DataFolder;
};

// Every sample within the white range, and the means of bands across the
// page within kFlatness of each other, channel by channel. `spoiltColumns`
// output columns may read outside the range: at a reduced resolution the
// chip averages the samples of a group of elements and the page start
// averages their gains, which cannot flatten the group that takes in the
// sensor's weak element (at half its light).
void ExpectFlatWhite(const Page& page, int low, int spoiltColumns)
{
    ASSERT_GT(page.height, 2 * kEdgeRows);
    ASSERT_GE(page.width, kBands);
    for (int c = 0; c < page.channels; ++c) {
        SCOPED_TRACE(testing::Message() << "channel " << c);
        std::vector<char> outside(page.width, 0);
        std::vector<int> first(page.width, 0);
        for (int y = kEdgeRows; y < page.height - kEdgeRows; ++y)
            for (int x = 0; x < page.width; ++x) {
                const int v = page.rows[y][static_cast<size_t>(x) * page.channels + c];
                if ((v < low || v > kHigh) && !outside[x]) {
                    outside[x] = 1;
                    first[x] = v;
                }
            }
        int spoilt = 0;
        std::string columns;
        for (int x = 0; x < page.width; ++x)
            if (outside[x]) {
                ++spoilt;
                columns += " " + std::to_string(x) + " (" + std::to_string(first[x]) + ")";
            }
        EXPECT_GE(spoiltColumns, spoilt) << "columns outside " << low << ".." << kHigh << ":" << columns;

        std::vector<double> sums(kBands, 0);
        std::vector<long> counts(kBands, 0);
        for (int y = kEdgeRows; y < page.height - kEdgeRows; ++y)
            for (int x = 0; x < page.width; ++x)
                if (!outside[x]) {
                    sums[x * kBands / page.width] += page.rows[y][static_cast<size_t>(x) * page.channels + c];
                    counts[x * kBands / page.width]++;
                }
        double least = 255, most = 0;
        for (int b = 0; b < kBands; ++b) {
            ASSERT_LT(0, counts[b]);
            const double mean = sums[b] / counts[b];
            least = std::min(least, mean);
            most = std::max(most, mean);
        }
        EXPECT_LE(most - least, kFlatness) << "band means " << least << " to " << most;
        EXPECT_GE(least, low);
        EXPECT_LE(most, kHigh);
    }
}

}  // namespace

TEST_P(CataloguePaperTest, CalibratesOnItsSheetAndAWhitePageReadsFlat)
{
    SimSheetSpec sheet = {};
    sheet.kind = SIM_SHEET_CALIBRATION;
    ASSERT_EQ(1, SimInsertSheet(&sheet));
    ASSERT_NE(0, IO_IsPaperOn());
    SimClearLogs();
    ASSERT_EQ(1, IO_CalibrateScanner(0));
    EXPECT_EQ(0, IO_IsCalibrationNeeded());
    // The sheet was long enough: every lit line the calibration read lay on it.
    int litLines = 0, beside = 0;
    double furthest = -1;
    for (int i = 0; i < SimGetZoneLogCount(); ++i) {
        SimZoneEntry line;
        ASSERT_EQ(1, SimGetZoneLogEntry(i, &line));
        if (!line.lit)
            continue;
        ++litLines;
        beside += line.zone < 0;
        furthest = std::max(furthest, line.lead);
    }
    EXPECT_LT(0, litLines);
    EXPECT_EQ(0, beside) << "lit lines beside the sheet, the furthest at " << furthest;

    for (int dpi : {NativeDpi(), NativeDpi() / 2}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        InsertUniform(kPaperWhite);
        const Page page = Scan(PageSettings(dpi));
        ExpectFlatWhite(page, OneChannel() ? kGreyLow : kColourLow, dpi == NativeDpi() ? 0 : 1);
    }
}

TEST_P(CataloguePaperTest, ABlackSheetFailsTheCalibrationAndItIsStillNeeded)
{
    InsertUniform(kBlackPaper);
    EXPECT_EQ(0, IO_CalibrateScanner(0));
    EXPECT_EQ(1, IO_IsCalibrationNeeded());
}

// The engines that read white wherever the paper is, given the zoned sheet:
// their white reads run into its black zones. They must fail, not store
// gains at the ceiling and clip every later page.
class ZonedSheetTest : public CataloguePaperTest {
protected:
    void SetUp() override { Build(true); }
};

TEST_P(ZonedSheetTest, TheWhiteReadingEnginesFailOnIt)
{
    SimSheetSpec sheet = {};
    sheet.kind = SIM_SHEET_CALIBRATION;
    ASSERT_EQ(1, SimInsertSheet(&sheet));
    EXPECT_EQ(0, IO_CalibrateScanner(0));
    EXPECT_EQ(1, IO_IsCalibrationNeeded());
    const std::string gains = m_DataFolder + (NativeDpi() == 600 ? "PixGan6.dat" : "PixGan3.dat");
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(gains.c_str()))
        << "no gain row is left for a page to load";
}

namespace {

std::string ModelName(const testing::TestParamInfo<ModelCase>& info)
{
    return "CModel" + std::to_string(info.param.number);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Catalogue, CataloguePaperTest, testing::ValuesIn(ChipModels()), ModelName);

// One model of each family that clipped its pages: the grey engine on
// sensors F and C, the colour engine on sensors B, I and A.
INSTANTIATE_TEST_SUITE_P(Catalogue, ZonedSheetTest,
                         testing::Values(ModelCase{8, "Norvl 311"}, ModelCase{33, "Norvl 280"},
                                         ModelCase{11, "Norvl 320"}, ModelCase{16, "Norvl 160"},
                                         ModelCase{28, "Norvl 270"}),
                         ModelName);
