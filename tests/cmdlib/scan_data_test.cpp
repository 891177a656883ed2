// The scan data reader against the device's own encoders: the differential
// code, packed samples and whole bytes, with short and failed reads.
#include "cmdlib_fixture.h"

#include <cstring>

#include "device/transport/cmdlib_commands.h"
#include "device/transport/cmdlib_device.h"
#include "device/transport/cmdlib_scan_data.h"

namespace {

// Depth-bit samples that step by every delta size a line can hold.
std::vector<unsigned char> Samples(int pixels, int lines, int depth, unsigned seed)
{
    // Largest sample value, 127 for 7 bits. Samples are stored in bytes, so the depth must not
    // exceed 8.
    const int top = (1 << depth) - 1;
    std::vector<unsigned char> samples(pixels * lines);
    unsigned state = seed;
    int value = top / 2;
    for (int i = 0; i < pixels * lines; ++i) {
        // Unsigned arithmetic wraps by definition, so a given seed yields the same samples on each
        // run.
        state = state * 1103515245u + 12345u;
        // Gives a step from -top to +top, for 7 bits -127 to 127.
        int step = static_cast<int>((state >> 16) % (2 * top + 1)) - top;
        // The remainder keeps the sign of the dividend in C++, so a negative result is lifted back
        // into range below. For 7 bits, 10 - 50 is -40 and becomes 88.
        value = (value + step) % (top + 1);
        if (value < 0)
            value += top + 1;
        samples[i] = static_cast<unsigned char>(value);
    }
    return samples;
}

Bytes Encoded(const std::vector<unsigned char>& samples, int pixels, int lines, int depth)
{
    // Four bytes per sample and 64 more are set aside for the code; the vector is cut to the real
    // length afterwards.
    Bytes out(samples.size() * 4 + 64);
    int length = SimEncodeDpcm(samples.data(), pixels, lines, depth, out.data(), static_cast<int>(out.size()));
    // A fatal assertion needs a function returning void, so a failed encoding is recorded here and
    // the resize below turns it into an empty stream.
    EXPECT_GT(length, 0);
    out.resize(length > 0 ? length : 0);
    return out;
}

}  // namespace

class ScanDataTest : public CmdLibTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because opening the scanner and sending the window
        // rely on the simulator it prepares.
        CmdLibTest::SetUp();
        m_Handle = OpenScanner();
        SendWindow(m_Handle, 1344, 16);
    }
    // The device streams these bytes from the next start.
    void Stream(const Bytes& bytes)
    {
        SimCmdSetStream(bytes.data(), static_cast<int>(bytes.size()));
        // A fatal failure here leaves only this helper; the calling test carries on.
        ASSERT_EQ(ProcessCommandSetStartScan(nullptr, 0, m_Handle, CMDLIB_USB), 1);
        // Drops the start command's traffic, so the read sizes seen by a test come from its own
        // reads.
        SimClearLogs();
    }
    int m_Handle = -1;
};

// The first sample takes a whole byte and the delta code starts at bit 0 of the next. 0x0B is
// 00001011, which read from the low end gives 1 1 0 1 0, or -2, so 0x10 becomes 0x0E.
TEST(DpcmCode, DeltaCodes)
{
    struct Case {
        const char* name;
        Bytes source;  // first sample, then the code bits from each byte's low end
        unsigned char second;
    };
    const Case cases[] = {
        {"1 0 1 is +1", {0x10, 0x05}, 0x11},
        {"1 0 0 is -1", {0x10, 0x01}, 0x0F},
        {"1 1 0 0 0 is -3", {0x10, 0x03}, 0x0D},
        {"1 1 0 1 0 is -2", {0x10, 0x0B}, 0x0E},
        {"1 1 0 0 1 is +2", {0x10, 0x13}, 0x12},
        {"1 1 0 1 1 is +3", {0x10, 0x1B}, 0x13},
        {"0 is no change", {0x10, 0x00}, 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char out[2 + 8];
        std::memset(out, 0xCC, sizeof out);
        unsigned long consumed = 0;
        EXPECT_EQ(DecodeDpcmLines(out, c.source.data(), c.source.size(), 2, 1, 7, &consumed), 1);
        EXPECT_EQ(out[0], 0x20);
        // Samples are stored at the top of the byte: 7 bits move up by one, so 0x11 is expected as
        // 0x22.
        EXPECT_EQ(out[1], static_cast<unsigned char>(c.second << 1));
        // A line is rounded up to 16 bits: 8 bits of sample and 1 to 5 bits of code use two bytes.
        EXPECT_EQ(consumed, 2u);
        // The byte after the two pixels keeps its filler, so the decoder wrote nothing beyond the
        // line.
        EXPECT_EQ(out[2], 0xCC);
    }
}

TEST(DpcmCode, LineEndingOnA16BitBoundaryMovesNoFurther)
{
    // 8 bits of first sample and eight one-bit zero deltas: exactly 16 bits a line.
    const Bytes source = {0x21, 0x00, 0x22, 0x00, 0x23};
    unsigned char out[18];
    unsigned long consumed = 0;
    DecodeDpcmLines(out, source.data(), source.size(), 9, 2, 6, &consumed);
    // Two lines of two bytes each. Rounding a line that already ends on the boundary would skip a
    // further word and start the second line at 0x23.
    EXPECT_EQ(consumed, 4u);
    EXPECT_EQ(Bytes(out, out + 9), Bytes(9, static_cast<unsigned char>(0x21 << 2)));
    EXPECT_EQ(Bytes(out + 9, out + 18), Bytes(9, static_cast<unsigned char>(0x22 << 2)));
}

TEST(DpcmCode, CorruptOrTruncatedLinesEndInZerosWithinTheirBytes)
{
    struct Case {
        const char* name;
        Bytes source;
        unsigned long available;
    };
    // Sixteen ones: a prefix longer than any valid code.
    const Case cases[] = {
        {"invalid code", {0x30, 0xFF, 0xFF, 0x05, 0x05}, 5},
        // The bytes past the available ones would decode to +1 steps.
        {"out of bytes", {0x30, 0x05, 0x05, 0x05, 0x05}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 50 pixels and 16 guard bytes, all filled with 0xCC, so that both missing zeros and
        // writes past the line show up.
        unsigned char out[50 + 16];
        std::memset(out, 0xCC, sizeof out);
        unsigned long consumed = 0;
        DecodeDpcmLines(out, c.source.data(), c.available, 50, 1, 7, &consumed);
        // The first sample arrived intact and survives, as 0x30 moved up by one bit. Only what
        // follows the error becomes zero.
        EXPECT_EQ(out[0], 0x60);
        EXPECT_EQ(Bytes(out + 1, out + 50), Bytes(49, 0));
        EXPECT_EQ(Bytes(out + 50, out + 66), Bytes(16, 0xCC));
        // The consumed count must not exceed what was available, even though a line is normally
        // rounded up to 16 bits. The second case offers a single byte.
        EXPECT_LE(consumed, c.available);
    }
}

TEST_F(ScanDataTest, DifferentialLinesRoundTrip)
{
    struct Case {
        int depth, pixels, lines;
    };
    // Covers both depths, a full-width line and a very short one. Nine pixels over 40 lines put
    // many line starts inside one packet.
    for (const Case& c : {Case{6, 100, 7}, Case{7, 100, 7}, Case{7, 1344, 12}, Case{6, 9, 40}}) {
        SCOPED_TRACE(testing::Message() << c.depth << " bits, " << c.pixels << " pixels");
        std::vector<unsigned char> samples = Samples(c.pixels, c.lines, c.depth, 77u + c.pixels);
        Stream(Encoded(samples, c.pixels, c.lines, c.depth));
        // 32 guard bytes lie behind the size passed to the reader; they must still be 0xCC
        // afterwards.
        Bytes out(c.pixels * c.lines + 32, 0xCC);
        unsigned long read = 0;
        EXPECT_EQ(ReadScanData(m_Handle, CMDLIB_USB, c.depth, static_cast<unsigned short>(c.pixels), out.data(),
                               c.pixels * c.lines, &read),
                  1);
        EXPECT_EQ(read, static_cast<unsigned long>(c.pixels * c.lines));
        // Decoded samples are aligned to the top of the byte, so 6-bit values move up by two and
        // 7-bit values by one.
        for (size_t i = 0; i < samples.size(); ++i)
            ASSERT_EQ(out[i], static_cast<unsigned char>(samples[i] << (8 - c.depth))) << "sample " << i;
        EXPECT_EQ(Bytes(out.end() - 32, out.end()), Bytes(32, 0xCC));
        // Reads from the device are asked for in whole packets of 64, whatever length the coded
        // lines have.
        for (unsigned size : SimReadSizes())
            EXPECT_EQ(size % 64, 0u);
    }
}

TEST_F(ScanDataTest, PackedSamplesRoundTrip)
{
    struct Case {
        int bits, pixels, lines;
    };
    for (const Case& c : {Case{10, 4, 30}, Case{10, 1344, 5}, Case{12, 7, 20}, Case{8, 100, 9}}) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.pixels << " pixels");
        std::vector<unsigned short> samples(c.pixels * c.lines);
        // Mixes a rising value with an offset and masks it to the depth. At 10 bits, sample 1 is
        // 677 + 1023 = 1700, which leaves 676.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<unsigned short>((i * 677 + (i % 3 ? 0x3FF : 0)) & ((1u << c.bits) - 1));
        Bytes encoded(samples.size() * 2 + 64);
        int length = SimEncodePacked(samples.data(), c.pixels, c.lines, c.bits, encoded.data(),
                                     static_cast<int>(encoded.size()));
        encoded.resize(length);
        Stream(encoded);
        // Depths above 8 take two bytes per sample in the output, low byte first, and 8 bits take
        // one.
        const int stored = c.bits > 8 ? 2 : 1;
        Bytes out(stored * samples.size(), 0xCC);
        unsigned long read = 0;
        EXPECT_EQ(ReadScanData(m_Handle, CMDLIB_USB, c.bits, static_cast<unsigned short>(c.pixels), out.data(),
                               out.size(), &read),
                  1);
        EXPECT_EQ(read, out.size());
        for (size_t i = 0; i < samples.size(); ++i) {
            unsigned value = stored == 2 ? out[2 * i] | out[2 * i + 1] << 8 : out[i];
            ASSERT_EQ(value, samples[i]) << "sample " << i;
        }
    }
}

TEST_F(ScanDataTest, TenBitLineOfFourPixelsReadsOnePacketAndHoldsTheRest)
{
    // Pixel 1 spans bytes 1 and 2, pixel 3 bytes 3 and 4: every carry shows.
    const std::vector<unsigned short> samples = {0x3FF, 0x201, 0x2AA, 0x155, 0x001, 0x3FE, 0x100, 0x0FF};
    Bytes encoded(64 * 3);
    std::vector<unsigned short> many;
    // Repeats the first four samples as 24 equal lines, so there is more than one packet to read.
    for (int i = 0; i < 24; ++i)
        many.insert(many.end(), samples.begin(), samples.begin() + 4);
    encoded.resize(SimEncodePacked(many.data(), 4, 24, 10, encoded.data(), static_cast<int>(encoded.size())));
    // Four 10-bit pixels fill 5 bytes and each line is padded to 6, which gives 144 bytes in all.
    ASSERT_EQ(encoded.size(), 24u * 6);
    Stream(encoded);
    unsigned char out[8];
    unsigned long read = 0;
    EXPECT_EQ(ReadScanData(m_Handle, CMDLIB_USB, 10, 4, out, 8, &read), 1);
    EXPECT_EQ(SimReadSizes(), std::vector<unsigned>{64});
    // One packet was fetched and one line of 6 bytes used, so 58 bytes stay in the staging buffer
    // for the next call. Losing them would misplace every later line.
    EXPECT_EQ(g_StagingHeld, 58u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[2 * i] | out[2 * i + 1] << 8, samples[i]);
}

TEST_F(ScanDataTest, AShortReadKeepsTheHeldCountTrue)
{
    std::vector<unsigned short> samples(4 * 40);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<unsigned short>((i * 37) & 0x3FF);
    Bytes encoded(samples.size() * 2);
    encoded.resize(SimEncodePacked(samples.data(), 4, 40, 10, encoded.data(), static_cast<int>(encoded.size())));
    Stream(encoded);
    // The first read delivers less than was asked. If the held count followed the requested size,
    // stale bytes would be decoded as samples; all 40 lines must still come out right.
    SimCmdInjectFault(SIM_CMD_FAULT_READ_SHORT, 1);
    Bytes out(samples.size() * 2);
    unsigned long read = 0;
    EXPECT_EQ(ReadScanData(m_Handle, CMDLIB_USB, 10, 4, out.data(), out.size(), &read), 1);
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(out[2 * i] | out[2 * i + 1] << 8, samples[i]) << "sample " << i;
}

TEST_F(ScanDataTest, ShortDifferentialReadDecodesWhatArrived)
{
    std::vector<unsigned char> samples = Samples(200, 6, 7, 5);
    Stream(Encoded(samples, 200, 6, 7));
    // The same fault on the differential path, where line lengths vary. The decoder must stop at
    // the bytes that arrived and go on after the next read.
    SimCmdInjectFault(SIM_CMD_FAULT_READ_SHORT, 1);
    Bytes out(1200);
    unsigned long read = 0;
    EXPECT_EQ(ReadScanData(m_Handle, CMDLIB_USB, 7, 200, out.data(), 1200, &read), 1);
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(out[i], static_cast<unsigned char>(samples[i] << 1)) << "sample " << i;
}

TEST_F(ScanDataTest, AFailedReadIsNotMaskedByLaterOnes)
{
    struct Case {
        int bits;
        unsigned short pixels;
    };
    for (const Case& c : {Case{7, 100}, Case{10, 4}, Case{8, 100}}) {
        SCOPED_TRACE(c.bits);
        std::vector<unsigned char> samples = Samples(c.pixels, 40, 7, 3);
        // The stream is always 7-bit differential code, even for the packed and 8-bit cases,
        // because only the result and the number of reads are checked.
        Stream(Encoded(samples, c.pixels, 40, 7));
        SimCmdInjectFault(SIM_CMD_FAULT_READ_FAILS, 1);
        Bytes out(4 * c.pixels * 40);
        unsigned long read = 0;
        EXPECT_EQ(ReadScanData(m_Handle, CMDLIB_USB, c.bits, c.pixels, out.data(), 2 * c.pixels * 10, &read), 0);
        // More than one read shows that later reads did take place, so the 0 above is the first
        // failure being remembered.
        EXPECT_GT(SimReadSizes().size(), 1u);
    }
}

TEST_F(ScanDataTest, WholeBytesAndRefusals)
{
    Bytes bytes(1344 * 4);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 13);
    Stream(bytes);
    Bytes out(bytes.size());
    unsigned long read = 0;
    // Widths and sizes in whole packets go straight into the buffer in one read.
    EXPECT_EQ(ReadScanData(m_Handle, CMDLIB_USB, 8, 1344, out.data(), out.size(), &read), 1);
    EXPECT_EQ(out, bytes);
    EXPECT_EQ(SimReadSizes(), std::vector<unsigned>{1344 * 4});

    struct Case {
        const char* name;
        int bits;
        unsigned short pixels;
        unsigned long size;
    };
    // Each wide case asks for exactly one line, such as 26,400 bytes for 13,200 pixels of two
    // bytes, so the width and not the size causes the refusal.
    const Case refusals[] = {
        {"no pixels", 7, 0, 100},   {"no pixels, packed", 10, 0, 100}, {"14 bits", 14, 64, 128},
        {"16 bits", 16, 64, 128},   {"less than a line", 7, 100, 99},  {"a line wider than the staging", 10, 13200, 26400},
        {"8 bits, too wide", 8, 16353, 16353},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.name);
        Stream(bytes);
        Bytes buffer(c.size + 16);
        EXPECT_EQ(ReadScanData(m_Handle, CMDLIB_USB, c.bits, c.pixels, buffer.data(), c.size, &read), 0);
        // The count still holds the previous success when the first refusal is tried, so a refusal
        // has to clear it.
        EXPECT_EQ(read, 0u);
        // Arguments are checked before the device is touched, and the stream stays unread.
        EXPECT_TRUE(SimReadSizes().empty());
    }
    // Other depths, as the scan control passes its pixel count: one read as it comes.
    Stream(bytes);
    // The depth argument is 1344 here, which matches no known depth. The reader then passes the
    // size through as a single read of 2688 bytes.
    EXPECT_EQ(ReadScanData(m_Handle, CMDLIB_USB, 1344, 1344, out.data(), 1344 * 2, &read), 1);
    EXPECT_EQ(read, 1344u * 2);
    EXPECT_EQ(SimReadSizes(), std::vector<unsigned>{1344 * 2});
}
