// The page start against the registers the simulated chip received: line
// and motor periods, the reductions, mode registers, window, top skip and
// front-end offsets, for the colour sheet model's values (a 600-dpi sensor,
// 738 motor steps per inch, fast step 700) and the other models' rules.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "device/chip/chip_register.h"
#include "device/chip/device_globals.h"
#include "device/chip/register_image.h"
#include "device/control/chip_scan_control.h"
#include "device/control/scanner_api.h"
#include "device/models/scan_ui.h"
#include "device/models/sensor_profile.h"
#include "page_fixture.h"
#include "shared/device_result.h"

namespace {

const int kStartPixel = 23;  // sensor E at 600 dpi

struct Key {
    const char* section;
    const char* key;
    int value;
};

struct RegisterCase {
    const char* name;
    ScanSettings settings;
    std::vector<Key> keys;
    std::map<unsigned char, unsigned> words;  // 16-bit pairs the chip must hold
    std::map<unsigned char, unsigned> bytes;
};

const std::vector<Key> kEnds2000 = {
    {"Shadding 600", "Auto Red End", 2000},
    {"Shadding 600", "Auto Green End", 1990},
    {"Shadding 600", "Auto Blue End", 1980},
};

// Stored offsets 35 (-3), 5 and 0.
const std::vector<Key> kOffsets = {
    {"Shadding 600", "Line Offset R", 35},
    {"Shadding 600", "Line Offset G", 5},
    {"Shadding 600", "Line Offset B", 0},
};

ScanSettings WithBright(ScanSettings s, int bright)
{
    s.tone[0].bright = static_cast<int16_t>(bright);
    return s;
}

const RegisterCase kRegisterCases[] = {
    {"colour 300",
     PageSettings(4, 300),
     kEnds2000,
     {{CHIP_LINE_PERIOD, 2016}, {CHIP_MOTOR_PERIOD, 614}},
     {{CHIP_SAMPLE_FORMAT, 0x1A}, {CHIP_LINE_MODE, 0x15}, {CHIP_LIGHT, 2}, {CHIP_LINE_REDUCTION, 0}}},
    {"grey 300: the one-light minimum",
     PageSettings(1, 300),
     kEnds2000,
     {{CHIP_LINE_PERIOD, 4200}, {CHIP_MOTOR_PERIOD, 426}},
     {{CHIP_SAMPLE_FORMAT, 0x1A}, {CHIP_LINE_MODE, 0x14}, {CHIP_LIGHT, 3}}},
    {"grey 50: a long period divided",
     PageSettings(1, 50),
     kEnds2000,
     {{CHIP_LINE_PERIOD, 12600}, {CHIP_MOTOR_PERIOD, 426}},
     {{CHIP_SAMPLE_FORMAT, 0x1F}, {CHIP_LINE_REDUCTION, 0xFF}, {CHIP_LINE_DIVIDER, 2}}},
    {"colour 400: two lines of three",
     PageSettings(4, 400),
     kEnds2000,
     {},
     {{CHIP_SAMPLE_FORMAT, 0x19}, {CHIP_LINE_REDUCTION, 0xFE}, {CHIP_LINE_DIVIDER, 3}}},
    {"offsets with bright 0",
     PageSettings(4, 300),
     kOffsets,
     {},
     {{CHIP_OFFSET_RED, 35}, {CHIP_OFFSET_GREEN, 5}, {CHIP_OFFSET_BLUE, 0}}},
    {"offsets with bright 100",
     WithBright(PageSettings(4, 300), 100),
     kOffsets,
     {},
     {{CHIP_OFFSET_RED, 28}, {CHIP_OFFSET_GREEN, 31}, {CHIP_OFFSET_BLUE, 31}}},
    {"offsets with bright -100 capped at -31",
     WithBright(PageSettings(4, 300), -100),
     kOffsets,
     {},
     {{CHIP_OFFSET_RED, 63}, {CHIP_OFFSET_GREEN, 32 + 26}, {CHIP_OFFSET_BLUE, 32 + 31}}},
    {"left edge one inch",
     PageSettings(1, 600, 100, 0, 300, 1100),
     {},
     {{CHIP_LINE_START, kStartPixel}, {CHIP_WINDOW_FIRST, kStartPixel + 600}, {CHIP_WINDOW_LAST, kStartPixel + 1800}},
     {}},
    {"black and white: the window six pixels longer",
     PageSettings(2, 600, 0, 0, 320, 1100),
     {},
     {{CHIP_WINDOW_FIRST, kStartPixel}, {CHIP_WINDOW_LAST, kStartPixel + 1920 + 6}},
     {{CHIP_SAMPLE_FORMAT, 0x00}}},
    {"halftone as black and white",
     PageSettings(3, 600, 0, 0, 320, 1100),
     {},
     {{CHIP_WINDOW_FIRST, kStartPixel}, {CHIP_WINDOW_LAST, kStartPixel + 1920 + 6}},
     {{CHIP_SAMPLE_FORMAT, 0x00}, {CHIP_LINE_MODE, 0x14}, {CHIP_LIGHT, 3}}},
    {"top skip",
     PageSettings(4, 300, 0, 150, 850, 1100),
     {},
     {{CHIP_STEP_COUNT, 900}},
     {{CHIP_MOTOR, 0x13}, {CHIP_OUTPUT_B, 0x01}}},
    {"Test Program: no top skip in the chip",
     PageSettings(4, 300, 0, 150, 850, 1100),
     {{"Shadding 600", "Test Program", 1}},
     {{CHIP_STEP_COUNT, 0}},
     {}},
    {"Motor SW 0: the motor stays off",
     PageSettings(4, 300),
     {{"Main", "Motor SW", 0}},
     {},
     {{CHIP_MOTOR, 0}}},
    // A period of 40000 would be divided by 4: not below a ratio of 1.
    {"a long clock end at 600 dpi",
     PageSettings(4, 600, 0, 0, 100, 100),
     {{"Shadding 600", "Auto Clk End", 40000}},
     {{CHIP_LINE_PERIOD, 40000}, {CHIP_MOTOR_PERIOD, 24390}},
     {{CHIP_LINE_REDUCTION, 0}}},
    {"a long clock end at 150 dpi",
     PageSettings(1, 150, 0, 0, 100, 100),
     {{"Shadding 600", "Auto Clk End", 40000}},
     {{CHIP_LINE_PERIOD, 10000}, {CHIP_MOTOR_PERIOD, 2032}},
     {{CHIP_LINE_REDUCTION, 0xFF}, {CHIP_LINE_DIVIDER, 4}}},
    {"a clock end above the period",
     PageSettings(4, 300),
     {{"Shadding 600", "Auto Red End", 2000}, {"Shadding 600", "Auto Clk End", 2400}},
     {{CHIP_LINE_PERIOD, 2400}},
     {}},
};

class PageSetupTest : public PageTest {};

TEST_F(PageSetupTest, RegistersOfThePage)
{
    for (const RegisterCase& c : kRegisterCases) {
        SCOPED_TRACE(c.name);
        Build();
        DeleteFileA(g_IniPath);
        for (const Key& key : c.keys)
            WriteKey(key.section, key.key, key.value);
        SimClearLogs();
        ASSERT_EQ(1, StartPage(c.settings));
        for (const auto& word : c.words)
            EXPECT_EQ(word.second, RegWord(word.first)) << "register 0x" << std::hex << unsigned(word.first);
        for (const auto& byte : c.bytes)
            EXPECT_EQ(byte.second, Reg(byte.first)) << "register 0x" << std::hex << unsigned(byte.first);
        // Started reading, and 0x5C to 0x7F cleared by the page block.
        EXPECT_EQ(CHIP_CMD_READ, Reg(CHIP_COMMAND));
        for (unsigned char r = CHIP_CLEARED_FIRST; r <= CHIP_LAST_REGISTER; ++r)
            EXPECT_EQ(0u, Reg(r)) << "register 0x" << std::hex << unsigned(r);
        EXPECT_EQ(std::vector<std::string>(), ProtocolErrors());
    }
}

TEST_F(PageSetupTest, TheImageKeepsTheTopSkipTheTestProgramDoesNotSend)
{
    WriteCalibrationKey("Test Program", 1);
    ASSERT_EQ(1, StartPage(PageSettings(4, 300, 0, 150, 850, 1100)));
    EXPECT_EQ(0u, RegWord(CHIP_STEP_COUNT));
    EXPECT_EQ(900u, GetImageWord(CHIP_STEP_COUNT));
}

// A resolution-mode-1 model on the 300-dpi sensor I: below 300 dpi the
// period doubles; colour takes every line at a motor period from the
// requested resolution.
TEST_F(PageSetupTest, AResolutionModeOneModel)
{
    struct Case {
        ScanSettings settings;
        unsigned period, motor, format, reduction;
    };
    const Case cases[] = {
        // P = 2 x 1 x 700; M = 300 x 1401 x 3 / 1200 = 1050; trunc(1050 / 1.2f)
        // is 874 in single precision.
        {PageSettings(4, 250), 1400, 874, 0x18, 0},
        // P = 2 x 2 x 700; M = 300 x 2801 x 3 / 1200 = 2100; 2100 / 2.
        {PageSettings(4, 150), 2800, 1050, 0x1A, 0},
        // Grey: P = 2 x 3 x 2 x 700; M = 300 x 8401 / 1200 = 2100; 2100 / ratio 2.
        {PageSettings(1, 150), 8400, 1050, 0x1A, 0},
        // 200 dpi on a 300-dpi sensor keeps two lines of three.
        {PageSettings(1, 200), 4200, 1050, 0x19, 0xFE},
    };
    Build(kCompactModel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.res);
        ASSERT_EQ(1, StartPage(c.settings));
        EXPECT_EQ(300, pSensorProfile->GetDpi());
        EXPECT_EQ(c.period, RegWord(CHIP_LINE_PERIOD));
        EXPECT_EQ(c.motor, RegWord(CHIP_MOTOR_PERIOD));
        EXPECT_EQ(c.format, Reg(CHIP_SAMPLE_FORMAT));
        EXPECT_EQ(c.reduction, Reg(CHIP_LINE_REDUCTION));
        pScannerApi->EndScanPage();
    }
}

// The one-line window from the stored one-light ends: with red and blue
// ends 0 only the green end moves, otherwise the window is laid out from
// red on, and a red end not 0 also makes the colour ends the stored ones.
TEST_F(PageSetupTest, OneLightEndsFromTheStore)
{
    struct Case {
        const char* name;
        int grayRed, grayGreen, grayBlue, contrast;
        unsigned grey[6];    // red on, off, green on, off, blue on, off
        unsigned colour[3];  // red, green, blue off
    };
    const Case cases[] = {
        {"red and blue ends 0", 0, 900, 0, 0, {510, 800, 810, 900, 1110, 1600}, {1000, 1000, 1000}},
        {"all three stored", 700, 1000, 1400, 0, {510, 700, 704, 1000, 1004, 1400}, {1500, 1400, 1300}},
        // k = 1.1: 510 + 209, 723 + 325, 1052 + 435; colour 500 + 1100, 1430, 1330.
        {"stretched by the contrast", 700, 1000, 1400, 20, {510, 719, 723, 1048, 1052, 1487}, {1600, 1490, 1380}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        DeleteFileA(g_IniPath);
        WriteCalibrationKey("Auto Red End", 1500);
        WriteCalibrationKey("Auto Green End", 1400);
        WriteCalibrationKey("Auto Blue End", 1300);
        WriteCalibrationKey("Auto GrayRed End", c.grayRed);
        WriteCalibrationKey("Auto GrayGreen End", c.grayGreen);
        WriteCalibrationKey("Auto GrayBlue End", c.grayBlue);
        ScanSettings grey = PageSettings(1, 300);
        grey.tone[0].contrast = static_cast<int16_t>(c.contrast);
        ASSERT_EQ(1, StartPage(grey));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(c.grey[i], RegWord(static_cast<unsigned char>(CHIP_RED_ON + 2 * i))) << i;
        pScannerApi->EndScanPage();
        ScanSettings colour = grey;
        colour.scanMode = SCANMODE_COLOR;
        ASSERT_EQ(1, StartPage(colour));
        const unsigned char offs[3] = {CHIP_RED_OFF, CHIP_GREEN_OFF, CHIP_BLUE_OFF};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(500u, RegWord(static_cast<unsigned char>(offs[i] - 2))) << i;
            EXPECT_EQ(c.colour[i], RegWord(offs[i])) << i;
        }
        pScannerApi->EndScanPage();
    }
}

// Modes 64 and 65 light the fourth light in the green window, 66 the green
// light longer; without a fourth light 64 and 65 are grey pages.
TEST_F(PageSetupTest, SingleLightModes)
{
    const ApiModelSpec kFourthLightModel = {SENSOR_PROFILE_H, 270, 450, 2, CALIBRATOR_FOUR_CHANNEL};
    struct Case {
        const ApiModelSpec* model;
        int mode;
        unsigned windows[6];
        int pageMode;
    };
    const Case cases[] = {
        {&kFourthLightModel, 64, {0, 0, 10, 500, 0, 0}, 64},
        {&kFourthLightModel, 65, {0, 0, 10, 500, 0, 0}, 65},
        // Green end 310 + 290 from the store, times 1.5.
        {&kFourthLightModel, 66, {0, 0, 310, 900, 0, 0}, 66},
        {&kColourSheetModel, 64, {510, 800, 810, 900, 1110, 1600}, 1},
        {&kColourSheetModel, 65, {510, 800, 810, 900, 1110, 1600}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Build(*c.model);
        DeleteFileA(g_IniPath);
        WriteCalibrationKey("Auto GrayGreen End", c.model == &kColourSheetModel ? 900 : 600);
        ASSERT_EQ(1, StartPage(PageSettings(c.mode, 300)));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(c.windows[i], RegWord(static_cast<unsigned char>(CHIP_RED_ON + 2 * i))) << i;
        EXPECT_EQ(0x14u, Reg(CHIP_LINE_MODE));
        EXPECT_EQ(3u, Reg(CHIP_LIGHT));
        EXPECT_EQ(0x1Au, Reg(CHIP_SAMPLE_FORMAT));
        EXPECT_EQ(c.pageMode, pScanUI->pS->scanMode);
        pScannerApi->EndScanPage();
    }
}

// The same settings twice give the same registers: the window starts are
// never moved by the stored ends.
TEST_F(PageSetupTest, RepeatedPagesGiveTheSameRegisters)
{
    WriteCalibrationKey("Auto GrayRed End", 700);
    WriteCalibrationKey("Auto GrayGreen End", 1000);
    WriteCalibrationKey("Auto GrayBlue End", 1400);
    ScanSettings s = PageSettings(1, 300);
    s.tone[0].contrast = 40;
    std::vector<unsigned> first;
    for (int page = 0; page < 3; ++page) {
        ASSERT_EQ(1, StartPage(s));
        std::vector<unsigned> registers;
        for (unsigned char r = 0x08; r < CHIP_CLEARED_FIRST; ++r)
            registers.push_back(Reg(r));
        if (page == 0)
            first = registers;
        EXPECT_EQ(first, registers) << "page " << page;
        pScannerApi->EndScanPage();
    }
}

// The replication buffer of a page started without an end of the last one
// is released first.
class CountingControl : public CChipScanControl {
public:
    using CChipScanControl::CChipScanControl;
    void ReleaseLineBuffer() override
    {
        if (m_pLineBuffer)
            ++m_Released;
        CChipScanControl::ReleaseLineBuffer();
    }
    bool Holds() const { return m_pLineBuffer != nullptr; }
    int m_Released = 0;
};

TEST_F(PageSetupTest, ASecondPageWithoutAnEndReleasesTheFirstLineBuffer)
{
    delete pScanControl;
    CountingControl* control = new CountingControl(738, 700);
    pScanControl = control;
    const ScanSettings high = PageSettings(1, 1200, 0, 0, 100, 100);
    ASSERT_EQ(1, StartPage(high));
    EXPECT_TRUE(control->Holds());
    ASSERT_EQ(1, StartPage(high));
    EXPECT_EQ(1, control->m_Released);
    EXPECT_TRUE(control->Holds());
    pScannerApi->EndScanPage();
    EXPECT_EQ(2, control->m_Released);
    EXPECT_FALSE(control->Holds());
    // The end's release nulled the pointer: a second end releases nothing.
    pScannerApi->EndScanPage();
    EXPECT_EQ(2, control->m_Released);
}

TEST_F(PageSetupTest, ALineBufferThatCannotBeAllocatedRefusesThePage)
{
    ScanSettings s = PageSettings(4, 1200, 0, 0, 100, 100);
    int width = 0, height = 0;
    ASSERT_EQ(1, pScannerApi->GetPageDimension(&s, &width, &height));
    ASSERT_EQ(2, g_ReplicationFactor);
    SimClearLogs();
    EXPECT_EQ(DEVRES_NO_MEMORY, pScanControl->StartScanPage(&s, &width, &height, 600000000L));
    EXPECT_EQ(std::vector<unsigned char>(), Commands());
    unsigned char block[64];
    EXPECT_EQ(0, pScannerApi->GetImageBlock(block, 1, &s, width, height));
}

// Every page reprograms the stored gain codes, and the gamma tables follow
// the page's gamma.
TEST_F(PageSetupTest, EveryPageRunsWithTheStoredGainCodes)
{
    WriteCalibrationKey("Line Gain R", 5);
    WriteCalibrationKey("Line Gain G", 6);
    WriteCalibrationKey("Line Gain B", 7);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        // The second page reloads nothing; the third one the grey rows.
        ASSERT_EQ(1, StartPage(PageSettings(page == 2 ? 1 : 4, 300)));
        EXPECT_EQ(5u, Reg(CHIP_GAIN_RED));
        EXPECT_EQ(6u, Reg(CHIP_GAIN_GREEN));
        EXPECT_EQ(7u, Reg(CHIP_GAIN_BLUE));
        pScannerApi->EndScanPage();
    }
}

}  // namespace
