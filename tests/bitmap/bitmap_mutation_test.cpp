// Damaged files: valid files cut short or with bytes changed, from a fixed
// seed and a bounded count. Every open ends with one of the six error
// codes, and an opened image goes through every member without a fault.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "source/ui/bitmap_file.h"
#include "tests/bitmap/bmp_maker.h"

namespace {

class CProbeBitmap final : public TBitmapFile {
public:
    using TBitmapFile::CreateThumbNail;
};

const int kRounds = 1500;

TEST(BitmapMutationTest, DamagedFilesGiveAnErrorCodeAndNoFault)
{
    const std::vector<std::vector<uint8_t>> originals = {
        BmpMaker().Size(13, 7).Build(),
        BmpMaker().Bits(24).Size(9, -5).Resolution(11812, 11812).Build(),
        BmpMaker().Header(12).Bits(1).Size(40, 6).Build(),
        BmpMaker().Header(12).Bits(8).Size(6, 4).Build(),
        BmpMaker().Bits(4).Size(31, 3).ColorsUsed(9).Build(),
    };
    const std::string path = ScratchFolder("tbmpm") + "damaged.bmp";
    std::mt19937 random(17);
    int outcomes[6] = {};
    HDC screenDC = GetDC(nullptr);
    CDC screen;
    screen.Attach(screenDC);
    std::vector<RGBTRIPLE> thumb(100 * 100);

    for (int round = 0; round < kRounds; ++round) {
        const std::vector<uint8_t>& original = originals[round % originals.size()];
        std::vector<uint8_t> bytes = original;
        if (random() % 3 == 0) {
            bytes.resize(random() % (bytes.size() + 1));
        } else {
            const int flips = 1 + random() % 6;
            for (int i = 0; i < flips; ++i) {
                // Mostly the headers, sometimes anywhere.
                const size_t limit = random() % 4 ? std::min<size_t>(bytes.size(), 60) : bytes.size();
                bytes[random() % limit] = static_cast<uint8_t>(random());
            }
        }
        ASSERT_TRUE(WriteBytes(path, bytes));
        SCOPED_TRACE("round " + std::to_string(round));

        CProbeBitmap bitmap;
        const int opened = bitmap.Open(path.c_str());
        const int code = bitmap.GetErrorCode();
        ASSERT_GE(code, 0);
        ASSERT_LE(code, 5);
        ASSERT_EQ(opened, code == 0 ? TRUE : FALSE);
        ++outcomes[code];
        if (code != 0) {
            EXPECT_EQ(bitmap.CreateCBitmap(nullptr, 0), nullptr);
            EXPECT_EQ(bitmap.GetWidth(), 0);
            continue;
        }
        EXPECT_GT(bitmap.GetWidth(), 0);
        EXPECT_GT(bitmap.GetHeight(), 0);
        bitmap.GetXrel();
        bitmap.CreateLogPalette();
        bitmap.IsGrayScale();
        // Sizes from damaged headers may be too large for a section.
        if (bitmap.CreateCBitmap(&screen, 0)) {
            const long size = bitmap.CreateThumbNail(&screen, thumb.data());
            EXPECT_LE(size & 0xFFFF, 88);
            EXPECT_LE(size >> 16, 88);
        }
    }
    ReleaseDC(nullptr, screen.Detach());
    // Each kind of outcome is reached, so the loop covers every check.
    for (int code = 0; code <= 5; ++code) {
        if (code == 1 || code == 2)
            continue;  // memory and opening never fail here
        EXPECT_GT(outcomes[code], 0) << "error code " << code;
    }
    printf("outcomes: ok %d, not a bitmap %d, compressed %d, bit depth %d\n", outcomes[0], outcomes[3], outcomes[4],
           outcomes[5]);
}

}  // namespace
