// CChipScanControl's page start: the library's settings copy, the sensor
// profile and the calibration store turned into the registers of one page,
// gamma and calibration data loaded, and the chip started reading.
#include <algorithm>
#include <new>

#include "../../shared/device_result.h"
#include "../chip/chip_access.h"
#include "../chip/device_globals.h"
#include "../chip/register_image.h"
#include "../chip/register_template.h"
#include "../models/calibration_reload.h"
#include "../models/calibration_store.h"
#include "../models/scan_ui.h"
#include "../models/scanner_model.h"
#include "../models/sensor_profile.h"
#include "../transport/scanner_port.h"
#include "chip_scan_control.h"
#include "hardware_resolution.h"

namespace {

const unsigned char kResetSetupBefore = 0x18;  // register 0x18 before a reset command
const unsigned char kResetSetupAfter = 6;      // register 0x19 after it
const unsigned long kResetSettleMs = 2;
const unsigned char kImageOutputBPage = 0x01;

const int kLongestPeriod = 16384;  // longer line periods are divided
const int kPeriodDivisorStep = 16388;
const int kSlowSensorResolution = 300;  // resolution modes 1 and 3 read slower below it
const int kOneBitWindowExtra = 6;       // window pixels past the page in 1-bit modes
const long kLineBufferSlack = 1024;
const double kStretchedGreenEnd = 1.5;  // mode 66
const int kHundredthsPerInch = 100;

// Resolution modes whose sensor runs at 300 dpi for these pages.
bool ReadsAt300(int resolutionMode) { return resolutionMode == 1 || resolutionMode == 3; }

bool IsSingleLightMode(int mode) { return mode == 64 || mode == 65; }

// The mode registers of a page; -1 keeps the template's value.
enum LightWindows { WINDOWS_ONE_LINE, WINDOWS_FOURTH_LIGHT, WINDOWS_STRETCHED_GREEN, WINDOWS_COLOUR };
struct ModeRegisters {
    int mode;  // 0: every other mode
    unsigned char lineMode;
    int light;
    int lightPeriods;
    LightWindows windows;
    int sampleFormat;
};
const ModeRegisters kModeRegisters[] = {
    {SCANMODE_GRAY, CHIP_LINE_ONE_LIGHT, CHIP_LIGHT_ONE, 1, WINDOWS_ONE_LINE, -1},
    {SCANMODE_BW, CHIP_LINE_ONE_LIGHT, CHIP_LIGHT_ONE, 1, WINDOWS_ONE_LINE, CHIP_FORMAT_1BIT},
    {SCANMODE_HALFTONE, CHIP_LINE_ONE_LIGHT, CHIP_LIGHT_ONE, 1, WINDOWS_ONE_LINE, CHIP_FORMAT_1BIT},
    {64, CHIP_LINE_ONE_LIGHT, CHIP_LIGHT_ONE, 1, WINDOWS_FOURTH_LIGHT, -1},
    {65, CHIP_LINE_ONE_LIGHT, CHIP_LIGHT_ONE, 1, WINDOWS_FOURTH_LIGHT, -1},
    {66, CHIP_LINE_ONE_LIGHT, CHIP_LIGHT_ONE, 1, WINDOWS_STRETCHED_GREEN, -1},
    {0, CHIP_LINE_THREE_LIGHTS, -1, 3, WINDOWS_COLOUR, CHIP_FORMAT_8BIT},
};

const ModeRegisters& ModeRegistersOf(int mode)
{
    for (const ModeRegisters& row : kModeRegisters) {
        if (row.mode == mode)
            return row;
    }
    return kModeRegisters[sizeof kModeRegisters / sizeof kModeRegisters[0] - 1];
}

// The reduction code of register 0x09 for the page's g_ScanDpi, and the
// resolution the chip then delivers across: the sensor's without a code.
struct HorizontalReduction {
    int code;
    int dpi;
};
HorizontalReduction HorizontalReductionOf(int sensorDpi, int scanDpi)
{
    for (int i = 0; i < kReductionTableSize; ++i) {
        const ReductionEntry& entry = kReductionTable[i];
        if (entry.sensorDpi == sensorDpi && entry.dpi == scanDpi)
            return HorizontalReduction{entry.code, entry.dpi};
    }
    return HorizontalReduction{0, sensorDpi};
}

// A calibrated end stretched by the contrast: from + trunc(k x (to - from)).
int Stretch(double k, int from, int to) { return from + static_cast<int>(k * (to - from)); }

void SetImageWindow(unsigned char onReg, int on, int off)
{
    SetImageWord(onReg, static_cast<unsigned>(on));
    SetImageWord(static_cast<unsigned char>(onReg + 2), static_cast<unsigned>(off));
}

// 6-bit sign and magnitude: bit 5 set for a negative offset.
unsigned char FrontEndOffsetCode(int brightStep, int stored)
{
    const int signedOffset = stored < 32 ? stored : 32 - stored;
    int v = brightStep + signedOffset;
    if (v > 31)
        v = 31;
    if (v < 0)
        v = 32 - v;
    if (v > 63)
        v = 63;
    return static_cast<unsigned char>(v);
}

}  // namespace

// What the page start computes before it writes the registers.
struct CChipScanControl::PagePlan {
    int mode;
    int res;
    int sensorDpi;
    int scanDpi;  // g_ScanDpi
    int z;        // the line rate the motor period is built for, before the line reduction
    int ratio;
    int divider;  // m
    float q;
    int period;   // P
    int lightPeriods;
    long motorPeriod;  // M
    bool linesAtRequest;  // the motor period from q: every line delivered, at res lines per inch
    HorizontalReduction horizontal;
    unsigned char lineReduction;
    unsigned char lineDivider;
};

// The colour ends the line period is built from, and the
// one-line window of the profile from the stored ends.
void CChipScanControl::SetLightEnds(double k, int newEnds[3])
{
    CSensorProfile& profile = *pSensorProfile;
    const CCalibrationStore store;
    const int starts[3] = {profile.GetColorStartR(), profile.GetColorStartG(), profile.GetColorStartB()};
    const StoreSetting* const ends[3] = {&kAutoRedEnd, &kAutoGreenEnd, &kAutoBlueEnd};
    for (int c = 0; c < 3; ++c)
        newEnds[c] = Stretch(k, starts[c], store.GetInt(*ends[c]));

    const int grayRed = store.GetInt(kAutoGrayRedEnd);
    const int grayGreen = store.GetInt(kAutoGrayGreenEnd);
    const int grayBlue = store.GetInt(kAutoGrayBlueEnd);
    if (grayRed == 0 && grayBlue == 0) {
        profile.SetGrayEndG(Stretch(k, profile.GetGrayStartG(), grayGreen));
        return;
    }
    // Green and blue follow four clocks after the end before them.
    const int gR = Stretch(k, profile.GetGrayStartR(), grayRed);
    const int gG = gR + 4 + static_cast<int>(k * (grayGreen - grayRed - 4));
    const int gB = gG + 4 + static_cast<int>(k * (grayBlue - grayGreen - 4));
    if (gR != 0) {
        profile.SetColorEndR(newEnds[0]);
        profile.SetColorEndG(newEnds[1]);
        profile.SetColorEndB(newEnds[2]);
    }
    if (gR == 0 && gB == 0) {
        profile.SetGrayEndG(gG);
        return;
    }
    profile.SetGrayEndR(gR);
    profile.SetGrayStartG(gR + 4);
    profile.SetGrayEndG(gG);
    profile.SetGrayStartB(gG + 4);
    profile.SetGrayEndB(gB);
}

// Line period, motor period and the reductions of the page.
int CChipScanControl::PlanPage(PagePlan& plan)
{
    const CCalibrationStore store;
    const double k = 1 + 0.005 * pScanUI->pS->tone[0].contrast;
    int newEnds[3];
    SetLightEnds(k, newEnds);

    int period = std::max(newEnds[0], std::max(newEnds[1], newEnds[2]));
    period = period + 16 - period % 8;
    const int clockEnd = store.GetInt(kAutoClkEnd);
    if (!(static_cast<unsigned>(period) > static_cast<unsigned>(clockEnd)))
        period = clockEnd;

    const int fastStep = pScannerModel->GetFastStepSize();
    const int minimum = (plan.mode == SCANMODE_COLOR ? 1 : 3) * plan.ratio * fastStep;
    if (period <= minimum)
        period = minimum;
    const int resolutionMode = pScannerModel->GetResolutionMode();
    if (ReadsAt300(resolutionMode) && plan.res < kSlowSensorResolution && period <= 2 * minimum)
        period = 2 * minimum;

    // A long period is divided, and the chip keeps every m-th of the faster
    // lines; m never exceeds the ratio, so the ratio stays at least 1.
    plan.divider = 1;
    if (period > kLongestPeriod) {
        const int n = std::min(period / kPeriodDivisorStep, 30);
        plan.divider = std::min(1 << n, plan.ratio);
        period /= plan.divider;
        plan.ratio /= plan.divider;
        plan.q /= static_cast<float>(plan.divider);
        plan.z *= plan.divider;
    }
    plan.period = period;

    plan.lightPeriods = ModeRegistersOf(plan.mode).lightPeriods;
    const int motorDpi = pScannerModel->GetMotorDpi();
    if (motorDpi <= 0)
        return 0;
    plan.motorPeriod = static_cast<long>(static_cast<long long>(plan.sensorDpi) * (period + 1) * plan.lightPeriods /
                                         (4LL * motorDpi));

    plan.horizontal = HorizontalReductionOf(plan.sensorDpi, plan.scanDpi);
    plan.lineReduction = CHIP_LINES_ALL;
    plan.lineDivider = 0;
    if (plan.z != plan.scanDpi) {
        plan.lineReduction = CHIP_LINES_EVERY_MTH;
        plan.lineDivider = static_cast<unsigned char>(plan.divider);
    }
    if ((plan.z == 400 && plan.sensorDpi == 600) || (plan.z == 200 && plan.sensorDpi == 300)) {
        plan.lineReduction = CHIP_LINES_TWO_OF_THREE;
        plan.lineDivider = 3;
    }
    plan.linesAtRequest =
        ReadsAt300(resolutionMode) && plan.mode == SCANMODE_COLOR && plan.res <= kSlowSensorResolution;
    return 1;
}

// Line mode, light, light windows and sample format of the mode.
void CChipScanControl::SetModeRegisters(const PagePlan& plan)
{
    CSensorProfile& profile = *pSensorProfile;
    const ModeRegisters& row = ModeRegistersOf(plan.mode);
    g_RegisterImage[CHIP_LINE_MODE] = row.lineMode;
    if (row.light >= 0)
        g_RegisterImage[CHIP_LIGHT] = static_cast<unsigned char>(row.light);
    switch (row.windows) {
    case WINDOWS_ONE_LINE:
        SetImageWindow(CHIP_RED_ON, profile.GetGrayStartR(), profile.GetGrayEndR());
        SetImageWindow(CHIP_GREEN_ON, profile.GetGrayStartG(), profile.GetGrayEndG());
        SetImageWindow(CHIP_BLUE_ON, profile.GetGrayStartB(), profile.GetGrayEndB());
        break;
    case WINDOWS_FOURTH_LIGHT:
        SetImageWindow(CHIP_RED_ON, 0, 0);
        SetImageWindow(CHIP_GREEN_ON, profile.GetGrayStartF(), profile.GetGrayEndF());
        SetImageWindow(CHIP_BLUE_ON, 0, 0);
        break;
    case WINDOWS_STRETCHED_GREEN:
        SetImageWindow(CHIP_RED_ON, 0, 0);
        SetImageWindow(CHIP_GREEN_ON, profile.GetGrayStartG(),
                       static_cast<int>(profile.GetGrayEndG() * kStretchedGreenEnd));
        SetImageWindow(CHIP_BLUE_ON, 0, 0);
        break;
    case WINDOWS_COLOUR:
        break;
    }
    if (row.sampleFormat >= 0)
        g_RegisterImage[CHIP_SAMPLE_FORMAT] = static_cast<unsigned char>(row.sampleFormat);
}

// Line start and period, the window from the frame's left edge and the top skip.
void CChipScanControl::SetPageWindow(const PagePlan& plan, long sensorPixels)
{
    CSensorProfile& profile = *pSensorProfile;
    const ScanSettings& settings = *pScanUI->pS;
    g_RegisterImage[CHIP_RESET_SETUP_C] = 0;
    SetImageWord(CHIP_LINE_START, static_cast<unsigned>(profile.GetStartPixel()));
    SetImageWord(CHIP_LINE_PERIOD, static_cast<unsigned>(plan.period));
    const long first = profile.GetStartPixel() + static_cast<long>(plan.sensorDpi) * settings.left / kHundredthsPerInch;
    long last = first + sensorPixels;
    if (LayoutOfMode(plan.mode) == LAYOUT_ONE_BIT)
        last += kOneBitWindowExtra;
    SetImageWord(CHIP_WINDOW_FIRST, static_cast<unsigned>(first));
    SetImageWord(CHIP_WINDOW_LAST, static_cast<unsigned>(last));
    SetImageWord(CHIP_STEP_COUNT,
                 static_cast<unsigned>(static_cast<long>(plan.sensorDpi) * settings.top / kHundredthsPerInch));
}

// The stored line offsets moved by the brightness.
void CChipScanControl::SetFrontEndOffsets(int bright)
{
    const CCalibrationStore store;
    const int brightStep = bright * 31 / 100;
    const StoreSetting* const offsets[3] = {&kLineOffsetR, &kLineOffsetG, &kLineOffsetB};
    for (int c = 0; c < 3; ++c)
        g_RegisterImage[CHIP_OFFSET_RED + c] = FrontEndOffsetCode(brightStep, store.GetInt(*offsets[c]));
}

// The lines the chip will deliver and the rows the resampler makes of them.
void CChipScanControl::KeepPageLayout(const PagePlan& plan, long sensorPixels, int width)
{
    const int pixels = static_cast<int>(static_cast<long long>(sensorPixels) * plan.horizontal.dpi / plan.sensorDpi);
    m_Lines = ChipLineOf(plan.mode, pixels);
    m_Mode = plan.mode;
    m_Factor = g_ReplicationFactor > 1 ? g_ReplicationFactor : 1;

    // Lines per inch as the motor period and the line reduction deliver them.
    long rowDpi;
    if (plan.linesAtRequest) {
        rowDpi = static_cast<long>(plan.res) * plan.divider;
    } else {
        rowDpi = plan.sensorDpi / plan.ratio;
        if (plan.lineReduction == CHIP_LINES_EVERY_MTH && plan.lineDivider > 0)
            rowDpi /= plan.lineDivider;
        else if (plan.lineReduction == CHIP_LINES_TWO_OF_THREE)
            rowDpi = rowDpi * 2 / 3;
    }
    const int columnDpi = plan.horizontal.dpi * m_Factor;
    m_Resampler.SetPage(pixels, m_Factor, columnDpi, static_cast<int>(rowDpi * m_Factor),
                        std::min(plan.res, columnDpi));
    if (width > 0)
        m_Resampler.PrepareColumns(width);
    m_LinesRead = 0;
    m_HeldLine = -1;
}

int CChipScanControl::StartScanPage(const ScanSettings* settings, int* width, int* height, long sensorPixels)
{
    m_LineCounter = 0;
    m_bPageOpen = 0;
    // A page started without an end of the last one keeps nothing of it.
    ReleaseLineBuffer();
    if (!settings || !pSensorProfile || !pScannerModel || !pScanUI || !pScanUI->pS || sensorPixels <= 0)
        return 0;

    PagePlan plan = {};
    plan.sensorDpi = pSensorProfile->GetDpi();
    plan.scanDpi = g_ScanDpi;
    plan.z = g_ScanDpi;
    if (plan.scanDpi <= 0 || plan.sensorDpi <= 0)
        return 0;
    plan.ratio = std::max(1, plan.sensorDpi / plan.scanDpi);

    pScanUI->CopyFrom(settings);
    ScanSettings& copy = *pScanUI->pS;
    plan.res = copy.res;
    if (plan.res <= 0)
        return 0;
    plan.q = static_cast<float>(plan.sensorDpi) / static_cast<float>(plan.res);
    // Without a fourth light the single-light modes are grey pages, also
    // for the gamma and calibration data loaded for them.
    if (IsSingleLightMode(copy.scanMode) && pSensorProfile->GetGrayEndF() <= pSensorProfile->GetGrayStartF())
        copy.scanMode = SCANMODE_GRAY;
    plan.mode = copy.scanMode;

    if (g_ReplicationFactor > 1) {
        const int pixels = static_cast<int>(static_cast<long long>(sensorPixels) *
                                            HorizontalReductionOf(plan.sensorDpi, plan.scanDpi).dpi / plan.sensorDpi);
        const long size = std::max((plan.mode == SCANMODE_COLOR ? 3 : 1) * sensorPixels + kLineBufferSlack,
                                   ChipLineOf(plan.mode, pixels).lineBytes);
        m_pLineBuffer = new (std::nothrow) unsigned char[size];
        if (!m_pLineBuffer)
            return DEVRES_NO_MEMORY;
    }

    if (!PlanPage(plan))
        return 0;
    // Every write from here on is checked: a chip that missed one would
    // deliver a wrong page as if it were right.
    const CWriteWatch writes;
    InitColorRegisters();
    if (!writes.Intact() || !Calibration::LoadPageGammaTables())
        return DEVRES_DEVICE_ERROR;
    SetModeRegisters(plan);
    g_RegisterImage[CHIP_SAMPLE_FORMAT] |= static_cast<unsigned char>(plan.horizontal.code);
    g_RegisterImage[CHIP_LINE_REDUCTION] = plan.lineReduction;
    g_RegisterImage[CHIP_LINE_DIVIDER] = plan.lineDivider;
    const unsigned motorPeriod = static_cast<unsigned>(plan.motorPeriod & 0xFFFF);
    SetImageWord(CHIP_MOTOR_PERIOD, motorPeriod / static_cast<unsigned>(plan.ratio));
    if (plan.linesAtRequest) {
        g_RegisterImage[CHIP_LINE_REDUCTION] = CHIP_LINES_ALL;
        g_RegisterImage[CHIP_LINE_DIVIDER] = 0;
        SetImageWord(CHIP_MOTOR_PERIOD, static_cast<unsigned>(static_cast<float>(motorPeriod) / plan.q));
    }
    if (!Calibration::LoadPageCalibrationData())
        return DEVRES_DEVICE_ERROR;
    SetPageWindow(plan, sensorPixels);

    const CCalibrationStore store;
    if (store.GetInt(kMotorSwitch) == 0)
        g_RegisterImage[CHIP_MOTOR] = CHIP_MOTOR_OFF;
    if (!WriteChipRegister(CHIP_RESET_SETUP_B, kResetSetupBefore))
        return DEVRES_DEVICE_ERROR;
    ChipWait(kResetSettleMs);
    if (!WriteChipRegister(CHIP_COMMAND, CHIP_CMD_RESET))
        return DEVRES_DEVICE_ERROR;
    g_RegisterImage[CHIP_COMMAND] = CHIP_CMD_RESET;
    if (!WriteChipRegister(CHIP_RESET_SETUP_C, kResetSetupAfter))
        return DEVRES_DEVICE_ERROR;
    g_RegisterImage[CHIP_OUTPUT_B] = kImageOutputBPage;
    SetFrontEndOffsets(copy.tone[0].bright);
    if (!SendRamAddressBlock(0) || !SendPageBlock())
        return DEVRES_DEVICE_ERROR;
    // The test program reads from the leading edge; the image keeps the skip.
    if (store.GetInt(kCalibrationTestProgram) == 1 &&
        (!WriteChipRegister(CHIP_STEP_COUNT, 0) || !WriteChipRegister(CHIP_STEP_COUNT + 1, 0)))
        return DEVRES_DEVICE_ERROR;
    if (!WriteChipRegister(CHIP_COMMAND, CHIP_CMD_IDLE) || !WriteChipRegister(CHIP_COMMAND, CHIP_CMD_READ))
        return DEVRES_DEVICE_ERROR;

    KeepPageLayout(plan, sensorPixels, width ? *width : 0);
    m_bPageOpen = 1;
    return 1;
}
