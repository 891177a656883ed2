// Image blocks at the byte level: the simulator's pattern lines (a known
// value per line, pixel and channel) through the image path, and its
// helpers on buffers of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "device/control/chip_scan_control.h"
#include "device/control/image_block.h"
#include "device/control/scanner_api.h"
#include "device/models/scan_ui.h"
#include "page_fixture.h"
#include "shared/device_result.h"

namespace {

typedef std::vector<unsigned char> Row;

class ImageBlockTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        SimSetOption(SIM_OPT_PATTERN, 1);
    }
    CChipScanControl& Control() { return *static_cast<CChipScanControl*>(pScanControl); }

    // One block of the started page, its rows as delivered.
    std::vector<Row> Block(int rows, int width, int mode)
    {
        const long bpl = ImageRowBytes(mode, width);
        Bytes bytes(static_cast<size_t>(rows) * bpl);
        const ScanSettings s = *pScanUI->pS;
        EXPECT_EQ(rows, pScannerApi->GetImageBlock(bytes.data(), static_cast<short>(rows), &s, width, 0));
        std::vector<Row> out;
        for (int r = 0; r < rows; ++r)
            out.emplace_back(bytes.begin() + r * bpl, bytes.begin() + (r + 1) * bpl);
        return out;
    }
};

unsigned char P(long line, int pixel, int channel) { return SimPatternValue(line, pixel, channel); }

// A grey row of sensor line `line`: its pixels 0 .. width / f - 1, each f times.
Row GreyRow(long line, int width, int f = 1)
{
    Row row;
    for (int x = 0; x < width; ++x)
        row.push_back(P(line, x / f, 2));
    return row;
}

TEST_F(ImageBlockTest, ColourPlanesBecomeBlueGreenRedPixels)
{
    // Four pixels at 600 dpi: raw R0..R3 t t, G0..G3 t t, B0..B3 t t.
    // Mirrored, the pixels run from right to left and stay blue, green, red.
    for (int mirror = 0; mirror < 2; ++mirror) {
        SCOPED_TRACE(mirror ? "mirrored" : "not mirrored");
        Model().SetMirrorFlag(mirror);
        int width = 0;
        ASSERT_EQ(1, StartPage(PageSettings(4, 600, 0, 0, 1, 1), &width));
        ASSERT_EQ(4, width);
        Row expected;
        for (int i = 0; i < 4; ++i) {
            const int x = mirror ? 3 - i : i;
            for (int c : {2, 1, 0})
                expected.push_back(P(0, x, c));
        }
        EXPECT_EQ(std::vector<Row>{expected}, Block(1, 4, 4));
        pScannerApi->EndScanPage();
    }
}

TEST_F(ImageBlockTest, TheLastScannedRowComesFirst)
{
    ASSERT_EQ(1, StartPage(PageSettings(1, 600, 0, 0, 1, 10)));
    EXPECT_EQ((std::vector<Row>{GreyRow(2, 4), GreyRow(1, 4), GreyRow(0, 4)}), Block(3, 4, 1));
    // The next block goes on with the following lines.
    EXPECT_EQ((std::vector<Row>{GreyRow(4, 4), GreyRow(3, 4)}), Block(2, 4, 1));
}

TEST_F(ImageBlockTest, MirroredGreyAndOneBitRowsRunRightToLeft)
{
    Model().SetMirrorFlag(1);
    ASSERT_EQ(1, StartPage(PageSettings(1, 600, 0, 0, 1, 10)));
    Row reversed = GreyRow(1, 4);
    std::reverse(reversed.begin(), reversed.end());
    Row first = GreyRow(0, 4);
    std::reverse(first.begin(), first.end());
    EXPECT_EQ((std::vector<Row>{reversed, first}), Block(2, 4, 1));
    pScannerApi->EndScanPage();

    // 32 pixels of 1 bit: bytes in reverse order, each with its bits reversed.
    int width = 0;
    ASSERT_EQ(1, StartPage(PageSettings(2, 600, 0, 0, 6, 10), &width));
    ASSERT_EQ(32, width);
    const std::vector<Row> block = Block(1, 32, 2);
    for (int x = 0; x < 32; ++x) {
        const int bit = block[0][x / 8] >> (7 - x % 8) & 1;
        EXPECT_EQ(P(0, 31 - x, 2) >= 128, bit) << x;
    }
}

TEST_F(ImageBlockTest, ReplicationRunsOnAcrossBlocks)
{
    // 1200 dpi: each sensor line twice, each pixel twice.
    int width = 0;
    ASSERT_EQ(1, StartPage(PageSettings(1, 1200, 0, 0, 1, 10), &width));
    ASSERT_EQ(8, width);
    EXPECT_EQ((std::vector<Row>{GreyRow(1, 8, 2), GreyRow(1, 8, 2), GreyRow(0, 8, 2), GreyRow(0, 8, 2)}),
              Block(4, 8, 1));
    EXPECT_EQ((std::vector<Row>{GreyRow(3, 8, 2), GreyRow(2, 8, 2), GreyRow(2, 8, 2)}), Block(3, 8, 1));
    EXPECT_EQ((std::vector<Row>{GreyRow(3, 8, 2)}), Block(1, 8, 1));
}

// Between hardware resolutions every page pixel and row takes the nearest
// hardware one, and the rows' count runs on across blocks of any size.
TEST_F(ImageBlockTest, ResampledRowsAndColumnsRunOnAcrossBlocks)
{
    struct Case {
        int mode, res, right;
        int width, hardwareDpi, factor, pixels;
        int blockRows;
    };
    const Case cases[] = {
        {1, 250, 10, 24, 300, 1, 28, 7},   // read at 300
        {4, 1000, 2, 16, 1200, 2, 12, 9},  // read at 600, replicated twice
        {1, 350, 10, 32, 400, 1, 40, 5},   // read at 400: two lines of three
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.res);
        int width = 0;
        ASSERT_EQ(1, StartPage(PageSettings(c.mode, c.res, 0, 0, c.right, 20), &width));
        ASSERT_EQ(c.width, width);
        auto nearest = [&](long i) { return (2 * i + 1) * c.hardwareDpi / (2 * c.res); };
        const int channels = c.mode == 4 ? 3 : 1;
        for (int first = 0; first + c.blockRows <= 40; first += c.blockRows) {
            const std::vector<Row> block = Block(c.blockRows, width, c.mode);
            for (int k = 0; k < c.blockRows; ++k) {
                const long line = nearest(first + k) / c.factor;
                for (int x = 0; x < width; ++x) {
                    const int pixel = static_cast<int>(std::min<long>(nearest(x), c.pixels * c.factor - 1) / c.factor);
                    for (int ch = 0; ch < channels; ++ch) {
                        const int plane = channels == 3 ? 2 - ch : 2;  // blue, green, red
                        ASSERT_EQ(P(line, pixel, plane), block[c.blockRows - 1 - k][channels * x + ch])
                            << "row " << first + k << " pixel " << x;
                    }
                }
            }
        }
        pScannerApi->EndScanPage();
    }
}

TEST_F(ImageBlockTest, OneBitReplication)
{
    int width = 0;
    ASSERT_EQ(1, StartPage(PageSettings(2, 1200, 0, 0, 6, 10), &width));
    ASSERT_EQ(64, width);
    const std::vector<Row> block = Block(3, 64, 2);
    for (int r = 0; r < 3; ++r) {
        const long line = (2 - r) / 2;
        for (int x = 0; x < 64; ++x)
            EXPECT_EQ(P(line, x / 2, 2) >= 128, block[r][x / 8] >> (7 - x % 8) & 1) << r << "," << x;
    }

    pScanUI->pS->scanMode = SCANMODE_BW;
    const unsigned char source[] = {0x80, 0x00};
    unsigned char out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    Control().ReplicatePixels(out, source, 2, 8);
    EXPECT_EQ((Row{0xC0, 0x00, 0xEE, 0xEE}), Row(out, out + 4));
}

TEST_F(ImageBlockTest, ReplicatedColourPlanes)
{
    pScanUI->pS->scanMode = SCANMODE_COLOR;
    const unsigned char source[] = {1, 2, 3, 4, 5, 6};  // R0 R1 G0 G1 B0 B1
    unsigned char out[18];
    Control().ReplicatePixels(out, source, 3, 2);
    EXPECT_EQ((Row{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6}), Row(out, out + 18));
}

TEST_F(ImageBlockTest, ReverseBits)
{
    const unsigned char cases[][2] = {
        {0x00, 0x00}, {0x01, 0x80}, {0x80, 0x01}, {0xF0, 0x0F}, {0xA5, 0xA5}, {0x12, 0x48},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c[1], ReverseBits(c[0])) << int(c[0]);
}

// The filter takes its neighbourhoods from the unfiltered rows, the edge
// rows repeated beyond the block, and keeps the bytes at the row's ends.
TEST_F(ImageBlockTest, Filter3x3)
{
    struct Case {
        const char* name;
        int kernel, colour, bpl;
        Row in, out;
    };
    const Case cases[] = {
        // One row: x=1: (3 x 110 + 2 x 110) / 11; x=2: (0 + 3 x 110) / 11.
        {"one-row descreen", KERNEL_DESCREEN, 0, 4, {0, 110, 0, 0}, {0, 50, 30, 0}},
        // x=1: (23 x 250 - 530) / 15 clamps to 255; x=2: (230 - 770) / 15 to 0.
        {"sharpen clamps", KERNEL_SHARPEN, 0, 4, {0, 250, 10, 0}, {0, 255, 0, 0}},
        {"blur", KERNEL_BLUR, 0, 3, {0, 13, 0}, {0, 7, 0}},
        // Colour neighbours are three bytes away; the first and last pixel stay.
        {"colour", KERNEL_DESCREEN, 1, 9, {0, 0, 0, 110, 0, 0, 0, 0, 0}, {0, 0, 0, 50, 0, 0, 0, 0, 0}},
        {"colour edges", KERNEL_DESCREEN, 1, 9, {0, 0, 0, 0, 0, 0, 110, 7, 9}, {0, 0, 0, 30, 1, 2, 110, 7, 9}},
        // Each row is the other's neighbour, and its own beyond the block.
        {"two rows", KERNEL_DESCREEN, 0, 3, {0, 11, 0, 0, 22, 0}, {0, 6, 0, 0, 9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row buffer = c.in;
        ASSERT_EQ(1, Control().Filter3x3(buffer.data(), static_cast<int>(c.in.size()) / c.bpl, c.bpl, c.kernel,
                                         c.colour));
        EXPECT_EQ(c.out, buffer);
    }
}

TEST_F(ImageBlockTest, InversionFollowsTheFilter)
{
    ScanSettings plain = PageSettings(1, 600, 0, 0, 2, 10);
    ASSERT_EQ(1, StartPage(plain));
    std::vector<Row> expected = Block(5, 12, 1);
    Bytes filtered;
    for (const Row& row : expected)
        filtered.insert(filtered.end(), row.begin(), row.end());
    ASSERT_EQ(1, Control().Filter3x3(filtered.data(), 5, 12, KERNEL_DESCREEN, 0));
    pScannerApi->EndScan();

    ScanSettings inverted = plain;
    inverted.filterType = 1;
    inverted.inversion = 1;
    ASSERT_EQ(1, StartPage(inverted));
    const std::vector<Row> block = Block(5, 12, 1);
    for (int r = 0; r < 5; ++r)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(255 - filtered[r * 12 + x], block[r][x]) << r << "," << x;
}

TEST_F(ImageBlockTest, BlocksThatAreNotRead)
{
    unsigned char buffer[256] = {};
    const ScanSettings s = PageSettings(1, 1200, 0, 0, 1, 10);
    auto block = [&](void* into, short rows, int width) {
        const size_t reads = Calls(SIM_CALL_READ).size();
        const short result = pScannerApi->GetImageBlock(into, rows, &s, width, 10);
        EXPECT_EQ(reads, Calls(SIM_CALL_READ).size()) << "the block read from the chip";
        return result;
    };
    EXPECT_EQ(0, block(buffer, 1, 8)) << "no page started";
    ASSERT_EQ(1, StartPage(s));
    EXPECT_EQ(0, block(buffer, 0, 8));
    EXPECT_EQ(0, block(buffer, -3, 8));
    EXPECT_EQ(0, block(buffer, 1, 0));
    EXPECT_EQ(0, block(nullptr, 1, 8));
    // The page end released the replication buffer.
    pScannerApi->EndScanPage();
    EXPECT_EQ(0, block(buffer, 1, 8));
    // After the scan's end no block is read either.
    ASSERT_EQ(1, StartPage(PageSettings(1, 600, 0, 0, 1, 10)));
    pScannerApi->EndScan();
    EXPECT_EQ(0, block(buffer, 1, 4));
}

TEST_F(ImageBlockTest, ABlockWithoutMemoryIsAnErrorAndWritesNothing)
{
    const ScanSettings s = PageSettings(1, 250, 0, 0, 10, 20);
    ASSERT_EQ(1, StartPage(s));
    // A width whose column map cannot be allocated.
    Bytes buffer(64, 0xEE);
    EXPECT_EQ(DEVRES_DEVICE_ERROR, pScannerApi->GetImageBlock(buffer.data(), 1, &s, 500000000, 20));
    EXPECT_EQ(Bytes(64, 0xEE), buffer);
}

TEST_F(ImageBlockTest, ADeviceThatDoesNotDeliverTheLinesIsAnError)
{
    struct Case {
        const char* name;
        int fault;
    };
    const Case cases[] = {
        {"short read", SIM_FAULT_READ_SHORT},
        {"failed read", SIM_FAULT_READ_FAILS},
        {"unplugged", SIM_FAULT_UNPLUG_AFTER_READ},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Destroy();
        ResetSimulator();
        SimSetOption(SIM_OPT_PATTERN, 1);
        Build();
        int width = 0;
        const ScanSettings s = PageSettings(4, 300);
        ASSERT_EQ(1, StartPage(s, &width));
        Bytes buffer(static_cast<size_t>(3) * width * 200);
        ASSERT_EQ(100, pScannerApi->GetImageBlock(buffer.data(), 100, &s, width, 0));
        SimInjectFault(c.fault, 1);
        // Intended: an unplugged scanner's block is an error too; counting its
        // rows as read would put lines never delivered into the page.
        EXPECT_EQ(DEVRES_DEVICE_ERROR, pScannerApi->GetImageBlock(buffer.data(), 200, &s, width, 0));
        if (c.fault == SIM_FAULT_UNPLUG_AFTER_READ) {
            EXPECT_EQ(DEVRES_DEVICE_ERROR, pScannerApi->GetImageBlock(buffer.data(), 1, &s, width, 0));
        }
    }
}

}  // namespace
