// The whole-page scan loop of IO_Scan_New and IO_Scan: blocks handed to the
// callback in movable global memory, top row first, until the page is done
// or the callback aborts; the page is ended and the sheet ejected after.
#define IO_DECLARE_EXPORTS
#include "shared/io_functions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/chip/chip_register.h"
#include "page_fixture.h"
#include "tools/host/ui_automation.h"

namespace {

struct CallbackBlock {
    int rows;
    int one;
    // The whole allocation, not rows times the line length: a short last block is as large as the
    // others.
    SIZE_T size;
    Bytes bytes;
};

std::vector<CallbackBlock> g_Blocks;
// Called from the callback at the given block (counted from 1); 0: none.
int g_AbortAt = 0;
int g_UnplugAt = 0;

// Copies each block while it is locked, so the tests can look at the bytes after the scan. The
// block is recorded before the triggers are compared: g_AbortAt = 2 leaves two blocks in g_Blocks,
// and 0 matches none, as the count is at least 1 by then.
int __cdecl RecordBlock(HGLOBAL block, int rows, int one)
{
    CallbackBlock seen{rows, one, GlobalSize(block), {}};
    const unsigned char* p = static_cast<const unsigned char*>(GlobalLock(block));
    EXPECT_NE(nullptr, p);
    if (p)
        seen.bytes.assign(p, p + seen.size);
    GlobalUnlock(block);
    g_Blocks.push_back(seen);
    if (static_cast<int>(g_Blocks.size()) == g_AbortAt)
        IO_AbortScan();
    if (static_cast<int>(g_Blocks.size()) == g_UnplugAt)
        SimUnplug();
    return 0;
}

class ScanLoopTest : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // The callback works on globals, which outlive a test; left alone, the blocks and triggers
        // of an earlier test would count here.
        g_Blocks.clear();
        g_AbortAt = 0;
        g_UnplugAt = 0;
        SimSetOption(SIM_OPT_PATTERN, 1);
    }
    bool Sent(unsigned char reg, unsigned char value) const
    {
        for (const RegisterWrite& write : SingleWrites())
            if (write.reg == reg && write.value == value)
                return true;
        return false;
    }
    size_t Count(unsigned char command) const
    {
        const std::vector<unsigned char> commands = Commands();
        return static_cast<size_t>(std::count(commands.begin(), commands.end(), command));
    }
};

TEST_F(ScanLoopTest, IO_ScanReadsItsFixedFrameInBlocks)
{
    IO_Scan(1, 300, 0, 100, RecordBlock);
    // 3.6 inches at 300 dpi are 1080 rows: ten blocks of 100 and one of 80. 2.2 inches give 660
    // bytes a row.
    ASSERT_EQ(11u, g_Blocks.size());
    for (size_t i = 0; i < g_Blocks.size(); ++i) {
        EXPECT_EQ(i < 10 ? 100 : 80, g_Blocks[i].rows) << i;
        EXPECT_EQ(1, g_Blocks[i].one);
        EXPECT_EQ(100u * 660, g_Blocks[i].size) << i;
    }
}

TEST_F(ScanLoopTest, IO_ScanIsIO_Scan_NewWithItsFrame)
{
    IO_Scan(4, 150, 0, 64, RecordBlock);
    // Copied first, since the second scan appends to the same list.
    const std::vector<CallbackBlock> fixed = g_Blocks;
    g_Blocks.clear();
    // The last four arguments are top, bottom, left and right in hundredths of an inch.
    IO_Scan_New(4, 150, 0, 64, RecordBlock, 0, 360, 0, 220);
    ASSERT_EQ(fixed.size(), g_Blocks.size());
    for (size_t i = 0; i < fixed.size(); ++i) {
        EXPECT_EQ(fixed[i].rows, g_Blocks[i].rows) << i;
        EXPECT_EQ(fixed[i].bytes, g_Blocks[i].bytes) << i;
    }
}

TEST_F(ScanLoopTest, BlocksComeTopRowFirst)
{
    // 10 rows of 100 pixels in blocks of 4: 4, 4 and 2 rows, each row the
    // sensor line of its place on the page.
    IO_Scan_New(1, 100, 0, 4, RecordBlock, 0, 10, 0, 100);
    ASSERT_EQ(3u, g_Blocks.size());
    const int rows[] = {4, 4, 2};
    for (int b = 0; b < 3; ++b) {
        ASSERT_EQ(rows[b], g_Blocks[b].rows);
        // The two rows of the last block fill only 200 of its 400 bytes.
        ASSERT_EQ(400u, g_Blocks[b].size);
        for (int k = 0; k < rows[b]; ++k)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ(SimPatternValue(4 * b + k, x, 2), g_Blocks[b].bytes[k * 100 + x])
                    << b << "," << k << "," << x;
    }
}

TEST_F(ScanLoopTest, RowsOfWholeWordsInEveryMode)
{
    struct Case {
        short mode;
        SIZE_T bytesPerLine;
    };
    // 660 pixels of 1 bit would need 82.5 bytes; the row is cut to 80, or 640 pixels, to end on a
    // multiple of four bytes. Grey with 660 and colour with 3 x 660 already do.
    const Case cases[] = {{1, 660}, {2, 80}, {3, 80}, {4, 1980}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        g_Blocks.clear();
        IO_Scan_New(c.mode, 300, 0, 50, RecordBlock, 0, 100, 0, 220);
        ASSERT_EQ(6u, g_Blocks.size());
        EXPECT_EQ(50 * c.bytesPerLine, g_Blocks[0].size);
    }
}

TEST_F(ScanLoopTest, AnAbortEndsTheLoopAndStillEndsThePage)
{
    // The ejected count at the end needs a sheet in the scanner.
    InsertChart();
    SimClearLogs();
    g_AbortAt = 2;
    IO_Scan_New(1, 100, 0, 100, RecordBlock, 0, 1100, 0, 850);
    EXPECT_EQ(2u, g_Blocks.size());
    EXPECT_TRUE(Sent(CHIP_OUTPUT_A, 0x96) && Sent(CHIP_OUTPUT_B, 0x09)) << "the page end";
    EXPECT_TRUE(Sent(CHIP_OUTPUT_B, 0x19)) << "the scan end";
    EXPECT_EQ(1, Sheet().ejected);
}

TEST_F(ScanLoopTest, ADeviceErrorStopsTheLoopWithoutACallback)
{
    // The device goes away during the second callback, so fetching the third block fails; the 1100
    // rows would otherwise make 11 blocks.
    g_UnplugAt = 2;
    IO_Scan_New(1, 100, 0, 100, RecordBlock, 0, 1100, 0, 850);
    EXPECT_EQ(2u, g_Blocks.size());
}

TEST_F(ScanLoopTest, PagesThatAreNotRead)
{
    struct Case {
        const char* name;
        short linesPerBlock;
        short left, right;
        BlockCallback callback;
    };
    const Case cases[] = {
        {"no lines per block", 0, 0, 220, RecordBlock},
        {"no callback", 100, 0, 220, nullptr},
        {"a page of no width", 100, 100, 100, RecordBlock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimClearLogs();
        IO_Scan_New(1, 300, 0, c.linesPerBlock, c.callback, 0, 360, c.left, c.right);
        EXPECT_EQ(0u, g_Blocks.size());
        EXPECT_TRUE(Sent(CHIP_OUTPUT_B, 0x19)) << "the scan end";
        // The page of no width is refused before the chip starts reading; the other two start the
        // page and then hand over no block.
        EXPECT_EQ(c.left == c.right ? 0u : 1u, Count(CHIP_CMD_READ));
    }
}

TEST_F(ScanLoopTest, LinesPerBlockAreLimitedTo32767)
{
    // 40000 as the 16-bit argument: one block holds the whole 550-row page.
    IO_Scan_New(1, 50, 0, static_cast<short>(40000), RecordBlock, 0, 1100, 0, 850);
    ASSERT_EQ(1u, g_Blocks.size());
    EXPECT_EQ(550, g_Blocks[0].rows);
    // 40000 arrives as the short -25536 and is still taken as a large count, unlike 0, which reads
    // nothing. The block has room for 32767 rows though 550 are used, and the 425 pixels of a row
    // are cut to 424 for whole words.
    EXPECT_EQ(32767u * 424, g_Blocks[0].size);
}

TEST_F(ScanLoopTest, AnUnknownModeIsRefusedBeforeTheDevice)
{
    CDialogScript boxes;
    boxes.Expect("warning", IDOK);
    // Building the fixture has already talked to the device; with the logs cleared, the 0 writes
    // below speak for this call alone.
    SimClearLogs();
    IO_Scan_New(5, 300, 0, 100, RecordBlock, 0, 360, 0, 220);
    EXPECT_EQ(0u, g_Blocks.size());
    EXPECT_EQ(0u, Calls(SIM_CALL_WRITE).size());
    ASSERT_EQ(1u, boxes.Seen().size());
    EXPECT_EQ("warning", boxes.Seen()[0].caption);
    EXPECT_EQ("scan mode is wrong", boxes.Seen()[0].text);
    EXPECT_EQ(0, boxes.UnexpectedCount());
}

TEST_F(ScanLoopTest, SetFuncAndTheLoopShareTheCallback)
{
    SetFunc(nullptr);
    IO_Scan_New(1, 100, 0, 100, RecordBlock, 0, 100, 0, 100);
    EXPECT_EQ(1u, g_Blocks.size());
    g_Blocks.clear();
    // The loop sets its own callback over an earlier one.
    IO_Scan_New(1, 100, 0, 100, nullptr, 0, 100, 0, 100);
    // Had the null callback left RecordBlock in place, one block would have come here.
    EXPECT_EQ(0u, g_Blocks.size());
}

}  // namespace
