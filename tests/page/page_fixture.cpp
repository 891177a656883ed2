/*
 * Sets up a simulated scanner for page tests and turns the blocks it returns into one upright
 * image that can be sampled in inches. Build readies a model with an open scan; keys written to
 * the store after it are in place for the next StartPage. ScanPage starts a page, reads it block
 * by block down to its height and ends it, and PixelOf and Mean then work from the resolution and
 * frame it recorded.
 */
#include "page_fixture.h"

#include <windows.h>

#include <cmath>

#include "device/chip/device_globals.h"
#include "device/control/image_block.h"
#include "device/control/scanner_api.h"
#include "device/models/calibration_reload.h"

namespace {

const size_t kGuardBytes = 4096;
const unsigned char kGuard = 0xA5;

}  // namespace

ScanSettings PageSettings(int mode, int res, int left, int top, int right, int bottom)
{
    ScanSettings s = {};
    s.scanMode = static_cast<int16_t>(mode);
    s.res = static_cast<int16_t>(res);
    for (ChannelTone& tone : s.tone)
        tone = ChannelTone{0, 0, 10, 255, 0};
    s.threshold = 128;
    s.left = static_cast<int16_t>(left);
    s.top = static_cast<int16_t>(top);
    s.right = static_cast<int16_t>(right);
    s.bottom = static_cast<int16_t>(bottom);
    return s;
}

// Floor rather than a plain cast, so a point just outside the left or top edge gives -1 and not 0.
// Both outputs are set even when the result is false; Mean relies on that to clip its square.
bool ScannedPage::PixelOf(double x, double y, int* px, int* py) const
{
    *px = static_cast<int>(std::floor((x - left) * res));
    *py = static_cast<int>(std::floor((y - top) * res));
    return *px >= 0 && *py >= 0 && *px < width && *py < height;
}

// Both corners are included: at 100 dpi a square of side 0.5 around x = 1, with the frame at 0,
// covers pixels 75 to 125. Parts beyond the page are left out, not counted as 0.
double ScannedPage::Mean(double x, double y, int c, double size) const
{
    int x0, y0, x1, y1;
    PixelOf(x - size / 2, y - size / 2, &x0, &y0);
    PixelOf(x + size / 2, y + size / 2, &x1, &y1);
    double sum = 0;
    int count = 0;
    for (int py = std::max(y0, 0); py <= std::min(y1, height - 1); ++py)
        for (int px = std::max(x0, 0); px <= std::min(x1, width - 1); ++px, ++count)
            sum += At(px, py, c);
    return count ? sum / count : -1;
}

void PageTest::SetUp()
{
    ApiTest::SetUp();
    Build();
}

void PageTest::Build(const ApiModelSpec& spec)
{
    ApiTest::Build(spec, true);
    // A new model: nothing of an earlier one's page starts is in the chip.
    Calibration::DropCalibrationLoadRecord();
    g_bGammaLoaded = 0;
    g_bCalibDataLoaded = 0;
    pScannerApi->StartScan();
}

void PageTest::WriteKey(const char* section, const char* key, int value) const
{
    WriteKey(section, key, std::to_string(value).c_str());
}

void PageTest::WriteKey(const char* section, const char* key, const char* value) const
{
    // ASSERT_TRUE leaves only this method on failure; the calling test runs on.
    ASSERT_TRUE(WritePrivateProfileStringA(section, key, value, g_IniPath)) << g_IniPath;
}

int PageTest::StartPage(const ScanSettings& settings, int* width, int* height)
{
    int w = 0, h = 0;
    EXPECT_EQ(1, pScannerApi->GetPageDimension(&settings, &w, &h));
    const int result = pScannerApi->StartScanPage(&settings, &w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
    return result;
}

// rowsPerBlock must be from 1 to 32767: with 0 the loop would never advance, and the count is
// passed on as a short.
ScannedPage PageTest::ScanPage(const ScanSettings& settings, int rowsPerBlock)
{
    ScannedPage page;
    page.res = settings.res;
    page.left = settings.left / 100.0;
    page.top = settings.top / 100.0;
    int width = 0, height = 0;
    EXPECT_EQ(1, StartPage(settings, &width, &height));
    const long bpl = ImageRowBytes(settings.scanMode, width);
    if (bpl <= 0 || height <= 0)
        return page;
    const SampleLayout layout = LayoutOfMode(settings.scanMode);
    page.width = width;
    page.height = height;
    page.channels = layout == LAYOUT_COLOUR ? 3 : 1;
    page.levels.resize(static_cast<size_t>(width) * height * page.channels);
    // Guard bytes after the block the device library may write.
    const size_t blockBytes = static_cast<size_t>(rowsPerBlock) * bpl;
    std::vector<unsigned char> block(blockBytes + kGuardBytes, kGuard);
    for (int done = 0; done < height;) {
        const int rows = std::min(rowsPerBlock, height - done);
        const short got = pScannerApi->GetImageBlock(block.data(), static_cast<short>(rows), &settings, width, height);
        EXPECT_EQ(rows, got) << "block at row " << done;
        EXPECT_EQ(std::vector<unsigned char>(kGuardBytes, kGuard),
                  std::vector<unsigned char>(block.begin() + blockBytes, block.end()))
            << "written past the block at row " << done;
        // The rows not read stay 0 in levels, and the page is still ended.
        if (got != rows)
            break;
        for (int k = 0; k < rows; ++k) {
            const unsigned char* row = &block[static_cast<size_t>(rows - 1 - k) * bpl];
            unsigned char* out = &page.levels[static_cast<size_t>(done + k) * width * page.channels];
            for (int x = 0; x < width; ++x) {
                if (layout == LAYOUT_ONE_BIT) {
                    // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
                    out[x] = (row[x / 8] >> (7 - x % 8) & 1) ? 255 : 0;
                } else if (layout == LAYOUT_COLOUR) {
                    // Blue comes first in the block, so out[0] takes row[2].
                    for (int c = 0; c < 3; ++c)
                        out[3 * x + c] = row[3 * x + 2 - c];
                } else {
                    out[x] = row[x];
                }
            }
        }
        done += rows;
    }
    pScannerApi->EndScanPage();
    return page;
}

void PageTest::InsertChart(double width, double length)
{
    SimSheetSpec chart = {};
    chart.kind = SIM_SHEET_CHART;
    chart.width = width;
    chart.length = length;
    ASSERT_EQ(1, SimInsertSheet(&chart));
}
