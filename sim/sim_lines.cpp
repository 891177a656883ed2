/*
 * Turns the chip's register settings into the byte stream of a scan. Start has to come first: it
 * decodes the registers into line geometry, timing and per-element light and dark tables. Read
 * then hands out bytes and makes a new line whenever the current one is used up. A line samples
 * the paper, adds noise, offset and gain, reduces elements to pixels, and passes them through the
 * shading and gamma tables in chip RAM. Making lines also advances the shared clock and moves the
 * paper, so the amount read determines how far the sheet travels.
 */
#include "sim_lines.h"

#include <algorithm>
#include <cstring>

#include "../device/chip/chip_register.h"

namespace {

// Indexed by the reduction code. Code 1 is the one fractional entry and takes the separate
// m_HalfSteps path throughout.
const double kReductions[8] = {1, 1.5, 2, 3, 4, 6, 8, 12};
// Raw levels per pixel clock of on-time, under full light on a reflectance of 1.
const double kLightPerClock[4] = {0.34, 0.30, 0.26, 0.30};
const unsigned char kWindowOn[3] = {CHIP_RED_ON, CHIP_GREEN_ON, CHIP_BLUE_ON};
const int kMeanOfChannels = 3;

unsigned Word(const unsigned char* reg, unsigned first) { return reg[first] << 8 | reg[first + 1]; }

// 6-bit sign and magnitude, one raw level per code.
double OffsetLevels(unsigned char code)
{
    // Bit 5 is the sign, so 0x23 gives -3 and both 0x00 and 0x20 give 0.
    int magnitude = code & 0x1F;
    return (code & 0x20) ? -magnitude : magnitude;
}

// Two straight pieces that overlap where they meet: code 31 gives 2.973 but code 32 gives 2.79, so
// the gain does not rise steadily with the code.
double Amplification(unsigned char code)
{
    return code < 32 ? 0.896 + 0.067 * code : 2.79 + 0.201 * (code - 32);
}

unsigned ReadBank16(const unsigned char* bank, int entry) { return bank[2 * entry] << 8 | bank[2 * entry + 1]; }

}  // namespace

// Keeps the RAM pointer and reads through it for each shaded pixel, so the memory must outlive the
// engine, and tables changed during a scan affect the lines made afterwards.
CSimLineEngine::CSimLineEngine(CSimContext& context, CSimPaperPath& paper, const unsigned char* ram)
    : m_Context(context), m_Paper(paper), m_Ram(ram)
{
}

void CSimLineEngine::Start(const unsigned char* reg, const SimSensorSet& set, const CSimSensor& sensor)
{
    const SimModel& model = m_Context.model;
    m_Reading = true;
    m_Line.clear();
    m_Cursor = 0;
    m_Scanned = 0;
    m_Delivered = 0;
    m_Travel = 0;
    // A xorshift state of zero would stay zero; the added 1 prevents that for seed 0. Reseeding
    // here makes repeated scans draw the same noise sequence.
    m_NoiseState = model.seed * 0x2545F4914F6CDD1Dull + 1;

    unsigned char lineMode = reg[CHIP_LINE_MODE];
    bool colour = lineMode == CHIP_LINE_THREE_LIGHTS;
    if (!colour && lineMode != CHIP_LINE_ONE_LIGHT)
        m_Context.Warning("line mode 0x%02X read as one light", lineMode);
    unsigned char format = reg[CHIP_SAMPLE_FORMAT] & CHIP_FORMAT_MASK;
    m_OneBit = format == CHIP_FORMAT_1BIT;
    if (format != CHIP_FORMAT_1BIT && format != CHIP_FORMAT_8BIT)
        m_Context.Warning("sample format 0x%02X read as 8 bits", format);
    int code = reg[CHIP_SAMPLE_FORMAT] & CHIP_REDUCTION_MASK;
    m_Reduction = kReductions[code];
    m_HalfSteps = code == 1;

    int first = static_cast<int>(Word(reg, CHIP_WINDOW_FIRST));
    int last = static_cast<int>(Word(reg, CHIP_WINDOW_LAST));
    int origin = static_cast<int>(Word(reg, CHIP_LINE_START));
    int span = last - first;
    if (span < 0) {
        m_Context.Warning("window ends at %d before it starts at %d", last, first);
        span = 0;
    }
    int whole = static_cast<int>(m_Reduction);
    // At 1.5, three elements make two pixels, and an odd last pixel needs two more. A span of 8
    // gives 5 pixels from 2 * 3 + 2 = 8 elements.
    m_Pixels = m_HalfSteps ? span * 2 / 3 : span / whole;
    m_Elements = m_HalfSteps ? m_Pixels / 2 * 3 + (m_Pixels % 2 ? 2 : 0) : m_Pixels * whole;
    // The two extra bytes hold the trailer. One-bit lines drop pixels that do not fill a byte.
    m_BytesPerSubLine = (m_OneBit ? m_Pixels / 8 : m_Pixels) + 2;

    int period = static_cast<int>(Word(reg, CHIP_LINE_PERIOD));
    int subLines = colour ? 3 : 1;
    // A period value of n lasts n + 1 clocks, so 5999 takes 1 ms with one light and 3 ms with
    // three.
    double lineClocks = subLines * (period + 1.0);
    m_MsPerLine = lineClocks / kPixelClocksPerMs;

    unsigned char motor = reg[CHIP_MOTOR];
    m_InchesPerLine = 0;
    if (motor & 0x10) {
        unsigned motorPeriod = Word(reg, CHIP_MOTOR_PERIOD);
        if (motorPeriod == 0) {
            m_Context.Warning("motor period 0 read as 1");
            motorPeriod = 1;
        }
        // With 6000 clocks in a line and a motor period of 100, the motor makes 15 steps, or 0.025
        // inch at 600 steps per inch. Bit 0x20 reverses the direction.
        double steps = lineClocks / (kMotorClocksPerUnit * motorPeriod);
        m_InchesPerLine = steps / model.motorDpi * ((motor & 0x20) ? -1 : 1);
    }

    unsigned char light = reg[CHIP_LIGHT];
    bool lit = light == CHIP_LIGHT_THREE || light == CHIP_LIGHT_ONE;
    if (light != CHIP_LIGHT_OFF && !lit)
        m_Context.Warning("light register 0x%02X read as off", light);
    double onTime[3];
    for (int l = 0; l < 3; ++l) {
        // Both window edges are cut to the line period, and a window that closes before it opens
        // gives no light instead of a negative time.
        int on = std::min(static_cast<int>(Word(reg, kWindowOn[l])), period);
        int off = std::min(static_cast<int>(Word(reg, kWindowOn[l] + 2)), period);
        onTime[l] = std::max(0, off - on);
    }
    // A model with a fourth light wires it to the green window of a
    // one-light line whose red and blue windows are empty.
    bool fourthInGreen = !colour && (model.lights & SIM_LIGHT_FOURTH) && onTime[0] == 0 && onTime[2] == 0;
    double lightTime[4] = {onTime[0], fourthInGreen ? 0 : onTime[1], onTime[2], fourthInGreen ? onTime[1] : 0};
    double exposure[4];
    m_Lit = false;
    for (int l = 0; l < 4; ++l) {
        exposure[l] = lit && (model.lights & (1u << l)) ? kLightPerClock[l] * lightTime[l] : 0;
        m_Lit |= exposure[l] > 0;
    }

    m_Position.resize(m_Elements);
    std::vector<char> valid(m_Elements);
    bool anyInvalid = false;
    for (int j = 0; j < m_Elements; ++j) {
        valid[j] = sensor.Valid(first + j);
        anyInvalid |= !valid[j];
        // The half puts the position at the element's centre. It is measured from the line start,
        // so it is negative for elements before that.
        m_Position[j] = (first - origin + j + 0.5) / set.dpi;
    }
    m_Valid.assign(m_Pixels, 1);
    for (int i = 0; i < m_Pixels; ++i) {
        // At 1.5, pixels 0 to 3 start at elements 0, 1, 3 and 4 and span two each, so the middle
        // element of a triple counts for both of its pixels.
        int from = m_HalfSteps ? i / 2 * 3 + i % 2 : i * whole;
        int count = m_HalfSteps ? 2 : whole;
        for (int j = from; j < from + count; ++j)
            m_Valid[i] = m_Valid[i] && valid[j];
    }
    if (anyInvalid)
        m_Context.Warning("window %d..%d reaches past the sensor's %d..%d", first, first + m_Elements - 1,
                          set.startPixel, set.startPixel + set.pixels - 1);

    m_SubLines.assign(subLines, SubLine());
    for (int s = 0; s < subLines; ++s) {
        SubLine& sub = m_SubLines[s];
        // A one-light line uses channel 2 for its dark level, offset, gain and RAM banks,
        // whichever lights are on.
        sub.channel = colour ? s : 2;
        sub.dark.resize(m_Elements);
        for (int j = 0; j < m_Elements; ++j)
            sub.dark[j] = valid[j] ? static_cast<float>(sensor.Dark(sub.channel, first + j)) : 0.0f;
        // A colour sub-line sees its own light alone, while a one-light line adds up the terms of
        // all four.
        for (int l = colour ? s : 0; l <= (colour ? s : 3); ++l) {
            if (exposure[l] <= 0)
                continue;
            Term term;
            term.reflectance = l < 3 ? l : kMeanOfChannels;
            term.coefficient.resize(m_Elements);
            for (int j = 0; j < m_Elements; ++j)
                term.coefficient[j] = valid[j] ? static_cast<float>(exposure[l] * sensor.Illumination(l, first + j)) : 0.0f;
            sub.terms.push_back(std::move(term));
        }
        sub.offset = OffsetLevels(reg[CHIP_OFFSET_RED + sub.channel]);
        sub.gain = Amplification(reg[CHIP_GAIN_RED + sub.channel]);
    }

    m_Shading = reg[CHIP_SHADING];
    m_LineReduction = reg[CHIP_LINE_REDUCTION];
    m_LineDivider = reg[CHIP_LINE_DIVIDER];
    if (m_LineReduction != CHIP_LINES_ALL && m_LineReduction != CHIP_LINES_TWO_OF_THREE &&
        m_LineReduction != CHIP_LINES_EVERY_MTH)
        m_Context.Warning("line reduction 0x%02X read as all lines", m_LineReduction);
    m_Mirror = model.mirror != 0;
    for (auto& plane : m_Reflectance)
        plane.resize(m_Elements);
    m_Samples.resize(m_Elements);
}

bool CSimLineEngine::Delivered(long scanned) const
{
    if (m_LineReduction == CHIP_LINES_EVERY_MTH)
        return scanned % (m_LineDivider ? m_LineDivider : 1) == 0;
    if (m_LineReduction == CHIP_LINES_TWO_OF_THREE && m_LineDivider >= 2)
        return scanned % m_LineDivider != m_LineDivider - 1;
    return true;
}

// Once started it fills the whole request and has no end of its own; past the sheet it goes on
// with the backing. Bytes left in a line wait for the next call.
size_t CSimLineEngine::Read(unsigned char* out, size_t size)
{
    if (!m_Reading)
        return 0;
    size_t done = 0;
    while (done < size) {
        if (m_Cursor == m_Line.size())
            NextLine();
        size_t take = std::min(size - done, m_Line.size() - m_Cursor);
        std::memcpy(out + done, &m_Line[m_Cursor], take);
        done += take;
        m_Cursor += take;
    }
    return done;
}

void CSimLineEngine::NextLine()
{
    for (;;) {
        bool deliver = Delivered(m_Scanned);
        if (deliver)
            ProduceLine();
        // The line is made before the paper moves, so it shows the position at its start. Skipped
        // lines take the same time and travel as delivered ones.
        m_Context.timeMs += m_MsPerLine;
        if (m_InchesPerLine != 0) {
            m_Paper.Move(m_InchesPerLine);
            m_Travel += m_InchesPerLine;
        }
        ++m_Scanned;
        if (deliver) {
            // Counted after the line is made, because the test pattern uses this number as its
            // line index and starts at 0.
            ++m_Delivered;
            m_Cursor = 0;
            return;
        }
    }
}

void CSimLineEngine::ProduceLine()
{
    m_Line.resize(m_SubLines.size() * m_BytesPerSubLine);
    if (!m_Context.pattern)
        SampleSheet();
    LogZone();
    for (size_t s = 0; s < m_SubLines.size(); ++s)
        ProduceSubLine(m_SubLines[s], &m_Line[s * m_BytesPerSubLine]);
}

void CSimLineEngine::SampleSheet()
{
    const CSimSheet* sheet = m_Paper.Sheet();
    double y = m_Paper.Lead();
    const float* backing = m_Paper.Backing();
    bool onSheet = sheet && y >= 0 && y < sheet->Length();
    double width = sheet ? sheet->Width() : 0;
    for (int j = 0; j < m_Elements; ++j) {
        // Starts from the backing, which remains wherever the element looks past an edge of the
        // sheet.
        float rgb[3] = {backing[0], backing[1], backing[2]};
        if (onSheet) {
            double x = m_Position[j] - m_Context.model.sheetLeft;
            if (m_Mirror)
                x = width - x;
            if (x >= 0 && x < width)
                sheet->At(x, y, rgb);
        }
        for (int c = 0; c < 3; ++c)
            m_Reflectance[c][j] = rgb[c];
    }
}

void CSimLineEngine::LogZone()
{
    const CSimSheet* sheet = m_Paper.Sheet();
    double y = m_Paper.Lead();
    // A negative zone at the sheet's start marks a sheet without zones, and nothing is logged for
    // it. On a zoned sheet, lines off its ends are logged as zone -1.
    if (!sheet || sheet->Zone(0) < 0)
        return;
    int zone = y >= 0 && y < sheet->Length() ? sheet->Zone(y) : -1;
    m_Context.zoneLog.push_back(SimZoneEntry{y, zone, m_Lit ? 1 : 0});
}

unsigned char CSimLineEngine::Shade(int channel, int pixel, long value) const
{
    // A channel's dark, white and gamma tables lie one after another, starting at bank 4 *
    // channel.
    const unsigned char* dark = m_Ram + ChipRamBankAddress(4 * channel);
    const unsigned char* white = dark + kChipRamBankSize;
    const unsigned char* gamma = white + kChipRamBankSize;
    if (m_Shading & CHIP_SHADING_DARK_BIT)
        value = std::max(0L, value - static_cast<long>(ReadBank16(dark, pixel)));
    // A white entry of 16384 is a gain of 1, so 20000 with an entry of 32768 becomes 40000. The
    // product is formed in 64 bits, then capped at 65535.
    if (m_Shading & CHIP_SHADING_GAIN_BIT)
        value = static_cast<long>(std::min<unsigned long long>(
            65535, static_cast<unsigned long long>(value) * ReadBank16(white, pixel) >> 14));
    // Uses the upper 12 bits as the index, so the value must lie in 0..65535 to stay within 4096
    // entries.
    return gamma[value >> 4];
}

void CSimLineEngine::ProduceSubLine(const SubLine& sub, unsigned char* out)
{
    long* a = m_Samples.data();
    if (!m_Context.pattern) {
        double noise = m_Context.noiseHundredths / 100.0;
        for (int j = 0; j < m_Elements; ++j) {
            double raw = sub.dark[j];
            for (const Term& term : sub.terms) {
                float r = term.reflectance == kMeanOfChannels
                              ? (m_Reflectance[0][j] + m_Reflectance[1][j] + m_Reflectance[2][j]) / 3
                              : m_Reflectance[term.reflectance][j];
                raw += term.coefficient[j] * r;
            }
            if (noise > 0) {
                // Four uniform values have a mean of 2 and a variance of 1/3; centring and scaling
                // by the root of 3 gives roughly normal noise. It is added in raw levels, so the
                // gain amplifies it too.
                double sum = 0;
                for (int k = 0; k < 4; ++k) {
                    m_NoiseState ^= m_NoiseState >> 12;
                    m_NoiseState ^= m_NoiseState << 25;
                    m_NoiseState ^= m_NoiseState >> 27;
                    sum += static_cast<double>((m_NoiseState * 0x2545F4914F6CDD1Dull) >> 11) / (1ull << 53);
                }
                raw += noise * (sum - 2.0) * 1.7320508;  // about unit variance
            }
            // One raw level is 256 sample steps: level 100 with no offset and a gain of 1 gives
            // 25600. The clamp keeps the range that Shade needs.
            double v = (raw + sub.offset) * sub.gain * 256.0;
            a[j] = v <= 0 ? 0 : v >= 65535 ? 65535 : static_cast<long>(v);
        }
    }

    int whole = static_cast<int>(m_Reduction);
    unsigned char bits = 0;
    int outBytes = m_BytesPerSubLine - 2;
    for (int i = 0; i < m_Pixels; ++i) {
        unsigned char value;
        if (!m_Valid[i]) {
            value = SIM_BEYOND_SENSOR;
        } else if (m_Context.pattern) {
            value = SimPatternValue(m_Delivered, i, sub.channel);
        } else {
            long sample;
            if (m_HalfSteps) {
                int k = i / 2 * 3;
                // The shared middle element gets half weight in both pixels. Elements 30, 60 and
                // 90 give (30 + 30) / 1.5 = 40 and (30 + 90) / 1.5 = 80.
                sample = static_cast<long>(i % 2 ? (0.5 * a[k + 1] + a[k + 2]) / 1.5 : (a[k] + 0.5 * a[k + 1]) / 1.5);
            } else {
                long sum = 0;
                for (int j = i * whole; j < (i + 1) * whole; ++j)
                    sum += a[j];
                sample = sum / whole;
            }
            value = Shade(sub.channel, i, sample);
        }
        if (!m_OneBit) {
            out[i] = value;
            continue;
        }
        if (i / 8 >= outBytes)
            break;  // the pixels past the last whole byte are not sent
        // The earliest pixel of a byte ends in the top bit, and bright pixels are ones. Old bits
        // shift out, so no reset is needed between bytes.
        bits = static_cast<unsigned char>(bits << 1 | (value >= 128));
        if (i % 8 == 7)
            out[i / 8] = bits;
    }
    out[outBytes] = SIM_TRAILER_FIRST;
    out[outBytes + 1] = SIM_TRAILER_SECOND;
}

void CSimLineEngine::GetInfo(SimReadInfo* info) const
{
    info->reading = m_Reading;
    info->subLines = static_cast<int>(m_SubLines.size());
    info->pixels = m_Pixels;
    info->bytesPerSubLine = m_BytesPerSubLine;
    info->oneBit = m_OneBit;
    info->reduction = m_Reduction;
    info->linesScanned = m_Scanned;
    // Includes a line whose bytes are still partly waiting to be read.
    info->linesDelivered = m_Delivered;
}
