// g_RegisterImage and its blocks, as the simulated chip ends up holding them.
#include <cstring>
#include <functional>

#include "device/chip/register_image.h"
#include "sim_fixture.h"

namespace {

class RegisterImageTest : public SimTest {
protected:
    void FillImage()
    {
        // Bit 7 is set in every filled value, so none is 0 and a register that a send clears
        // stands out: 0x5C is filled with 0xDC.
        for (unsigned r = 0; r < kChipRegisterCount; ++r)
            g_RegisterImage[r] = static_cast<unsigned char>(0x80 | r);
    }
};

TEST_F(RegisterImageTest, BlocksLeaveTheChipHoldingTheImage)
{
    struct BlockCase {
        const char* name;
        std::function<int()> send;
        unsigned first, last;  // registers the chip must now hold from the image
        bool clearsTail;
    };
    const BlockCase cases[] = {
        {"set-up block", SendSetupBlock, 0x08, 0x5E, true},
        {"page block", SendPageBlock, 0x08, 0x7F, true},
        {"tail block", SendTailBlock, 0x5C, 0x7F, true},
        {"RAM address block", [] { return SendRamAddressBlock(6); }, 0x03, 0x05, false},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on a reset chip, so registers sent by the previous case cannot satisfy
        // this one. Port() has to follow, because the reset deletes the port and the sends return
        // 0 without one.
        ResetSimulator();
        Port();
        FillImage();

        EXPECT_EQ(1, c.send());

        // The condition covers the whole of 0x80 | r: after the set-up block 0x5C must read 0,
        // after the RAM address block still 0xDC.
        for (unsigned r = 0x5C; r <= 0x7F; ++r)
            EXPECT_EQ(c.clearsTail ? 0 : 0x80 | r, g_RegisterImage[r]) << "image " << r;
        for (unsigned r = c.first; r <= c.last; ++r)
            EXPECT_EQ(g_RegisterImage[r], SimGetRegister(r)) << "register " << r;
    }
    // These read what the last case left on the chip, so the RAM address block must stay last in
    // the table.
    EXPECT_EQ(0x06, SimGetRegister(0x03));
    EXPECT_EQ(0x00, SimGetRegister(0x04));
    EXPECT_EQ(0x00, SimGetRegister(0x05));
}

TEST_F(RegisterImageTest, ASingleWriteBypassesTheImageUntilTheNextBlock)
{
    Port();
    FillImage();
    unsigned char before[kChipRegisterCount];
    std::memcpy(before, g_RegisterImage, sizeof before);

    Port().WriteRegister(0x30, 0x77);
    EXPECT_EQ(0, std::memcmp(before, g_RegisterImage, sizeof before));
    EXPECT_EQ(0x77, SimGetRegister(0x30));

    SendSetupBlock();
    EXPECT_EQ(g_RegisterImage[0x30], SimGetRegister(0x30));
}

TEST_F(RegisterImageTest, WithoutAPortNothingIsSent)
{
    // SetUp leaves pScannerPort null, and nothing in this test calls Port().
    EXPECT_EQ(0, SendSetupBlock());
    EXPECT_EQ(0, SendPageBlock());
    EXPECT_EQ(0, SendRamAddressBlock(2));
    EXPECT_EQ(0, SendTailBlock());
}

TEST_F(RegisterImageTest, ResetChipResetsThenIdlesSixtyMillisecondsLater)
{
    Port();
    // Cleared after Port(), so commands logged while the port opens cannot upset the count of two.
    SimClearLogs();
    EXPECT_EQ(1, Port().ResetChip());
    ASSERT_EQ(2, SimGetCommandCount());
    SimCommand reset, idle;
    SimGetCommand(0, &reset);
    SimGetCommand(1, &idle);
    EXPECT_EQ(0x20, reset.value);
    EXPECT_EQ(0x00, idle.value);
    EXPECT_EQ(60.0, idle.time - reset.time);
}

}  // namespace
