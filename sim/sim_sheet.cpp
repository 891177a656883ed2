/*
 * Tells the reflectance at any point of a simulated sheet. Charts and calibration sheets compute
 * it from constant geometry, a uniform sheet returns one stored colour, and a BMP sheet looks it
 * up in decoded pixels. The functions at the end build the sheets and hand them out as owning base
 * class pointers, so callers need only the CSimSheet interface. LoadBmpSheet checks the file and
 * turns its pixels into one top-down RGB layout, which keeps file format details out of At.
 */
#include "sim_sheet.h"

#include "scansim.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

void SetGrey(float rgb[3], float value) { rgb[0] = rgb[1] = rgb[2] = value; }

// ------------------------------------------------------------ test chart
// Features that make faults visible: a thin border for the frame's edges, a
// half-inch grid for scale, red, green and blue squares left to right for
// channel order and mirroring, a bar at the top left only for orientation,
// and a grey ramp of 256 steps for tone.
struct ChartBox {
    // Inches; left and top belong to the box, right and bottom do not, so boxes that touch never
    // share a point.
    double left, top, right, bottom;
    float rgb[3];
};

const double kBorderWidth = 0.04;
const double kGridStep = 0.5;
const double kGridLine = 0.01;
const float kGridGrey = 0.45f;
const int kRampSteps = 256;
const float kRed[3] = {0.85f, 0.06f, 0.06f};
const float kGreen[3] = {0.06f, 0.80f, 0.06f};
const float kBlue[3] = {0.06f, 0.06f, 0.85f};

// Where a chart's features lie, inches from its left and leading edges.
struct ChartLayout {
    ChartBox boxes[4];  // orientation bar, red, green, blue
    ChartBox ramp;
};

#define CHART_BOX(l, t, r, b, colour) {l, t, r, b, {colour[0], colour[1], colour[2]}}
const float kBlack[3] = {kInkBlack, kInkBlack, kInkBlack};
const ChartLayout kLetterChart = {
    {CHART_BOX(0.25, 0.25, 2.25, 0.75, kBlack), CHART_BOX(1.0, 1.0, 2.0, 2.0, kRed),
     CHART_BOX(3.0, 1.0, 4.0, 2.0, kGreen), CHART_BOX(5.0, 1.0, 6.0, 2.0, kBlue)},
    {0.5, 2.5, 8.0, 3.5, {0, 0, 0}},
};
// A business card carries the same features, smaller.
const ChartLayout kCardChart = {
    {CHART_BOX(0.15, 0.15, 1.15, 0.35, kBlack), CHART_BOX(0.3, 0.6, 0.8, 1.1, kRed),
     CHART_BOX(1.3, 0.6, 1.8, 1.1, kGreen), CHART_BOX(2.3, 0.6, 2.8, 1.1, kBlue)},
    {0.3, 1.4, 3.2, 1.8, {0, 0, 0}},
};
#undef CHART_BOX

// Each line begins on a multiple of the step and extends 0.01 inch beyond it: 1.005 is 0.005 past
// a line and counts, 1.02 does not.
bool OnGridLine(double v)
{
    double steps = v / kGridStep;
    return (steps - std::floor(steps)) * kGridStep < kGridLine;
}

// Draws by priority: border, boxes, ramp, grid, then blank paper. The first match returns, so grid
// lines do not cut through the squares or the ramp. The layout is held by reference and must
// outlive the sheet and its clones, as the two constant layouts do.
class CChartSheet : public CSimSheet {
public:
    CChartSheet(double width, double length, const ChartLayout& layout) : CSimSheet(width, length), m_Layout(layout) {}

    std::unique_ptr<CSimSheet> Clone() const override
    {
        return std::unique_ptr<CSimSheet>(new CChartSheet(Width(), Length(), m_Layout));
    }

    void At(double x, double y, float rgb[3]) const override
    {
        if (x < kBorderWidth || y < kBorderWidth || x >= Width() - kBorderWidth || y >= Length() - kBorderWidth) {
            SetGrey(rgb, kInkBlack);
            return;
        }
        for (const ChartBox& box : m_Layout.boxes) {
            if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) {
                std::memcpy(rgb, box.rgb, sizeof box.rgb);
                return;
            }
        }
        const ChartBox& ramp = m_Layout.ramp;
        if (x >= ramp.left && x < ramp.right && y >= ramp.top && y < ramp.bottom) {
            // On the letter chart x = 4.25 lies halfway along the ramp and gives step 128, a grey
            // of 0.9 * 128 / 255, about 0.45. Since x stays below the right edge the last step is
            // 255, which is full paper white.
            int step = static_cast<int>((x - ramp.left) / (ramp.right - ramp.left) * kRampSteps);
            SetGrey(rgb, kPaperWhite * static_cast<float>(step) / (kRampSteps - 1));
            return;
        }
        if (OnGridLine(x) || OnGridLine(y)) {
            SetGrey(rgb, kGridGrey);
            return;
        }
        SetGrey(rgb, kPaperWhite);
    }

private:
    const ChartLayout& m_Layout;
};

// ------------------------------------------------------------ calibration sheet
// Zones along the length, in the order the sheet seeks meet them: a white
// lead-in, black, white, black, white to the end.
const float kCalibrationBlack = 0.05f;
// Dark around the sheet, so the first dark line marks the sheet's arrival.
const float kCalibrationBacking[3] = {0.02f, 0.02f, 0.02f};
// Inches from the leading edge, in ascending order. The table must grow with
// SIM_CALIBRATION_ZONES, because missing entries would be 0 and Zone would pass them at once.
const double kCalibrationZoneStarts[SIM_CALIBRATION_ZONES] = {0.0, 2.0, 2.6, 3.2, 4.6, 6.0};

// The colour is taken from the zone number, so the image and the zones reported for it cannot
// disagree.
class CCalibrationSheet : public CSimSheet {
public:
    using CSimSheet::CSimSheet;

    std::unique_ptr<CSimSheet> Clone() const override
    {
        return std::unique_ptr<CSimSheet>(new CCalibrationSheet(Width(), Length()));
    }

    void At(double, double y, float rgb[3]) const override
    {
        SetGrey(rgb, SimCalibrationZoneIsBlack(Zone(y)) ? kCalibrationBlack : kPaperWhite);
    }

    const float* Backing() const override { return kCalibrationBacking; }

    int Zone(double y) const override
    {
        // y = 3.0 passes the starts at 2.0 and 2.6 but not 3.2, so it lies in zone 2. The last
        // zone has no end and takes the rest of a sheet of any length.
        int zone = 0;
        while (zone + 1 < SIM_CALIBRATION_ZONES && y >= kCalibrationZoneStarts[zone + 1])
            ++zone;
        return zone;
    }
};

// The engines that read white wherever the feed left the paper get a sheet
// that is white from end to end: one zone, so the zone log still tells
// lines on the sheet from lines beside it.
class CPlainCalibrationSheet : public CSimSheet {
public:
    using CSimSheet::CSimSheet;

    std::unique_ptr<CSimSheet> Clone() const override
    {
        return std::unique_ptr<CSimSheet>(new CPlainCalibrationSheet(Width(), Length()));
    }
    void At(double, double, float rgb[3]) const override { SetGrey(rgb, kPaperWhite); }
    const float* Backing() const override { return kCalibrationBacking; }
    int Zone(double) const override { return 0; }
};

// ------------------------------------------------------------ uniform
class CUniformSheet : public CSimSheet {
public:
    CUniformSheet(double width, double length, const double rgb[3]) : CSimSheet(width, length)
    {
        // Narrowed to float once here, without clamping, so that At is a plain copy.
        for (int c = 0; c < 3; ++c)
            m_Rgb[c] = static_cast<float>(rgb[c]);
    }
    void At(double, double, float rgb[3]) const override { std::memcpy(rgb, m_Rgb, sizeof m_Rgb); }

    std::unique_ptr<CSimSheet> Clone() const override { return std::unique_ptr<CSimSheet>(new CUniformSheet(*this)); }

private:
    float m_Rgb[3];
};

// ------------------------------------------------------------ BMP
class CBmpSheet : public CSimSheet {
public:
    // The vector must hold pixelsWide * pixelsHigh * 3 bytes, because At checks a point against
    // the two dimensions and not against the vector's size.
    CBmpSheet(double width, double length, int pixelsWide, int pixelsHigh, double dpi,
              std::vector<unsigned char> rgb)
        : CSimSheet(width, length), m_Wide(pixelsWide), m_High(pixelsHigh), m_Dpi(dpi), m_Rgb(std::move(rgb))
    {
    }

    void At(double x, double y, float rgb[3]) const override
    {
        // Takes the pixel that contains the point, without blending: at 300 dpi, x = 1.005 is
        // 301.5 and selects pixel 301.
        int px = static_cast<int>(x * m_Dpi);
        int py = static_cast<int>(y * m_Dpi);
        if (px < 0 || py < 0 || px >= m_Wide || py >= m_High) {
            SetGrey(rgb, kPaperWhite);  // a sheet larger than its image is blank paper there
            return;
        }
        const unsigned char* p = &m_Rgb[(static_cast<size_t>(py) * m_Wide + px) * 3];
        for (int c = 0; c < 3; ++c)
            rgb[c] = p[c] / 255.0f;
    }

    // The pixels are held by value, so a clone copies them all: about 25 MB for a letter page at
    // 300 dpi.
    std::unique_ptr<CSimSheet> Clone() const override { return std::unique_ptr<CSimSheet>(new CBmpSheet(*this)); }

private:
    int m_Wide;
    int m_High;
    double m_Dpi;
    std::vector<unsigned char> m_Rgb;  // top row first, red, green, blue
};

// A sheet image stays within a letter page at 1200 dpi.
const int kMaxBmpSide = 20000;
// Needed besides the side limit, which alone would let 20000 by 20000 through. At three bytes a
// pixel this caps the decoded image at about 404 MB.
const long long kMaxBmpPixels = 10200LL * 13200;

// BMP fields are little-endian, so the last byte is taken first: 0x36 0x00 gives 54. An unsigned
// holds at most 4 bytes.
unsigned ReadLe(const unsigned char* p, int bytes)
{
    unsigned value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

bool ReadFileBytes(const char* path, std::vector<unsigned char>& bytes)
{
    // Binary mode keeps Windows from translating line ends inside the image data.
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    unsigned char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return true;
}

}  // namespace

// The chart's features keep their places in inches whatever the size given here; only the border
// follows the edges, so a smaller sheet cuts features off.
std::unique_ptr<CSimSheet> CreateChartSheet(double width, double length)
{
    return std::unique_ptr<CSimSheet>(new CChartSheet(width, length, kLetterChart));
}

std::unique_ptr<CSimSheet> CreateCardSheet(double width, double length)
{
    return std::unique_ptr<CSimSheet>(new CChartSheet(width, length, kCardChart));
}

std::unique_ptr<CSimSheet> CreateCalibrationSheet(double width, double length)
{
    return std::unique_ptr<CSimSheet>(new CCalibrationSheet(width, length));
}

std::unique_ptr<CSimSheet> CreatePlainCalibrationSheet(double width, double length)
{
    return std::unique_ptr<CSimSheet>(new CPlainCalibrationSheet(width, length));
}

std::unique_ptr<CSimSheet> CreateUniformSheet(double width, double length, const double rgb[3])
{
    return std::unique_ptr<CSimSheet>(new CUniformSheet(width, length, rgb));
}

std::unique_ptr<CSimSheet> LoadBmpSheet(const char* path, double dpi, double width, double length)
{
    std::vector<unsigned char> file;
    // 54 bytes are the 14-byte file header and the smallest accepted info header of 40, which
    // covers every fixed header position read below.
    if (!path || !ReadFileBytes(path, file) || file.size() < 54 || file[0] != 'B' || file[1] != 'M')
        return nullptr;
    const unsigned char* info = &file[14];
    unsigned headerSize = ReadLe(info, 4);
    int wide = static_cast<int>(ReadLe(info + 4, 4));
    int high = static_cast<int>(ReadLe(info + 8, 4));
    unsigned bits = ReadLe(info + 14, 2);
    unsigned compression = ReadLe(info + 16, 4);
    unsigned pelsPerMeter = ReadLe(info + 24, 4);
    unsigned colours = ReadLe(info + 32, 4);
    unsigned offset = ReadLe(&file[10], 4);
    // In a BMP a negative height marks rows stored top first; the usual order is bottom first.
    bool topDown = high < 0;
    if (topDown)
        high = -high;
    if (headerSize < 40 || wide <= 0 || high <= 0 || compression != 0 || (bits != 8 && bits != 24 && bits != 32))
        return nullptr;
    // Comes before the stride and buffer sizes are worked out, so those products stay within
    // bounds. The product here is taken in long long because int could overflow.
    if (wide > kMaxBmpSide || high > kMaxBmpSide || static_cast<long long>(wide) * high > kMaxBmpPixels)
        return nullptr;
    // A count of 0 stands for the full palette of an 8-bit image.
    if (bits == 8 && colours == 0)
        colours = 256;
    size_t paletteAt = 14 + headerSize;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes and are stored
    // in 16.
    size_t stride = (static_cast<size_t>(wide) * bits / 8 + 3) & ~static_cast<size_t>(3);
    // The offset is tested first so that the subtraction after it cannot wrap below zero.
    if (offset > file.size() || stride * high > file.size() - offset ||
        (bits == 8 && paletteAt + colours * 4 > file.size()))
        return nullptr;

    std::vector<unsigned char> rgb(static_cast<size_t>(wide) * high * 3);
    for (int row = 0; row < high; ++row) {
        // In a bottom-up file the top row comes last, so output row 0 reads stored row high - 1.
        const unsigned char* src = &file[offset + stride * (topDown ? row : high - 1 - row)];
        unsigned char* dst = &rgb[static_cast<size_t>(row) * wide * 3];
        for (int x = 0; x < wide; ++x, dst += 3) {
            const unsigned char* bgr;
            if (bits == 8) {
                // An index beyond the palette takes entry 0 instead of reading past the colours.
                unsigned index = src[x] < colours ? src[x] : 0;
                bgr = &file[paletteAt + index * 4];
            } else {
                bgr = src + x * (bits / 8);
            }
            // BMP stores blue, green, red, so the order is reversed here. The fourth byte of a
            // 32-bit pixel is ignored.
            dst[0] = bgr[2];
            dst[1] = bgr[1];
            dst[2] = bgr[0];
        }
    }
    // The file's resolution is in pixels per metre and rounded to whole dpi: 11811 * 0.0254 is
    // 299.9994 and becomes 300.
    if (dpi <= 0)
        dpi = pelsPerMeter ? std::floor(pelsPerMeter * 0.0254 + 0.5) : 300.0;
    // The defaults follow from the resolution: 600 pixels at 300 dpi make 2 inches. A width or
    // length given by the caller does not scale the image; it crops it or leaves blank paper
    // around it.
    if (width <= 0)
        width = wide / dpi;
    if (length <= 0)
        length = high / dpi;
    return std::unique_ptr<CSimSheet>(new CBmpSheet(width, length, wide, high, dpi, std::move(rgb)));
}
