// The custom settings page in the sheet on the simulated scanner, the test
// chart in its feeder: steps that show the page, preview and frame, the
// page's windows read back from the screen, and the chart's places on the
// rulers and in scanned images.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "custom_page_ids.h"
#include "tests/sheet/sheet_fixture.h"
#include "tests/support/window_capture.h"
#include "tests/transfer/transfer_support.h"

// A window's client pixels and where they lie on the screen.
struct CScreenShot {
    CPixels pixels;
    POINT origin = {0, 0};  // the client area's top-left corner
    bool Read(HWND hwnd);
    bool Covers(int x, int y) const;
    // The pixel at a screen point; 0 outside.
    uint32_t At(int x, int y) const;
};

// The whole-unit marks of a ruler, as drawn: the dark line of each long mark
// with its light line a pixel further on, in screen coordinates along the
// ruler (x for a horizontal ruler, y for a vertical one). The mark at the
// ruler's start edge merges with the border and is not among them.
std::vector<int> LongMarks(const CScreenShot& ruler);

// A place on the page in inches, at the screen coordinate the rulers give
// it: whole inches at their marks (inch 0 at the ruler's start), the rest
// in between.
int AtInches(const std::vector<int>& marks, int start, double inches);

// Where a level along the pixels from..to (either direction) first passes
// the middle of its two ends; -1 when the ends differ by less than `contrast`.
int Crossing(const std::vector<int>& levels, int from, int to, int contrast = 60);

uint8_t Red(uint32_t rgb);
uint8_t Green(uint32_t rgb);
uint8_t Blue(uint32_t rgb);
// The darkest of the three channels: paper is light in all three, the
// chart's squares and bar dark in at least one.
int Ink(uint32_t rgb);

// A 24-bit image's pixel as 0x00RRGGBB, x and y from its top-left corner.
uint32_t DibPixel(const DibImage& image, int x, int y);
// The mean over the square of 2 x half + 1 pixels around (x, y).
uint32_t DibMean(const DibImage& image, int x, int y, int half);

class CustomPageFixture : public SheetFixture {
protected:
    void SetUp() override;

    // The settings the open loads from the profile (frame in hundredths of
    // an inch, colour), the chart in the feeder, opened on the simulator.
    void OpenWithChart(int top, int left, int bottom, int right, int res = 100);

    // Steps: the sheet on the custom page; a preview through its button,
    // waited for until the new preview image is in place.
    void ShowCustomPage(CSheetSteps& steps);
    void Preview(CSheetSteps& steps);
    // The preview's client point of a place on the page at zoom 1, in
    // inches; a drag of the left button between two of its client points,
    // with the cursor put at its start.
    static POINT PreviewPoint(double x, double y);
    static void DragInPreview(POINT from, POINT to);

    // The sheet's current page and its windows.
    static HWND Page();
    static HWND PageItem(int id);
    // The preview's client size (it stands for 8.5 x 14 inches at zoom 1).
    static SIZE PreviewClientSize();
    static std::string ScanFolderFile(const char* name);
    // The selected entry of a combo box and its text.
    static int Selection(int id);
    static std::string SelectedText(int id);

    // The transfer that follows a confirmed sheet, as a host takes it.
    TW_UINT16 NativeTransfer(DibImage* image);
    void EndSession();

    CSimPaper m_Paper;
};
