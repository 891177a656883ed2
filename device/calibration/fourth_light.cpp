// The fourth light's members of CFourChannelCalibrator: it is read one light
// per line through the green window registers, and its AFE codes m_OffsetF
// and m_GainF go to the channel-B registers.
#include "four_channel_calibrator.h"

#include <memory>
#include <new>

#include "../models/calibration_store.h"
#include "calibration_math.h"
#include "colour_steps.h"

#include "../chip/chip_access.h"
#include "../chip/chip_register.h"
#include "../chip/register_image.h"
#include "../chip/scan_control.h"
#include "../models/scanner_model.h"
#include "../models/sensor_profile.h"
#include "../transport/scanner_port.h"

namespace {

// Both selections send the same code; the LED windows decide which light burns.
const unsigned char kLightSelectCode = 0x96;
// Each search reading asks the reader for this many lines.
const unsigned short kSearchLines = 4;
const int kWindow = 100;
// The same band goes to the window measurement and to the offset step that judges its result, so
// both must see the same two limits.
const int kLow = 400;
const int kHigh = 1000;
const int kMaxOffsetIterations = 32;
const int kExposureIterations = 3;
const int kCappedGainIterations = 3;

// One reading condensed: maxAverage steers exposure and gain, level steers the offset search.
struct WindowLevels {
    int maxAverage;
    int level;
};

// Both results start at 0, and the gain code treats a maxAverage of 0 as a failed reading because
// it later divides by it.
WindowLevels Measure(CCalibrator& engine, const unsigned char* line, int pixels)
{
    WindowLevels levels = {0, 0};
    engine.FindWindowLevels(line, kWindow, &levels.maxAverage, &levels.level, kLow, kHigh, pixels);
    return levels;
}

// Pairs keys[i] with values[i], so both arrays need at least count entries in the same order.
// Nothing is stored unless the chip writes are intact. The first failed write ends the loop and
// reports the error; keys written before it stay in the store.
int StoreKeys(const StoreSetting* const keys[], const int values[], int count)
{
    if (!Calibration::ChipWritesIntact())
        return 0;
    const CCalibrationStore store;
    for (int i = 0; i < count; ++i)
        if (!store.WriteInt(*keys[i], values[i])) {
            Calibration::ShowFileError();
            return 0;
        }
    return 1;
}

// The copy is the file the page start reads, so a failed one fails the step.
int CopyRow(ShadingFile from, ShadingFile to)
{
    if (CCalibrationStore().CopyShadingFile(from, to))
        return 1;
    Calibration::ShowFileError();
    return 0;
}

}  // namespace

// Any other light value is ignored. The code goes to the register image as well as to the chip, so
// the two agree afterwards.
void CFourChannelCalibrator::SelectLight(int light)
{
    if (light != kFourthLight && light != kColourLights)
        return;
    g_RegisterImage[CHIP_OUTPUT_A] = kLightSelectCode;
    WriteChipRegister(CHIP_OUTPUT_A, kLightSelectCode);
}

int CFourChannelCalibrator::GetOneFLine(unsigned char* destination, int lit, unsigned short count)
{
    return Calibration::ReadCalibrationLine(Calibration::kFourthLightReader, destination, lit, count);
}

// Changes the register image alone; the chip sees these values once the image is sent. The casts
// keep the low eight bits of each code.
void CFourChannelCalibrator::SetFourthAfeRegisters()
{
    g_RegisterImage[CHIP_OFFSET_BLUE] = static_cast<unsigned char>(m_OffsetF);
    g_RegisterImage[CHIP_GAIN_BLUE] = static_cast<unsigned char>(m_GainF);
    g_RegisterImage[CHIP_AFE_SETUP] = 0;
    g_RegisterImage[CHIP_AFE_SETUP + 1] = 0;
    g_RegisterImage[CHIP_AFE_SETUP + 2] = 0x40;
    g_RegisterImage[CHIP_AFE_SETUP + 3] = 0;
}

// Searches for the offset code that puts the measured level where StepOffsetCode accepts it. The
// search starts at code 0 and takes at most 32 readings, each at the code the previous step left
// in m_OffsetF. readMode is handed to the reader as its lit flag.
int CFourChannelCalibrator::FourLineOffset(int readMode)
{
    const unsigned long lineBytes = Calibration::LineBytes(Calibration::kFourthLightReader);
    if (lineBytes == 0 || !pScanControl)
        return 0;
    // One light per line means one plane, so the whole line counts as pixels; the three-colour
    // code divides by three here.
    const int pixels = static_cast<int>(lineBytes);
    std::unique_ptr<unsigned char[]> line(new (std::nothrow) unsigned char[lineBytes]);
    if (!line)
        return 0;
    m_OffsetF = 0;

    // With the fixed flag set, the fourth light's gamma form passes over the stored points, and a
    // gamma of 1.0 then selects the identity, so outside black-and-white mode no curve bends the
    // readings.
    FillFGammaTbl(1, 1.0f, 1.0f, 1.0f);
    // The general setup runs first; the image entries below are set after it so that it cannot
    // replace them.
    pScanControl->InitSingleLightRegisters();
    SelectLight(kFourthLight);
    g_RegisterImage[CHIP_SHADING] = CHIP_SHADING_NONE;
    g_RegisterImage[CHIP_OFFSET_RED] = 0;
    g_RegisterImage[CHIP_OFFSET_GREEN] = 0;
    for (int c = 0; c < 3; ++c)
        g_RegisterImage[CHIP_GAIN_RED + c] = static_cast<unsigned char>(m_GainF);
    SetFourthAfeRegisters();

    int settled = 0;
    for (int iteration = 0; iteration < kMaxOffsetIterations && !settled; ++iteration) {
        // The image must take the new code before the setup block is sent, otherwise the reading
        // would belong to the previous code.
        g_RegisterImage[CHIP_OFFSET_BLUE] = static_cast<unsigned char>(m_OffsetF);
        g_RegisterImage[CHIP_MOTOR] = CHIP_MOTOR_OFF;
        if (!SendSetupBlock() || !GetOneFLine(line.get(), readMode, kSearchLines))
            return 0;
        // The step both judges the level and moves m_OffsetF, so the trace below shows the code
        // for the next reading.
        settled = StepOffsetCode(Measure(*this, line.get(), pixels).level, kLow, kHigh, &m_OffsetF);
        if (!settled)
            Calibration::Trace(m_szTrace, "sOffsetF=%02xh,ddF=%u", m_OffsetF, 0u);
    }
    // Running out of readings is a failure, and no offset is stored.
    if (!settled)
        return 0;

    const StoreSetting* const keys[] = {&kLineOffsetF};
    const int values[] = {m_OffsetF};
    if (!StoreKeys(keys, values, 1))
        return 0;
    Calibration::Trace(m_szTrace, "Line Offset->F=%u", m_OffsetF);
    return 1;
}

// Works in two phases. The exposure phase lengthens or shortens the light's window until the
// brightest window average nears the target; the gain phase then corrects the rest with the AFE
// gain code. Profile, image and m_GainF are updated on the way, and the store is written once the
// final code passes the check.
int CFourChannelCalibrator::FourLineGain()
{
    const unsigned long lineBytes = Calibration::LineBytes(Calibration::kFourthLightReader);
    if (lineBytes == 0 || !pScanControl || !pScannerModel)
        return 0;
    CSensorProfile& profile = *pSensorProfile;
    const int pixels = static_cast<int>(lineBytes);
    // A cap of 0 means that the line period is not capped.
    const int cap = pScannerModel->GetLinePeriodCap();
    bool capped = false;
    std::unique_ptr<unsigned char[]> line(new (std::nothrow) unsigned char[lineBytes]);
    if (!line)
        return 0;

    pScanControl->InitSingleLightRegisters();
    SelectLight(kFourthLight);
    // The exposure phase reads at the gain code the engine holds.
    SetFourthAfeRegisters();
    g_RegisterImage[CHIP_SHADING] = CHIP_SHADING_NONE;
    g_RegisterImage[CHIP_MOTOR] = CHIP_MOTOR_OFF;

    // One gain round is enough when the exposure could be set freely; the capped case raises this
    // below.
    int gainIterations = 1;
    int maxAverage = 0;
    for (int iteration = 0; iteration < kExposureIterations; ++iteration) {
        if (!GetOneFLine(line.get(), 1, kSearchLines))
            return 0;
        maxAverage = Measure(*this, line.get(), pixels).maxAverage;
        // ScaledWindowEnd divides by this average, so a dark reading has to stop here.
        if (maxAverage == 0)
            return 0;
        // A window of 100 to 400 that reads half the target becomes 100 to 700, and the period is
        // then 712 unless the current one is longer.
        int end = Calibration::ScaledWindowEnd(profile.GetColorStartF(), profile.GetColorEndF(), maxAverage);
        int period = Calibration::RoundedLinePeriod(end, profile.GetLinePeriod());
        // This limit is tested before the cap, so a period beyond it fails even where the cap
        // would have shortened it.
        if (period > pScannerModel->GetMaxLinePeriod())
            return 0;
        if (cap != 0 && period > cap) {
            // The end shrinks by the same factor as the period. An end of 1190 gives a period of
            // 1200; with a cap of 1000 the end becomes 1190 / 1.2, cut to 991.
            end = static_cast<int>(end / (static_cast<double>(period) / cap));
            period = cap;
            capped = true;
        }
        // The profile carries the new window into the next pass, which scales from it, while the
        // image carries it to the chip. The colour and gray ends are kept equal for this light.
        profile.SetLinePeriod(period);
        profile.SetColorEndF(end);
        profile.SetGrayEndF(end);
        SetImageWord(CHIP_GREEN_OFF, static_cast<unsigned>(end));
        SetImageWord(CHIP_LINE_PERIOD, static_cast<unsigned>(period));
        // At the cap the exposure has no room left to grow, so further passes are skipped and the
        // gain gets three rounds to make up the difference.
        if (capped) {
            gainIterations = kCappedGainIterations;
            break;
        }
    }

    // Each reading is taken at the code of the one before; a light that
    // shows nothing has no code that would help it.
    for (int iteration = 0; iteration < gainIterations; ++iteration) {
        g_RegisterImage[CHIP_GAIN_BLUE] = static_cast<unsigned char>(m_GainF);
        if (!GetOneFLine(line.get(), 1, kSearchLines))
            return 0;
        maxAverage = Measure(*this, line.get(), pixels).maxAverage;
        if (maxAverage == 0)
            return 0;
        // A reading at half the target gives a ratio of 2. The cast to double keeps the fraction
        // that an integer division would drop.
        GainCodeFromRatio(static_cast<float>(static_cast<double>(Calibration::kLineGainTarget) / maxAverage),
                          &m_GainF);
    }
    // The new code is judged together with the reading it was computed from; no further line is
    // read at that code.
    if (!Calibration::GainReachesTarget(m_GainF, maxAverage, Calibration::kLineGainTarget))
        return 0;

    const StoreSetting* const keys[] = {&kLineGainF, &kLineGainMaxF, &kAutoFourEnd, &kAutoGrayFourEnd,
                                        &kAutoFourClkEnd};
    // The order must follow the keys above. The colour end appears twice because the gray end was
    // set to the same value.
    const int values[] = {m_GainF, maxAverage, profile.GetColorEndF(), profile.GetColorEndF(),
                          profile.GetLinePeriod()};
    if (!StoreKeys(keys, values, 5))
        return 0;
    Calibration::Trace(m_szTrace, "Line Gain->F=%u", m_GainF);
    return 1;
}

// Stores the dark row: lights off, shading correction off and a target of 0. The copy is attempted
// only after the measurement has been stored.
int CFourChannelCalibrator::FourPixelOffset()
{
    if (!Calibration::HaveShadingCollaborators())
        return 0;
    Calibration::ShadingBanner("FourPixelOffset");
    pScanControl->InitSingleLightRegisters();
    SelectLight(kFourthLight);
    pScannerPort->ResetChip();
    FillFGammaTbl(1, 1.0f, 1.0f, 1.0f);
    SetFourthAfeRegisters();
    g_RegisterImage[CHIP_SHADING] = CHIP_SHADING_NONE;
    Calibration::SetOneLightMode();
    const unsigned short lines = Calibration::ShadingLines(kFourPixelsOffsetLines, m_nShadingLines);
    return Calibration::MeasureAndStore(Calibration::kFourthLightReader, 0, lines, 0, SHADING_FOURTH_DARK) &&
           CopyRow(SHADING_FOURTH_DARK, SHADING_FOURTH_DARK_COPY);
}

// Stores the white gain row. It needs the dark row that FourPixelOffset stored, because that row
// is loaded into the chip before the lit measurement.
int CFourChannelCalibrator::FourPixelGain()
{
    if (!Calibration::HaveShadingCollaborators())
        return 0;
    Calibration::ShadingBanner("PixelGain");
    pScanControl->InitSingleLightRegisters();
    SelectLight(kFourthLight);
    g_RegisterImage[CHIP_SHADING] = Calibration::WhiteShadingMode(kPixelOffsetFSwitch);
    FillFGammaTbl(1, 1.0f, 1.0f, 1.0f);
    SetFourthAfeRegisters();
    // Without the dark rows the step fails before any white line is read.
    if (!Calibration::LoadDarkRows(SHADING_FOURTH_DARK, 1))
        return 0;
    Calibration::SetOneLightMode();
    const unsigned short lines = Calibration::ShadingLines(kFourPixelsGainLines, m_nShadingLines);
    return Calibration::MeasureAndStore(Calibration::kFourthLightReader, 1, lines, Calibration::kGainTarget,
                                        SHADING_FOURTH_GAIN) &&
           CopyRow(SHADING_FOURTH_GAIN, SHADING_FOURTH_GAIN_COPY);
}
