// The bitmap file class on files made byte by byte: the outcome of every
// kind of header, the headers and colours it keeps, the pixels it reads,
// its palette, its thumbnail and down-scalers, and copies of it.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "source/ui/bitmap_file.h"
#include "tests/bitmap/bmp_maker.h"

namespace {

// Reaches the protected members.
class CProbeBitmap final : public TBitmapFile {
public:
    using TBitmapFile::CreateThumbNail;
    using TBitmapFile::Shrink16;
    using TBitmapFile::Shrink256Color;
    using TBitmapFile::Shrink256gray;
    using TBitmapFile::ShrinkBW;
    using TBitmapFile::ShrinkTrueColor;
    int Core() const { return m_bCore; }
    const char* Name() const { return m_szFileName; }
    HBITMAP Section() const { return m_hSection; }
};

// The screen's DC for the thumbnail's compatible bitmaps.
class CScreenDC : public CDC {
public:
    CScreenDC() { Attach(GetDC(nullptr)); }
    // The handle has to be detached first: CDC's destructor would call DeleteDC on it, but a DC
    // from GetDC must be given back with ReleaseDC.
    ~CScreenDC() override { ReleaseDC(nullptr, Detach()); }
};

// The thumbnail is a field of 100 x 100 pixels with its top row first. The colour is turned into a
// COLORREF, whose hexadecimal form reads blue, green, red.
COLORREF At(const std::vector<RGBTRIPLE>& thumb, int x, int y)
{
    const RGBTRIPLE& p = thumb[y * 100 + x];
    return RGB(p.rgbtRed, p.rgbtGreen, p.rgbtBlue);
}

// Files are made in a scratch folder whose path is used as a plain prefix, so it must end with a
// separator.
class BitmapFileTest : public ::testing::Test {
protected:
    void SetUp() override { m_folder = ScratchFolder("tbmp"); }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = m_folder + name;
        // An EXPECT and not an ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(WriteBytes(path, bytes)) << path;
        return path;
    }
    std::string Write(const std::string& name, const BmpMaker& maker) { return Write(name, maker.Build()); }

    std::string m_folder;
};

// 5 x 3 pixels, 8 bits, a 40-byte header and 256 colours: the pixels start
// at 14 + 40 + 1024 = 1078 and take 3 rows of 8 bytes.
BmpMaker Plain()
{
    return BmpMaker();
}

// Which path is opened: the written file, a name that does not exist, or one of exactly 260
// characters.
enum Where { kFile, kMissing, kLongPath };

// Height is the expected absolute value, and upsideDown is 1 for a positive height in the file.
// For a failure code the sizes are not compared.
struct OpenCase {
    const char* name;
    BmpMaker maker;
    int code;
    long width, height;
    int upsideDown;
    Where where;
};

// Code 0 is success, 2 a path that cannot be opened, 3 a damaged or unsuitable header, 4 a
// compressed file and 5 an unsupported depth. Compression is judged before depth: the 16-bit file
// with bit fields gives 4, not 5.
TEST_F(BitmapFileTest, EachFileOpensWithItsErrorCode)
{
    // At least one pixel byte must follow the offset: a length of 1078 fails and 1079 opens. A
    // core file's colours take 3 bytes, so they end at 14 + 12 + 768 = 794. A core width is
    // unsigned, which lets 40000 through, and the most negative height is refused because it has
    // no positive counterpart.
    const OpenCase cases[] = {
        {"1 bit, bottom-up", BmpMaker().Bits(1).Size(9, 4), 0, 9, 4, 1, kFile},
        {"1 bit, top-down", BmpMaker().Bits(1).Size(9, -4), 0, 9, 4, 0, kFile},
        {"4 bits, bottom-up", BmpMaker().Bits(4).Size(7, 2), 0, 7, 2, 1, kFile},
        {"4 bits, top-down", BmpMaker().Bits(4).Size(7, -2), 0, 7, 2, 0, kFile},
        {"8 bits, bottom-up", Plain(), 0, 5, 3, 1, kFile},
        {"8 bits, top-down", BmpMaker().Size(5, -3), 0, 5, 3, 0, kFile},
        {"24 bits, bottom-up", BmpMaker().Bits(24).Size(3, 6), 0, 3, 6, 1, kFile},
        {"24 bits, top-down", BmpMaker().Bits(24).Size(3, -6), 0, 3, 6, 0, kFile},
        {"core, 1 bit", BmpMaker().Header(12).Bits(1).Size(9, 4), 0, 9, 4, 1, kFile},
        {"core, 4 bits", BmpMaker().Header(12).Bits(4).Size(7, 2), 0, 7, 2, 1, kFile},
        {"core, 8 bits", BmpMaker().Header(12).Size(5, 3), 0, 5, 3, 1, kFile},
        {"core, 24 bits", BmpMaker().Header(12).Bits(24).Size(3, 6), 0, 3, 6, 1, kFile},
        {"core, 16-bit width", BmpMaker().Header(12).Bits(24).Size(40000, 1), 0, 40000, 1, 1, kFile},
        {"signature QZ", BmpMaker().Signature("QZ"), 0, 5, 3, 1, kFile},
        {"colours used: 16 of 256", BmpMaker().ColorsUsed(16), 0, 5, 3, 1, kFile},
        {"colours used beyond 256", BmpMaker().ColorsUsed(1000), 0, 5, 3, 1, kFile},
        {"8 bits, gap after the colours", BmpMaker().Offset(2000), 0, 5, 3, 1, kFile},
        {"24 bits, gap after the header", BmpMaker().Bits(24).Offset(1500), 0, 5, 3, 1, kFile},
        {"one pixel byte after the offset", Plain().Length(1079), 0, 5, 3, 1, kFile},

        {"empty file", Plain().Length(0), 3, 0, 0, 0, kFile},
        {"cut in the signature", Plain().Length(1), 3, 0, 0, 0, kFile},
        {"cut after the signature", Plain().Length(2), 3, 0, 0, 0, kFile},
        {"cut in the file header", Plain().Length(13), 3, 0, 0, 0, kFile},
        {"cut after the file header", Plain().Length(14), 3, 0, 0, 0, kFile},
        {"cut in the header size", Plain().Length(17), 3, 0, 0, 0, kFile},
        {"cut after the header size", Plain().Length(18), 3, 0, 0, 0, kFile},
        {"cut in the info header", Plain().Length(53), 3, 0, 0, 0, kFile},
        {"cut after the info header", Plain().Length(54), 3, 0, 0, 0, kFile},
        {"cut in the colours", Plain().Length(1077), 3, 0, 0, 0, kFile},
        {"cut after the colours", Plain().Length(1078), 3, 0, 0, 0, kFile},
        {"core cut after the file header", BmpMaker().Header(12).Length(14), 3, 0, 0, 0, kFile},
        {"core cut in its header", BmpMaker().Header(12).Length(25), 3, 0, 0, 0, kFile},
        {"core cut after its header", BmpMaker().Header(12).Length(26), 3, 0, 0, 0, kFile},
        {"core cut after the colours", BmpMaker().Header(12).Length(26 + 768), 3, 0, 0, 0, kFile},

        {"signature BA", BmpMaker().Signature("BA"), 3, 0, 0, 0, kFile},
        {"signature MB", BmpMaker().Signature("MB"), 3, 0, 0, 0, kFile},
        {"header size 108", BmpMaker().Header(108), 3, 0, 0, 0, kFile},
        {"header size 124", BmpMaker().Header(124), 3, 0, 0, 0, kFile},
        {"header size 64", BmpMaker().Header(64), 3, 0, 0, 0, kFile},
        {"2 bits", BmpMaker().Bits(2), 5, 0, 0, 0, kFile},
        {"16 bits", BmpMaker().Bits(16), 5, 0, 0, 0, kFile},
        {"32 bits", BmpMaker().Bits(32), 5, 0, 0, 0, kFile},
        {"0 bits", BmpMaker().Bits(0).Trailing(8), 5, 0, 0, 0, kFile},
        {"200 bits", BmpMaker().Bits(200), 5, 0, 0, 0, kFile},
        {"core, 2 bits", BmpMaker().Header(12).Bits(2), 5, 0, 0, 0, kFile},
        {"core, 16 bits", BmpMaker().Header(12).Bits(16), 5, 0, 0, 0, kFile},
        {"core, 40 bits", BmpMaker().Header(12).Bits(40), 5, 0, 0, 0, kFile},
        {"RLE 8", BmpMaker().Compression(BI_RLE8), 4, 0, 0, 0, kFile},
        {"RLE 4", BmpMaker().Bits(4).Compression(BI_RLE4), 4, 0, 0, 0, kFile},
        {"bit fields", BmpMaker().Bits(16).Compression(BI_BITFIELDS), 4, 0, 0, 0, kFile},
        {"width 0", BmpMaker().Size(0, 3), 3, 0, 0, 0, kFile},
        {"negative width", BmpMaker().Size(-5, 3), 3, 0, 0, 0, kFile},
        {"height 0", BmpMaker().Size(5, 0), 3, 0, 0, 0, kFile},
        {"most negative height", BmpMaker().Size(5, INT_MIN).Pixels(std::vector<uint8_t>(100)), 3, 0, 0, 0, kFile},
        {"core width 0", BmpMaker().Header(12).Size(0, 3), 3, 0, 0, 0, kFile},
        {"core height 0", BmpMaker().Header(12).Size(5, 0), 3, 0, 0, 0, kFile},
        {"offset inside the file header", BmpMaker().Offset(10), 3, 0, 0, 0, kFile},
        {"offset at the end of the file header", BmpMaker().Offset(14), 3, 0, 0, 0, kFile},
        {"offset inside the info header", BmpMaker().Offset(30), 3, 0, 0, 0, kFile},
        {"core offset inside its header", BmpMaker().Header(12).Offset(20), 3, 0, 0, 0, kFile},
        {"offset at the end of the file", BmpMaker().Offset(1100).Length(1100), 3, 0, 0, 0, kFile},
        {"offset past the end", BmpMaker().Offset(5000).Length(1200), 3, 0, 0, 0, kFile},

        {"missing file", Plain(), 2, 0, 0, 0, kMissing},
        {"path of 260 characters", Plain(), 2, 0, 0, 0, kLongPath},
    };
    int index = 0;
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Written for the two path cases as well; their path is then replaced, so the failure
        // comes from the path alone.
        std::string path = Write("case" + std::to_string(index++) + ".bmp", c.maker);
        if (c.where == kMissing)
            path = m_folder + "nothing-here.bmp";
        if (c.where == kLongPath)
            path = m_folder + std::string(260 - m_folder.size(), 'x');
        ASSERT_TRUE(c.where != kLongPath || path.size() == 260);
        TBitmapFile bitmap;
        EXPECT_EQ(bitmap.Open(path.c_str()), c.code == 0 ? TRUE : FALSE);
        EXPECT_EQ(bitmap.GetErrorCode(), c.code);
        // The getters are compared for opened files only. The length must be the real size on
        // disk.
        if (c.code == 0) {
            EXPECT_EQ(bitmap.GetWidth(), c.width);
            EXPECT_EQ(bitmap.GetHeight(), c.height);
            EXPECT_EQ(bitmap.IsUpSideDown(), c.upsideDown);
            const std::vector<uint8_t> bytes = c.maker.Build();
            EXPECT_EQ(bitmap.GetFileLength(), static_cast<long>(bytes.size()));
        }
    }
}

// Path lengths around the 260-character name buffer, with a real file at each.
TEST_F(BitmapFileTest, PathMustFitTheNameBuffer)
{
    // Brings the folder to 201 characters with its separator, so names of 58 and 59 characters
    // give paths of 259 and 260. The buffer has room for 259 and the terminator.
    const std::string folder = m_folder + std::string(200 - m_folder.size(), 'd') + "\\";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    const std::vector<uint8_t> bytes = Plain().Build();
    const std::string fits = folder + std::string(259 - folder.size(), 'f');
    const std::string tooLong = folder + std::string(260 - folder.size(), 'f');
    ASSERT_TRUE(WriteBytes(fits, bytes));
    // Past MAX_PATH only the wide calls reach a file.
    const std::wstring wide = L"\\\\?\\" + std::wstring(tooLong.begin(), tooLong.end());
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // The long path has a complete bitmap behind it, so the refusal below must come from the
    // length and not from a missing file.
    ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(file);

    CProbeBitmap bitmap;
    EXPECT_TRUE(bitmap.Open(fits.c_str()));
    EXPECT_STREQ(bitmap.Name(), fits.c_str());
    EXPECT_FALSE(bitmap.Open(tooLong.c_str()));
    EXPECT_EQ(bitmap.GetErrorCode(), 2);
    EXPECT_STREQ(bitmap.Name(), fits.c_str()) << "a name that does not fit is not copied";
    const std::string way = std::string(1000, 'p');
    EXPECT_FALSE(bitmap.Open(way.c_str()));
    EXPECT_EQ(bitmap.GetErrorCode(), 2);
}

// A core header is turned into a 40-byte one and its 3-byte colours into 4-byte entries, so
// callers need to know a single layout.
TEST_F(BitmapFileTest, CoreHeaderBecomesAnInfoHeaderWithFourByteColours)
{
    std::vector<RGBQUAD> colors(256);
    // The three channels differ in most entries, so swapped bytes are noticed: entry 1 is blue 1,
    // green 254, red 84.
    for (int i = 0; i < 256; ++i)
        colors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i ^ 0x55), 0};
    const std::string path = Write("core8.bmp", BmpMaker().Header(12).Size(300, 2).Colors(colors));
    CProbeBitmap bitmap;
    ASSERT_TRUE(bitmap.Open(path.c_str()));
    EXPECT_EQ(bitmap.Core(), 1);
    const BITMAPINFOHEADER* info = bitmap.GetBITMAPINFOHEADER();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(static_cast<void*>(bitmap.GetBITMAPINFO()), static_cast<const void*>(info));
    EXPECT_EQ(info->biSize, 40u);
    EXPECT_EQ(info->biWidth, 300);
    EXPECT_EQ(info->biHeight, 2);
    EXPECT_EQ(info->biPlanes, 1);
    EXPECT_EQ(info->biBitCount, 8);
    EXPECT_EQ(info->biCompression, 0u);
    EXPECT_EQ(info->biClrUsed, 0u);
    EXPECT_EQ(bitmap.GetColorNum(), 256);
    const RGBQUAD* table = bitmap.GetRGBQUAD();
    // Header and colours must lie in one block without a gap, since GDI takes them together as a
    // BITMAPINFO.
    EXPECT_EQ(reinterpret_cast<const BYTE*>(table), reinterpret_cast<const BYTE*>(info) + 40);
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i].rgbBlue, i);
        EXPECT_EQ(table[i].rgbGreen, 255 - i);
        EXPECT_EQ(table[i].rgbRed, i ^ 0x55);
        EXPECT_EQ(table[i].rgbReserved, 0);
    }

    // Two colours: the rest of the table stays empty.
    const std::string mono = Write("core1.bmp", BmpMaker().Header(12).Bits(1).Colors(
        {RGBQUAD{1, 2, 3, 0}, RGBQUAD{4, 5, 6, 0}}));
    CProbeBitmap two;
    ASSERT_TRUE(two.Open(mono.c_str()));
    const BYTE* entries = reinterpret_cast<const BYTE*>(two.GetRGBQUAD());
    // The third entry must be zero, although the file's pixel bytes come right after its two
    // colours.
    const BYTE expected[12] = {1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(entries, expected, sizeof expected), 0);

    // A file with a 40-byte header keeps its colours as they are.
    CProbeBitmap plain;
    ASSERT_TRUE(plain.Open(Write("plain.bmp", Plain()).c_str()));
    EXPECT_EQ(plain.Core(), 0);
    EXPECT_EQ(plain.GetRGBQUAD()[255].rgbGreen, 255);
    EXPECT_EQ(plain.GetRGBQUAD()[1].rgbGreen, 1);
}

// The size field in the file is not believed: after Open the header in memory carries the measured
// length, here 1078 + 24 + 100 = 1202.
TEST_F(BitmapFileTest, FileHeaderHoldsTheMeasuredLength)
{
    std::vector<uint8_t> bytes = Plain().Trailing(100).Build();
    bytes[2] = 0x44;  // a size field that lies
    TBitmapFile bitmap;
    ASSERT_TRUE(bitmap.Open(Write("length.bmp", bytes).c_str()));
    EXPECT_EQ(bitmap.GetFileLength(), 1078 + 24 + 100);
    EXPECT_EQ(bitmap.GetBITMAPFILEHEADER()->bfSize, 1078u + 24 + 100);
    EXPECT_EQ(bitmap.GetBITMAPFILEHEADER()->bfOffBits, 1078u);
    // The letters BM, read as a little-endian word.
    EXPECT_EQ(bitmap.GetBITMAPFILEHEADER()->bfType, 0x4D42);
}

// The stride is the row rounded up to 4 bytes: 33 pixels of 1 bit need 5 bytes and take 8, so 3
// rows make 24.
struct PixelCase {
    const char* name;
    BmpMaker maker;
    size_t sectionBytes;  // height x stride
    size_t readBytes;     // what the file holds, in whole 4-byte words
};

// Open reads the headers, and CreateCBitmap makes a DIB section and fills it from the file. Pixel
// data that ends early is taken in whole 4-byte words, so 10 bytes give 8 and 3 bytes give none;
// the rest of the section stays zero.
TEST_F(BitmapFileTest, PixelsGoFromTheFileIntoTheSection)
{
    const PixelCase cases[] = {
        {"8 bits, bottom-up", Plain(), 24, 24},
        {"8 bits, top-down", BmpMaker().Size(5, -3), 24, 24},
        {"24 bits, top-down", BmpMaker().Bits(24).Size(3, -6), 72, 72},
        {"4 bits", BmpMaker().Bits(4).Size(9, 5), 40, 40},
        {"core, 1 bit", BmpMaker().Header(12).Bits(1).Size(33, 3), 24, 24},
        {"gap before the pixels", BmpMaker().Bits(24).Size(3, 6).Offset(1500), 72, 72},
        {"more bytes than the section", Plain().Trailing(300), 24, 24},
        {"10 of 16 bytes, read in words", BmpMaker().Bits(24).Size(2, 2).Length(54 + 10), 16, 8},
        {"3 bytes: none", BmpMaker().Bits(24).Size(2, 2).Length(54 + 3), 16, 0},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        CProbeBitmap bitmap;
        ASSERT_TRUE(bitmap.Open(Write("pixels.bmp", c.maker).c_str()));
        EXPECT_EQ(bitmap.GetBmpbit(), nullptr);
        CBitmap* made = bitmap.CreateCBitmap(nullptr, 0);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->m_hObject, bitmap.Section());
        DIBSECTION section = {};
        // GetObject fills a whole DIBSECTION only for a bitmap made as a DIB section, so the
        // returned size proves the kind of bitmap.
        ASSERT_EQ(GetObjectA(bitmap.Section(), sizeof section, &section), static_cast<int>(sizeof section));
        EXPECT_EQ(section.dsBmih.biWidth, bitmap.GetWidth());
        const BYTE* bits = static_cast<const BYTE*>(bitmap.GetBmpbit());
        ASSERT_NE(bits, nullptr);
        EXPECT_EQ(bits, section.dsBm.bmBits);
        for (size_t i = 0; i < c.sectionBytes; ++i) {
            const BYTE expected = i < c.readBytes ? BmpMaker::PatternByte(i) : 0;
            // Stops at the first wrong byte instead of reporting the whole section.
            ASSERT_EQ(bits[i], expected) << "byte " << i;
        }
    }
}

// After a failed Open there is no bitmap, palette or pixel pointer. On an open image CreateCBitmap
// may be called again; it deletes the earlier section, so handles and pointers taken from that one
// are no longer valid.
TEST_F(BitmapFileTest, BitmapOnlyForAnOpenImageAndRemadeOnRequest)
{
    CProbeBitmap failed;
    EXPECT_EQ(failed.CreateCBitmap(nullptr, 0), nullptr);
    EXPECT_FALSE(failed.Open(Write("rle.bmp", BmpMaker().Compression(BI_RLE8)).c_str()));
    EXPECT_EQ(failed.CreateCBitmap(nullptr, 0), nullptr);
    EXPECT_EQ(failed.CreateLogPalette(), nullptr);
    EXPECT_EQ(failed.GetBmpbit(), nullptr);

    CProbeBitmap bitmap;
    const std::string path = Write("again.bmp", Plain());
    ASSERT_TRUE(bitmap.Open(path.c_str()));
    ASSERT_NE(bitmap.CreateCBitmap(nullptr, 0), nullptr);
    // Kept so that the old handle can be tested after the second call; GetObjectType answers 0 for
    // a handle that no longer exists.
    const HBITMAP first = bitmap.Section();
    ASSERT_NE(bitmap.CreateCBitmap(nullptr, 0), nullptr);
    EXPECT_EQ(GetObjectType(first), 0u) << "the earlier section is deleted";
    EXPECT_EQ(static_cast<const BYTE*>(bitmap.GetBmpbit())[1], BmpMaker::PatternByte(1));

    // A file gone since the open leaves the section unfilled.
    ASSERT_TRUE(DeleteFileA(path.c_str()));
    ASSERT_NE(bitmap.CreateCBitmap(nullptr, 0), nullptr);
    const BYTE* bits = static_cast<const BYTE*>(bitmap.GetBmpbit());
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(bits[i], 0) << i;
}

TEST_F(BitmapFileTest, ResolutionIsDotsPerInchTruncated)
{
    // pixels per metre x 0.0254, toward zero
    const struct { int32_t xPerMetre; short xDpi; int32_t yPerMetre; short yDpi; } cases[] = {
        {11811, 299, 11812, 300}, {3937, 99, 3938, 100}, {2835, 72, 5670, 144}, {23622, 599, 23624, 600},
        {0, 0, 47244, 1199}, {-3938, -100, 7874, 199},
    };
    // 11811 x 0.0254 = 299.9994 gives 299, and 11812 gives 300.02 and so 300. Truncation is toward
    // zero, so -3938 becomes -100 and not -101.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xPerMetre);
        TBitmapFile bitmap;
        ASSERT_TRUE(bitmap.Open(Write("dpi.bmp", BmpMaker().Resolution(c.xPerMetre, c.yPerMetre)).c_str()));
        EXPECT_EQ(bitmap.GetXrel(), c.xDpi);
        EXPECT_EQ(bitmap.GetYrel(), c.yDpi);
    }
    TBitmapFile failed;
    EXPECT_FALSE(failed.Open(Write("dpi16.bmp", BmpMaker().Bits(16).Resolution(11812, 11812)).c_str()));
    EXPECT_EQ(failed.GetXrel(), 0);
    EXPECT_EQ(failed.GetYrel(), 0);
}

// RGBQUAD stores blue first and PALETTEENTRY red first, so the entries cannot be copied as blocks.
// The reserved byte is carried over into peFlags.
TEST_F(BitmapFileTest, PaletteCopiesTheColourTable)
{
    std::vector<RGBQUAD> colors(256);
    for (int i = 0; i < 256; ++i)
        colors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i / 2), static_cast<BYTE>(255 - i), static_cast<BYTE>(i & 7)};
    TBitmapFile bitmap;
    ASSERT_TRUE(bitmap.Open(Write("pal8.bmp", BmpMaker().Colors(colors)).c_str()));
    const LOGPALETTE* palette = bitmap.CreateLogPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->palVersion, 0x300);
    ASSERT_EQ(palette->palNumEntries, 256);
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(palette->palPalEntry[i].peRed, 255 - i);
        EXPECT_EQ(palette->palPalEntry[i].peGreen, i / 2);
        EXPECT_EQ(palette->palPalEntry[i].peBlue, i);
        EXPECT_EQ(palette->palPalEntry[i].peFlags, i & 7);
    }

    // A 24-bit image has no colour table but still gets a palette, with 0 entries and not a null
    // pointer.
    const struct { const char* name; BmpMaker maker; int entries; } counts[] = {
        {"1 bit", BmpMaker().Bits(1), 2},
        {"4 bits", BmpMaker().Bits(4), 16},
        {"24 bits", BmpMaker().Bits(24), 0},
    };
    for (const auto& c : counts) {
        SCOPED_TRACE(c.name);
        TBitmapFile other;
        ASSERT_TRUE(other.Open(Write("count.bmp", c.maker).c_str()));
        const LOGPALETTE* made = other.CreateLogPalette();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->palVersion, 0x300);
        EXPECT_EQ(made->palNumEntries, c.entries);
    }
}

// Grey means that the image has 256 colours and red, green and blue are equal in each of them. A
// single deviating entry is enough for FALSE, and so is a smaller table of greys.
TEST_F(BitmapFileTest, GreyScaleMeans256GreyColours)
{
    std::vector<RGBQUAD> grey(256);
    for (int i = 0; i < 256; ++i)
        grey[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    std::vector<RGBQUAD> oneOff = grey;
    oneOff[200].rgbRed = 201;
    std::vector<RGBQUAD> blueOff = grey;
    blueOff[0].rgbBlue = 1;
    const struct { const char* name; BmpMaker maker; int grey; } cases[] = {
        {"256 greys", BmpMaker().Colors(grey), TRUE},
        {"16 of 256 greys used", BmpMaker().ColorsUsed(16), TRUE},
        {"red differs from green", BmpMaker().Colors(oneOff), FALSE},
        {"blue differs", BmpMaker().Colors(blueOff), FALSE},
        {"16 greys", BmpMaker().Bits(4), FALSE},
        {"2 greys", BmpMaker().Bits(1), FALSE},
        {"24 bits", BmpMaker().Bits(24), FALSE},
        {"not opened (RLE)", BmpMaker().Colors(grey).Compression(BI_RLE8), FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmapFile bitmap;
        // The result is not checked, because the last case is meant to fail to open.
        bitmap.Open(Write("grey.bmp", c.maker).c_str());
        EXPECT_EQ(bitmap.IsGrayScale(), c.grey);
    }
}

// An object that has not opened a file reports code 2 and hands out null pointers and zero sizes.
// Copies are shallow: they point to the same header, pixels and section as the original, which
// therefore must be destroyed just once.
TEST_F(BitmapFileTest, NewObjectCopiesAndHeapInstances)
{
    CProbeBitmap fresh;
    EXPECT_EQ(fresh.GetErrorCode(), 2);
    EXPECT_EQ(fresh.GetBITMAPINFO(), nullptr);
    EXPECT_EQ(fresh.GetBITMAPINFOHEADER(), nullptr);
    EXPECT_EQ(fresh.GetRGBQUAD(), nullptr);
    EXPECT_EQ(fresh.GetBmpbit(), nullptr);
    EXPECT_EQ(fresh.GetWidth(), 0);
    EXPECT_EQ(fresh.GetColorNum(), 0);
    EXPECT_STREQ(fresh.Name(), "");
    EXPECT_EQ(fresh.CreateLogPalette(), nullptr);

    CProbeBitmap* original = new CProbeBitmap;
    ASSERT_NE(original, nullptr);
    // The class has its own operator new on global memory; GlobalHandle finds a handle for the
    // address only if the object really lies there.
    EXPECT_NE(GlobalHandle(original), nullptr) << "heap instances live in global memory";
    EXPECT_GE(GlobalSize(GlobalHandle(original)), sizeof(CProbeBitmap));
    const std::string path = Write("copy.bmp", Plain());
    ASSERT_TRUE(original->Open(path.c_str()));
    ASSERT_NE(original->CreateCBitmap(nullptr, 0), nullptr);

    // Copies share every block; only the original is destroyed.
    CProbeBitmap* copy = new CProbeBitmap(*original);
    CProbeBitmap* assigned = new CProbeBitmap;
    *assigned = *original;
    for (CProbeBitmap* other : {copy, assigned}) {
        EXPECT_EQ(other->GetBITMAPINFO(), original->GetBITMAPINFO());
        EXPECT_EQ(other->GetRGBQUAD(), original->GetRGBQUAD());
        EXPECT_EQ(other->GetBmpbit(), original->GetBmpbit());
        EXPECT_EQ(other->Section(), original->Section());
        EXPECT_EQ(other->GetErrorCode(), 0);
        EXPECT_EQ(other->GetWidth(), 5);
        EXPECT_STREQ(other->Name(), path.c_str());
    }
    // Fetched before the delete, as the object can no longer be asked afterwards.
    const HBITMAP section = original->Section();
    delete original;
    EXPECT_EQ(GetObjectType(section), 0u) << "the section goes with the object";
    // Frees the memory of the copies without running their destructors, which would release the
    // shared blocks and the section a second time.
    CProbeBitmap::operator delete(copy);
    CProbeBitmap::operator delete(assigned);
}

// A second Open drops what the first one read, even when it fails: the missing file leaves no
// header and a width of 0, not the values of the image before.
TEST_F(BitmapFileTest, LaterOpenReplacesTheHeaders)
{
    TBitmapFile bitmap;
    ASSERT_TRUE(bitmap.Open(Write("first.bmp", Plain()).c_str()));
    ASSERT_TRUE(bitmap.Open(Write("second.bmp", BmpMaker().Bits(24).Size(7, -9)).c_str()));
    EXPECT_EQ(bitmap.GetWidth(), 7);
    EXPECT_EQ(bitmap.GetHeight(), 9);
    EXPECT_EQ(bitmap.GetColorNum(), 1 << 24);
    EXPECT_FALSE(bitmap.Open((m_folder + "absent.bmp").c_str()));
    EXPECT_EQ(bitmap.GetErrorCode(), 2);
    EXPECT_EQ(bitmap.GetBITMAPINFO(), nullptr);
    EXPECT_EQ(bitmap.GetWidth(), 0);
    EXPECT_EQ(bitmap.IsUpSideDown(), FALSE);
}

// 24-bit pixels of stored row r, column c.
std::vector<uint8_t> TrueColorPixels(int width, int height, RGBTRIPLE (*pixel)(int c, int r))
{
    // Rounded up to 4 bytes: a width of 3 gives 9 and so 12. The padding bytes stay zero.
    const size_t stride = (3 * width + 3) / 4 * 4;
    std::vector<uint8_t> bytes(stride * height, 0);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const RGBTRIPLE p = pixel(c, r);
            bytes[r * stride + 3 * c] = p.rgbtBlue;
            bytes[r * stride + 3 * c + 1] = p.rgbtGreen;
            bytes[r * stride + 3 * c + 2] = p.rgbtRed;
        }
    return bytes;
}

// Makes the section first, because the down-scalers work on its pixels. The field starts out with
// the colour 1, 2, 3, so a pixel that was not painted differs from the white background.
std::vector<RGBTRIPLE> Thumbnail(CProbeBitmap& bitmap, long* size)
{
    CScreenDC screen;
    std::vector<RGBTRIPLE> thumb(100 * 100, RGBTRIPLE{1, 2, 3});
    EXPECT_NE(bitmap.CreateCBitmap(&screen, 0), nullptr);
    *size = bitmap.CreateThumbNail(&screen, thumb.data());
    return thumb;
}

// The longer side is brought down to 88 and smaller images keep their size; the other side is
// truncated, so 89 x 10 gives 10 x 88 / 89 = 9. The image starts at column (100 - w) / 2 - 1: a
// width of 80 gives 9, a width of 44 gives 27.
TEST_F(BitmapFileTest, ThumbnailSizeAndPlace)
{
    const struct { long width, height, w, h; int x; } cases[] = {
        {200, 100, 88, 44, 5}, {80, 60, 80, 60, 9}, {100, 200, 44, 88, 27}, {88, 88, 88, 88, 5},
        {89, 10, 88, 9, 5}, {10, 300, 2, 88, 48}, {1, 1, 1, 1, 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        CProbeBitmap bitmap;
        ASSERT_TRUE(bitmap.Open(Write("size.bmp", BmpMaker().Bits(24).Size(c.width, c.height).Pixels(
            std::vector<uint8_t>((3 * c.width + 3) / 4 * 4 * c.height, 0))).c_str()));
        long size = 0;
        const std::vector<RGBTRIPLE> thumb = Thumbnail(bitmap, &size);
        // Height in the upper 16 bits, width in the lower.
        EXPECT_EQ(size, c.h << 16 | c.w);
        // The frame's corners, the shadow's ends, a black image inside.
        EXPECT_EQ(At(thumb, c.x - 5, 0), 0xC4C4C4u);
        EXPECT_EQ(At(thumb, c.x + c.w + 4, c.h + 9), 0xC4C4C4u);
        EXPECT_EQ(At(thumb, c.x - 5, c.h + 9), 0xC4C4C4u);
        EXPECT_EQ(At(thumb, c.x + c.w + 4, 0), 0xC4C4C4u);
        EXPECT_EQ(At(thumb, c.x - 4, c.h + 10), 0x7F7F7Fu);
        // The shadow's second line begins at row 2, so row 1 is still white here. For a width of
        // 88 this is column 5 + 88 + 6 = 99, the last of the field.
        EXPECT_EQ(At(thumb, c.x + c.w + 6, 1), 0xFFFFFFu);
        EXPECT_EQ(At(thumb, c.x + c.w + 6, 2), 0x7F7F7Fu);
        EXPECT_EQ(At(thumb, c.x, 6), 0u);
        EXPECT_EQ(At(thumb, c.x + c.w - 1, 5 + c.h), 0u);
        EXPECT_EQ(At(thumb, c.x, 5), 0xFFFFFFu);
        EXPECT_EQ(At(thumb, c.x - 1, 6), 0xFFFFFFu);
        EXPECT_EQ(At(thumb, c.x + c.w, 6), 0xFFFFFFu);
    }
}

// Compares all 10000 pixels with a drawing worked out here, so stray painting outside frame,
// shadow and image is found too.
TEST_F(BitmapFileTest, ThumbnailFrameOfAnUnscaledImage)
{
    // 80 x 60: x = 9, the frame spans 4 to 93 and rows 0 to 69.
    CProbeBitmap bitmap;
    ASSERT_TRUE(bitmap.Open(Write("frame.bmp", BmpMaker().Bits(24).Size(80, 60).Pixels(TrueColorPixels(
        80, 60, [](int c, int r) { return RGBTRIPLE{static_cast<BYTE>(c), static_cast<BYTE>(r), 7}; }))).c_str()));
    long size = 0;
    const std::vector<RGBTRIPLE> thumb = Thumbnail(bitmap, &size);
    ASSERT_EQ(size, 60 << 16 | 80);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            COLORREF expected = 0xFFFFFF;
            const bool frame = ((y == 0 || y == 69) && x >= 4 && x <= 93) || ((x == 4 || x == 93) && y <= 69);
            // Two lines along the bottom and the right side, each moved one pixel further right
            // and down than the line before.
            const bool shadow = (y == 70 && x >= 5 && x <= 94) || (x == 94 && y >= 1 && y <= 70) ||
                                (y == 71 && x >= 6 && x <= 95) || (x == 95 && y >= 2 && y <= 71);
            // Blue carries the column and green the stored row, so y = 65 shows row 0 and y = 6
            // row 59. The scaler must turn the bottom-up rows over.
            if (x >= 9 && x < 89 && y >= 6 && y <= 65)
                expected = RGB(7, 65 - y, x - 9);  // stored row 0 at the bottom
            else if (frame)
                expected = 0xC4C4C4;
            else if (shadow)
                expected = 0x7F7F7F;
            ASSERT_EQ(At(thumb, x, y), expected) << "at " << x << ", " << y;
        }
    }
}

// A target pixel averages the source pixels between two truncated multiples of 200 / 88. Column 40
// starts at 90.9 and column 41 at 93.2, so it averages 90 to 92 and gives 91.
TEST_F(BitmapFileTest, BoxesAverageUnevenShares)
{
    // 200 x 100 to 88 x 44: boxes of 2 or 3 rows and columns; blue is the
    // stored row, green the column.
    CProbeBitmap bitmap;
    ASSERT_TRUE(bitmap.Open(Write("boxes.bmp", BmpMaker().Bits(24).Size(200, 100).Pixels(TrueColorPixels(
        200, 100, [](int c, int r) { return RGBTRIPLE{static_cast<BYTE>(r), static_cast<BYTE>(c), 50}; }))).c_str()));
    long size = 0;
    const std::vector<RGBTRIPLE> thumb = Thumbnail(bitmap, &size);
    ASSERT_EQ(size, 44 << 16 | 88);
    // Averages are truncated: rows 45 and 46 make 45.5 and give 45. The drawn column is x - 5 and
    // the drawn row 49 - y, counted from the bottom.
    const struct { int x, y; BYTE blue, green; } boxes[] = {
        {5, 49, 0, 0},       // rows 0-1, columns 0-1
        {8, 46, 7, 7},       // rows 6-8, columns 6-8
        {45, 29, 45, 91},    // rows 45-46, columns 90-92
        {92, 6, 97, 197},    // rows 97-98, columns 197-198
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(std::to_string(b.x) + ", " + std::to_string(b.y));
        EXPECT_EQ(thumb[b.y * 100 + b.x].rgbtBlue, b.blue);
        EXPECT_EQ(thumb[b.y * 100 + b.x].rgbtGreen, b.green);
        EXPECT_EQ(thumb[b.y * 100 + b.x].rgbtRed, 50);
    }
}

// The same picture size in each depth, drawn without scaling, so that a wrong colour comes from
// the reading of the pixels and not from averaging.
TEST_F(BitmapFileTest, EachDepthHasItsDownScaler)
{
    // 80 x 60 images (drawn 1:1 at x = 9, rows 65 up to 6); the left half of
    // each differs from the right half.
    std::vector<RGBQUAD> colors(256, RGBQUAD{0, 0, 0, 0});
    colors[1] = RGBQUAD{10, 20, 30, 0};
    colors[2] = RGBQUAD{200, 100, 50, 0};
    // The rows of 80 pixels take 10 bytes at 1 bit, padded to 12, then 40 bytes at 4 bits and 80
    // at 8 bits.
    std::vector<uint8_t> bw(12 * 60), nibbles(40 * 60), indexes(80 * 60), greys(80 * 60);
    for (int r = 0; r < 60; ++r) {
        for (int i = 0; i < 5; ++i)
            bw[r * 12 + i] = 0xFF;  // 40 pixels of 1 bits in rows of 12 bytes
        // The left bytes hold colour 1 in the high and colour 2 in the low nibble, so the first
        // two drawn pixels differ and show which nibble is read first.
        for (int i = 0; i < 40; ++i)
            nibbles[r * 40 + i] = i < 20 ? 0x12 : 0x22;
        for (int c = 0; c < 80; ++c) {
            indexes[r * 80 + c] = c < 40 ? 1 : 2;
            greys[r * 80 + c] = c < 40 ? 100 : 255;
        }
    }
    std::vector<RGBQUAD> grey(256);
    for (int i = 0; i < 256; ++i)
        grey[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    // The grey levels are 3 plus a multiple of 7: 100 becomes 3 + 14 x 7 = 101, and 255 is 3 + 36
    // x 7.
    const struct { const char* name; BmpMaker maker; COLORREF left, nextToLeft, right; } cases[] = {
        {"1 bit: ones 255, zeros 3", BmpMaker().Bits(1).Size(80, 60).Pixels(bw), 0xFFFFFF, 0xFFFFFF, 0x030303},
        {"4 bits, high nibble first", BmpMaker().Bits(4).Size(80, 60).Colors(
             std::vector<RGBQUAD>(colors.begin(), colors.begin() + 16)).Pixels(nibbles), RGB(30, 20, 10),
         RGB(50, 100, 200), RGB(50, 100, 200)},
        {"8 bits, colours", BmpMaker().Size(80, 60).Colors(colors).Pixels(indexes), RGB(30, 20, 10), RGB(30, 20, 10),
         RGB(50, 100, 200)},
        {"8 bits, greys in steps of 7", BmpMaker().Size(80, 60).Colors(grey).Pixels(greys), RGB(101, 101, 101),
         RGB(101, 101, 101), RGB(255, 255, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CProbeBitmap bitmap;
        ASSERT_TRUE(bitmap.Open(Write("depth.bmp", c.maker).c_str()));
        long size = 0;
        const std::vector<RGBTRIPLE> thumb = Thumbnail(bitmap, &size);
        ASSERT_EQ(size, 60 << 16 | 80);
        // A step of 59 visits just the first and the last row of the image.
        for (int y = 6; y <= 65; y += 59) {
            EXPECT_EQ(At(thumb, 9, y), c.left);
            EXPECT_EQ(At(thumb, 10, y), c.nextToLeft);
            EXPECT_EQ(At(thumb, 88, y), c.right);
        }
    }
}

// The arguments are width, height, x and y of the target. If the width or height is 0 the scaler
// must return before it divides by it, and leave the field untouched.
TEST_F(BitmapFileTest, DownScalersDrawNothingForAnEmptyTarget)
{
    CProbeBitmap bitmap;
    ASSERT_TRUE(bitmap.Open(Write("empty.bmp", BmpMaker().Bits(24).Size(20, 20)).c_str()));
    ASSERT_NE(bitmap.CreateCBitmap(nullptr, 0), nullptr);
    std::vector<RGBTRIPLE> thumb(100 * 100, RGBTRIPLE{1, 2, 3});
    const std::vector<RGBTRIPLE> before = thumb;
    bitmap.ShrinkTrueColor(0, 10, 5, 5, thumb.data());
    bitmap.ShrinkTrueColor(10, 0, 5, 5, thumb.data());
    bitmap.ShrinkBW(0, 0, 5, 5, thumb.data());
    EXPECT_EQ(memcmp(thumb.data(), before.data(), thumb.size() * sizeof(RGBTRIPLE)), 0);
    // 2 x 2 boxes of the pattern: the box of stored rows 0-1, columns 0-1.
    bitmap.ShrinkTrueColor(10, 10, 0, 0, thumb.data());
    const size_t stride = 60;
    // Blue is the first byte of a pixel, so the box of 2 x 2 takes bytes 0 and 3 of row 0 and the
    // same two of row 1, which starts 60 bytes later.
    const int blue = (BmpMaker::PatternByte(0) + BmpMaker::PatternByte(3) + BmpMaker::PatternByte(stride) +
                      BmpMaker::PatternByte(stride + 3)) / 4;
    EXPECT_EQ(thumb[10 * 100].rgbtBlue, blue);
    // With y = 0 and height 10 the drawn rows run from 10 down to 1, so row 0 keeps its filler.
    EXPECT_EQ(thumb[0].rgbtBlue, 1) << "row y + height - r for r = 0 is the lowest one drawn";
}

}  // namespace
