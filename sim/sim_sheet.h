// The images a simulated sheet can carry: reflectance per colour channel
// (0..1) at x inches from the sheet's left edge and y inches from its
// leading edge.
#pragma once

#include <memory>
#include <vector>

class CSimSheet {
public:
    CSimSheet(double width, double length) : m_Width(width), m_Length(length) {}
    virtual ~CSimSheet() {}

    double Width() const { return m_Width; }
    double Length() const { return m_Length; }
    // Only called for points on the sheet.
    virtual void At(double x, double y, float rgb[3]) const = 0;
    // Another sheet like this one.
    virtual std::unique_ptr<CSimSheet> Clone() const = 0;
    // Sheets with zones along their length (the calibration sheet) tell the
    // zone at y; -1 for every other sheet.
    virtual int Zone(double) const { return -1; }
    // What the sensor sees off a sheet that comes with its own backing; null
    // for the paper path's.
    virtual const float* Backing() const { return nullptr; }

private:
    double m_Width;
    double m_Length;
};

const double kLetterWidth = 8.5;
const double kLetterLength = 11.0;
const double kCardWidth = 3.5;
const double kCardLength = 2.0;
const float kPaperWhite = 0.90f;
const float kInkBlack = 0.03f;

std::unique_ptr<CSimSheet> CreateChartSheet(double width, double length);
// The chart's features on a business card.
std::unique_ptr<CSimSheet> CreateCardSheet(double width, double length);
std::unique_ptr<CSimSheet> CreateCalibrationSheet(double width, double length);
std::unique_ptr<CSimSheet> CreatePlainCalibrationSheet(double width, double length);
// The plain calibration sheet's length unless asked otherwise: longer than
// the paper that the slowest-feeding engine moves while it reads.
const double kPlainCalibrationLength = 20.0;
std::unique_ptr<CSimSheet> CreateUniformSheet(double width, double length, const double rgb[3]);
// Null when the file is not a BMP the simulator reads. A width or length of
// 0 takes the image's own size at its resolution.
std::unique_ptr<CSimSheet> LoadBmpSheet(const char* path, double dpi, double width, double length);
