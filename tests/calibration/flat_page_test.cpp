// A uniform target scanned with stored calibration data reads flat at every
// resolution the chip reduces to and from any left edge: the loaded rows
// line up with the page's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "calib_sim_fixture.h"
#include "device/calibration/calibration_math.h"
#include "device/chip/chip_register.h"
#include "device/chip/register_image.h"
#include "device/chip/scan_control.h"
#include "device/models/calibrator.h"
#include "device/models/sensor_profile.h"
#include "device/transport/scanner_port.h"

namespace {

const double kWhite = 0.9;
const int kRight = 850;  // the frame's right edge, hundredths of an inch
const unsigned char kGainCodes[3] = {2, 1, 3};

// Horizontal reduction codes of a 600-dpi sensor.
int ReductionCode(int dpi) { return dpi == 400 ? 1 : dpi == 300 ? 2 : dpi == 150 ? 4 : 0; }
double Ratio(int dpi) { return 600.0 / dpi; }

class FlatPageTest : public CalibSimTest {
protected:
    void SetUp() override
    {
        CalibSimTest::SetUp();
        const StoreSetting* gains[3] = {&kLineGainR, &kLineGainG, &kLineGainB};
        for (int c = 0; c < 3; ++c)
            WriteKey(*gains[c], kGainCodes[c]);
        Measure();
    }

    // The page's registers after the loaders, as the page start sets them:
    // colour lines, the reduction, the window from the left edge, motor off.
    void PageRegisters(int dpi, int left, int elements, unsigned char shading)
    {
        const int start = pSensorProfile->GetStartPixel();
        const int first = start + 600 * left / 100;
        g_RegisterImage[CHIP_SAMPLE_FORMAT] = static_cast<unsigned char>(CHIP_FORMAT_8BIT | ReductionCode(dpi));
        SetImageWord(CHIP_LINE_START, start);
        SetImageWord(CHIP_WINDOW_FIRST, first);
        SetImageWord(CHIP_WINDOW_LAST, first + elements);
        g_RegisterImage[CHIP_SHADING] = shading;
        g_RegisterImage[CHIP_LINE_REDUCTION] = 0;
        g_RegisterImage[CHIP_MOTOR] = 0;
    }

    // One colour line of the backing: R, G and B planes.
    std::vector<Bytes> ReadLine(double reflectance)
    {
        SimSetBacking(reflectance, reflectance, reflectance);
        EXPECT_EQ(1, pScannerPort->WriteRegister(CHIP_COMMAND, CHIP_CMD_READ));
        SimReadInfo info;
        SimGetReadInfo(&info);
        EXPECT_EQ(3, info.subLines);
        Bytes bytes(3 * info.bytesPerSubLine);
        EXPECT_EQ(1, pScannerPort->ReadBlock(CHIP_IMAGE_DATA, bytes.data(), bytes.size(), 0));
        pScannerPort->WriteRegister(CHIP_COMMAND, CHIP_CMD_IDLE);
        std::vector<Bytes> planes;
        for (int c = 0; c < 3; ++c) {
            const unsigned char* p = &bytes[c * info.bytesPerSubLine];
            planes.emplace_back(p, p + info.pixels);
        }
        return planes;
    }

    // The shading rows a perfect calibration would store, from the
    // simulator's per-pixel model: each element's dark level and relative
    // light (SimGetElement), the light of each channel fitted to one white
    // line read without shading, all through the stored AFE gain.
    void Measure()
    {
        const unsigned p = Pixels();
        pScanControl->InitColorRegisters();
        pCalibrator->FillGammaTbl(1, 1.0f, 1.0f, 1.0f);
        for (int c = 0; c < 3; ++c) {
            g_RegisterImage[CHIP_OFFSET_RED + c] = 0;
            g_RegisterImage[CHIP_GAIN_RED + c] = kGainCodes[c];
        }
        PageRegisters(600, 0, static_cast<int>(p), CHIP_SHADING_NONE);
        ASSERT_EQ(1, SendPageBlock());
        const std::vector<Bytes> white = ReadLine(kWhite);
        std::vector<SimElement> elements(p);
        for (unsigned x = 0; x < p; ++x)
            ASSERT_EQ(1, SimGetElement(pSensorProfile->GetStartPixel() + static_cast<int>(x), &elements[x]));

        std::vector<Entries> darkRows(3, Entries(p));
        std::vector<Entries> gainRows(3, Entries(p));
        for (int c = 0; c < 3; ++c) {
            const double amplification = 0.896 + 0.067 * kGainCodes[c];
            // A sample is the level times the amplification, truncated.
            double light = 0;
            double illumination = 0;
            for (unsigned x = 0; x < p; ++x) {
                light += white[c][x] + 0.5 - elements[x].dark[c] * amplification;
                illumination += amplification * kWhite * elements[x].illumination[c];
            }
            const double perIllumination = light / illumination;
            for (unsigned x = 0; x < p; ++x) {
                const double dark = elements[x].dark[c] * amplification * 256;
                const double lit = perIllumination * kWhite * elements[x].illumination[c] * amplification * 256;
                darkRows[c][x] = static_cast<unsigned>(dark + 0.5);
                const double gain = Calibration::kGainTarget * 16384.0 * 256 / lit;
                gainRows[c][x] = gain >= 65535 ? 65535 : static_cast<unsigned>(gain);
            }
        }
        WriteRows(SHADING_DARK, darkRows);
        WriteRows(SHADING_GAIN, gainRows);
    }

    // Output pixels that take in the sensor's weak element (a fifth of its
    // neighbours' light less than half). Gains averaged over such a group
    // cannot make it flat; at the sensor's resolution it is.
    bool CoversWeakElement(int dpi, int left, unsigned pixel) const
    {
        if (dpi == 600)
            return false;
        const int weak = static_cast<int>(Pixels()) * 5 / 8 - 600 * left / 100;
        const double ratio = Ratio(dpi);
        const int group = dpi == 400 ? 3 : static_cast<int>(ratio);
        const int outputsPerGroup = dpi == 400 ? 2 : 1;
        return static_cast<int>(pixel) / outputsPerGroup == weak / group;
    }
};

}  // namespace

TEST_F(FlatPageTest, UniformTargetReadsFlat)
{
    for (int dpi : {600, 300, 400, 150}) {
        for (int left : {0, 100}) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, left " << left);
            // Identity tables both ways: fixed by the store, or gamma setting 2.
            const bool byStore = left == 0;
            WriteKey(kFixGamma, byStore ? 1 : 0);
            Settings().tone[0].gamma = static_cast<int16_t>(byStore ? 10 : 2);
            SimClearLogs();
            // Whole groups of sensor elements to the frame's right edge.
            const int elements = (600 * (kRight - left) / 100) / 12 * 12;
            SetPage(SCANMODE_COLOR, dpi, left, kRight);
            StartPage([&] { PageRegisters(dpi, left, elements, CHIP_SHADING_BOTH); });
            const std::vector<Bytes> white = ReadLine(kWhite);
            const std::vector<Bytes> black = ReadLine(0.0);
            const unsigned outputs = static_cast<unsigned>(elements / Ratio(dpi));
            int skipped = 0;
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(outputs, white[c].size());
                for (unsigned i = 0; i < outputs; ++i) {
                    if (CoversWeakElement(dpi, left, i)) {
                        ++skipped;
                        continue;
                    }
                    ASSERT_NEAR(239, white[c][i], 1) << "white, channel " << c << " pixel " << i;
                    ASSERT_GE(1, black[c][i]) << "black, channel " << c << " pixel " << i;
                }
            }
            EXPECT_LE(skipped, 3 * 2);
            EXPECT_EQ(0, SimGetWarningCount()) << "the window stays on the sensor";
        }
    }
}

TEST_F(FlatPageTest, WithoutCalibrationDataThePageIsNotFlat)
{
    // The same target through neutral rows shows the sensor's fall-off: the
    // flat reading comes from the loaded rows.
    DeleteFileA(Store().GetIniPath());
    DeleteFileA((m_Folder + "PixOff6.dat").c_str());
    SetPage(SCANMODE_COLOR, 600, 0, kRight);
    StartPage([&] { PageRegisters(600, 0, 5100, CHIP_SHADING_BOTH); });
    const std::vector<Bytes> white = ReadLine(kWhite);
    int lowest = 255;
    int highest = 0;
    for (unsigned char v : white[1]) {
        lowest = std::min<int>(lowest, v);
        highest = std::max<int>(highest, v);
    }
    EXPECT_GT(highest - lowest, 10);
}
