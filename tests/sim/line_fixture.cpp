/*
 * Fills the register image from a LineSetup, sends it as the page block and starts the read by
 * writing 0x03 to register 0x07, after which bytes stream from register 0x00. StartRead has to
 * come before ReadLines, which takes the size and number of sub-lines from the simulator's view of
 * the programmed read. LoadBank puts shading or gamma data into RAM for a read started later.
 */
#include "line_fixture.h"

#include <cstring>

#include "device/chip/register_image.h"

void LineTest::StartRead(const LineSetup& s)
{
    const SimSensorSet& set = Set600();
    Port();
    // Cleared so that no value from an earlier read reaches this page block.
    std::memset(g_RegisterImage, 0, sizeof g_RegisterImage);
    g_RegisterImage[0x09] = static_cast<unsigned char>((s.oneBit ? 0x00 : 0x18) | s.code);
    g_RegisterImage[0x0B] = static_cast<unsigned char>(set.sensorMode);
    SetImageWord(0x1E, set.startPixel + s.origin);
    SetImageWord(0x20, s.period);
    SetImageWord(0x22, set.startPixel + s.left);
    // The end is exclusive: left 60 and 4980 elements give start pixel + 5040.
    SetImageWord(0x24, set.startPixel + s.left + s.elements);
    g_RegisterImage[0x26] = s.colour ? 0x15 : 0x14;
    g_RegisterImage[0x29] = s.light;
    for (unsigned char reg = 0x2C; reg <= 0x34; reg += 4) {
        SetImageWord(reg, s.lightOn);
        SetImageWord(reg + 2, s.lightOff);
    }
    for (int c = 0; c < 3; ++c) {
        g_RegisterImage[0x38 + c] = s.offset[c];
        g_RegisterImage[0x3B + c] = s.gain[c];
    }
    g_RegisterImage[0x40] = 0x40;
    g_RegisterImage[0x42] = s.shading;
    g_RegisterImage[0x43] = s.lineReduction;
    g_RegisterImage[0x44] = s.divider;
    g_RegisterImage[0x45] = s.motor;
    SetImageWord(0x46, s.motorPeriod);
    SetImageWord(0x48, 700);
    SetImageWord(0x4A, s.topSkip);
    ASSERT_EQ(1, SendPageBlock());
    Set(0x07, 0x03);
}

Bytes LineTest::ReadBytes(size_t size)
{
    Bytes bytes(size);
    EXPECT_EQ(1, Port().ReadBlock(0x00, bytes.data(), size, 0));
    return bytes;
}

std::vector<std::vector<Bytes>> LineTest::ReadLines(int lines)
{
    SimReadInfo info;
    SimGetReadInfo(&info);
    size_t sub = info.bytesPerSubLine;
    Bytes bytes = ReadBytes(sub * info.subLines * lines);
    std::vector<std::vector<Bytes>> result(lines);
    for (int l = 0; l < lines; ++l) {
        for (int s = 0; s < info.subLines; ++s) {
            const unsigned char* p = &bytes[(l * info.subLines + s) * sub];
            EXPECT_EQ(SIM_TRAILER_FIRST, p[sub - 2]);
            EXPECT_EQ(SIM_TRAILER_SECOND, p[sub - 1]);
            result[l].push_back(Bytes(p, p + sub - 2));
        }
    }
    return result;
}

void LineTest::LoadBank(int bank, const Bytes& data)
{
    Port();
    ASSERT_EQ(1, SendRamAddressBlock(static_cast<unsigned char>(bank)));
    ASSERT_EQ(1, Port().WriteBlock(0x06, data.data(), data.size(), 0));
}

double LineTest::InchesPerLine(const LineSetup& s) const
{
    // A sub-line takes period + 1 clocks and a motor step 4 * motorPeriod: periods 2016 and 614 in
    // colour give 6051 / 2456, about 2.46 steps a line.
    double clocks = (s.colour ? 3 : 1) * (s.period + 1.0);
    return clocks / (4.0 * s.motorPeriod) / m_Model.motorDpi;
}
