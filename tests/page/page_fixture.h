// Pages from the simulated scanner through the scanner interface object: a
// model's objects with a calibration store of the test's own, the settings
// of a page, the chip's registers after the page start and whole pages read
// block by block.
#pragma once

#include <string>
#include <vector>

#include "shared/scan_settings.h"
#include "tests/api/api_fixture.h"

// A page as the data source would ask for it; the frame in hundredths of
// an inch, default tone.
ScanSettings PageSettings(int mode, int res, int left = 0, int top = 0, int right = 850, int bottom = 1100);

// A page turned top row first, one level per channel and pixel: grey and
// 1-bit pages (0 or 255) have one channel, colour pages red, green, blue.
struct ScannedPage {
    int width = 0;
    int height = 0;
    int channels = 1;
    int res = 0;
    double left = 0;  // the frame's edges, inches
    double top = 0;
    std::vector<unsigned char> levels;

    int At(int x, int y, int c = 0) const { return levels[(static_cast<size_t>(y) * width + x) * channels + c]; }
    // The pixel whose centre is nearest to the sheet point, inches from the
    // sheet's left and leading edges; false outside the page.
    bool PixelOf(double x, double y, int* px, int* py) const;
    // The mean level of channel c over the pixels of the square of side
    // `size` inches around the point; -1 when none lies on the page.
    double Mean(double x, double y, int c, double size = 0.1) const;
};

class PageTest : public ApiTest {
protected:
    void SetUp() override;
    // The model with a fresh store and nothing loaded into the chip yet.
    void Build(const ApiModelSpec& spec = kColourSheetModel);

    void WriteKey(const char* section, const char* key, int value) const;
    void WriteKey(const char* section, const char* key, const char* value) const;
    // The calibration section of the 600-dpi set.
    void WriteCalibrationKey(const char* key, int value) const { WriteKey("Shadding 600", key, value); }

    // GetPageDimension and StartScanPage, as the data source calls them.
    int StartPage(const ScanSettings& settings, int* width = nullptr, int* height = nullptr);
    // A chip register as the chip holds it.
    static unsigned Reg(unsigned char reg) { return SimGetRegister(reg); }
    static unsigned RegWord(unsigned char reg) { return SimGetRegister(reg) << 8 | SimGetRegister(reg + 1); }

    // The whole page in blocks of rowsPerBlock; every block must come whole
    // and leave the bytes after it in the buffer alone.
    ScannedPage ScanPage(const ScanSettings& settings, int rowsPerBlock = 256);

    void InsertChart(double width = 0, double length = 0);
};
