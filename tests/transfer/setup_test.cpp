// The set-up triplets with host input: the file transfer's name, fully
// qualified or inside the scan folder, and the image layout's frame.
#include <windows.h>

#include <cstring>
#include <string>

#include "open_source_fixture.h"

namespace {

TW_FIX32 Inches(double v)
{
    const int32_t raw = static_cast<int32_t>(v * 65536.0 + (v < 0 ? -0.5 : 0.5));
    return TW_FIX32{static_cast<TW_INT16>(raw >> 16), static_cast<TW_UINT16>(raw & 0xffff)};
}

class SetupTest : public OpenSourceTest {
protected:
    TW_UINT16 SetFileName(const std::string& name, TW_UINT16 format = TWFF_BMP)
    {
        TW_SETUPFILEXFER setup = {};
        memcpy(setup.FileName, name.data(), name.size() < sizeof(setup.FileName) ? name.size() : sizeof(setup.FileName));
        setup.Format = format;
        return Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup);
    }
    std::string FileName()
    {
        TW_SETUPFILEXFER setup = {};
        Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &setup);
        return std::string(setup.FileName, strnlen(setup.FileName, sizeof(setup.FileName)));
    }
    TW_UINT16 SetFrame(double left, double top, double right, double bottom)
    {
        TW_IMAGELAYOUT layout = {};
        layout.Frame = {Inches(left), Inches(top), Inches(right), Inches(bottom)};
        return Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
    }
};

TEST_F(SetupTest, FileNamesAreFullyQualifiedOrStayInsideTheScanFolder)
{
    const size_t folder = ProfileFixture::ScanFolder().size();
    const struct {
        std::string name;
        bool accepted;
    } cases[] = {
        {"page.bmp", true},
        {"pages\\page 1.bmp", true},
        {"a..b.bmp", true},
        {".hidden.bmp", true},
        {std::string(259 - folder, 'n'), true},
        {std::string(260 - folder, 'n'), false},
        {"", false},
        {"..\\page.bmp", false},
        {"pages\\..\\..\\page.bmp", false},
        {"pages/../page.bmp", false},
        {"...\\page.bmp", false},
        {".. \\page.bmp", false},
        {"pages\\..", false},
        // Fully qualified: kept as the host wrote it, ways up included.
        {"C:\\scans\\page.bmp", true},
        {"z:\\scans\\..\\page.bmp", true},
        {"\\\\server\\share\\page.bmp", true},
        {"C:\\" + std::string(252, 'n'), true},
        // Neither relative nor fully qualified: which folder is meant?
        {"\\page.bmp", false},
        {"\\scans\\page.bmp", false},
        {"/page.bmp", false},
        {"c:page.bmp", false},
        {"C:scans\\page.bmp", false},
        {"1:\\page.bmp", false},
        {"\\\\server\\page.bmp", false},
        {"\\\\server", false},
        {"\\\\\\share\\page.bmp", false},
        // The device and raw namespaces are no host's file names.
        {"\\\\.\\COM1\\x", false},
        {"\\\\?\\C:\\page.bmp", false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(TWRC_SUCCESS, SetFileName("before.bmp"));
        EXPECT_EQ(c.accepted ? TWRC_SUCCESS : TWRC_FAILURE, SetFileName(c.name)) << c.name;
        EXPECT_EQ(c.accepted ? TWCC_SUCCESS : TWCC_BADVALUE, ConditionCode()) << c.name;
        EXPECT_EQ(c.accepted ? c.name : "before.bmp", FileName()) << c.name;
    }
    // A format other than BMP stores nothing.
    EXPECT_EQ(TWRC_FAILURE, SetFileName("other.bmp", TWFF_TIFF));
    EXPECT_EQ(TWCC_BADVALUE, ConditionCode());
    EXPECT_EQ("before.bmp", FileName());
}

TEST_F(SetupTest, AnUnterminatedFileNameIsReadNoFurtherThanItsField)
{
    ASSERT_EQ(TWRC_SUCCESS, SetFileName("before.bmp"));
    struct {
        TW_SETUPFILEXFER setup;
        char after[8];
    } host;
    memset(&host, 'x', sizeof(host));
    host.setup.Format = TWFF_BMP;
    // All 256 characters of the field, which make the path too long.
    EXPECT_EQ(TWRC_FAILURE, Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &host.setup));
    EXPECT_EQ(TWCC_BADVALUE, ConditionCode());
    EXPECT_EQ("before.bmp", FileName());
}

TEST_F(SetupTest, LayoutFramesAreCheckedAsTheHostSentThem)
{
    const struct {
        double left, top, right, bottom;
        bool accepted;
        int16_t storedTop, storedLeft, storedBottom, storedRight;
    } cases[] = {
        {1, 1, 2, 2, true, 100, 100, 200, 200},
        {0, 0, 8.27, 11.69, true, 0, 0, 1169, 827},  // A4
        {0.005, 0.004, 8.5, 14, true, 0, 1, 1400, 850},
        {0, 0, 9, 11, false},
        {0, 0, 8.5, 14.01, false},
        {2, 1, 1, 2, false},  // right of left
        {1, 2, 2, 1, false},  // bottom above top
        {1, 1, 1, 2, false},  // no width
        {-0.5, 0, 1, 1, false},
        // 657.36 inches is 65,736 hundredths: 200 once cut to 16 bits.
        {0, 0, 1, 657.36, false},
    };
    for (const auto& c : cases) {
        ScanSettings& s = theApp.m_ScanSettings;
        s.top = 11, s.left = 22, s.bottom = 333, s.right = 444;
        const TW_UINT16 rc = SetFrame(c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(c.accepted ? TWRC_SUCCESS : TWRC_CHECKSTATUS, rc) << c.right << " x " << c.bottom;
        EXPECT_EQ(c.accepted ? TWCC_SUCCESS : TWCC_BADVALUE, ConditionCode());
        if (c.accepted) {
            EXPECT_EQ(c.storedTop, s.top);
            EXPECT_EQ(c.storedLeft, s.left);
            EXPECT_EQ(c.storedBottom, s.bottom);
            EXPECT_EQ(c.storedRight, s.right);
        } else {
            EXPECT_EQ(11, s.top);
            EXPECT_EQ(444, s.right);
        }
    }
}

TEST_F(SetupTest, LayoutGetThenSetIsTheIdentity)
{
    for (int edge = 1; edge <= 850; ++edge) {
        ScanSettings& s = theApp.m_ScanSettings;
        s.top = 0, s.left = 0, s.bottom = static_cast<int16_t>(edge + 550), s.right = static_cast<int16_t>(edge);
        TW_IMAGELAYOUT layout = {};
        ASSERT_EQ(TWRC_SUCCESS, Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout));
        s.bottom = 1, s.right = 1;
        ASSERT_EQ(TWRC_SUCCESS, Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout)) << edge;
        EXPECT_EQ(edge, s.right);
        EXPECT_EQ(edge + 550, s.bottom);
    }
}

}  // namespace
