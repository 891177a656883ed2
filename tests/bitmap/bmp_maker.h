// BMP files made byte by byte, independently of the class that reads them:
// a description with chained setters, laid out as the format defines it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

// Setters only record fields and return the same object, so they chain in whatever order, and
// Build reads those fields to assemble a new byte vector without changing them. Colour count and
// header size decide where the pixels start, and width, depth and height decide how many bytes
// follow. Values aren't checked, so inconsistent or broken files can be described too. WriteBytes
// and ScratchFolder then put such bytes on disk for a reader to open.
class BmpMaker {
public:
    BmpMaker& Header(uint32_t size) { m_header = size; return *this; }
    BmpMaker& Bits(uint16_t bits) { m_bits = bits; return *this; }
    BmpMaker& Size(int32_t width, int32_t height) { m_width = width; m_height = height; return *this; }
    BmpMaker& Compression(uint32_t compression) { m_compression = compression; return *this; }
    BmpMaker& ColorsUsed(uint32_t count) { m_colorsUsed = count; return *this; }
    BmpMaker& Resolution(int32_t x, int32_t y) { m_xPels = x; m_yPels = y; return *this; }
    BmpMaker& Signature(const char* two) { m_signature = two; return *this; }
    // Pixels from this offset on; the gap after the colours is zeros.
    BmpMaker& Offset(uint32_t offset) { m_offset = offset; return *this; }
    // The file cut to this many bytes.
    BmpMaker& Length(size_t length) { m_length = length; return *this; }
    BmpMaker& Trailing(size_t bytes) { m_trailing = bytes; return *this; }
    BmpMaker& Colors(std::vector<RGBQUAD> colors) { m_colors = colors; m_ownColors = true; return *this; }
    // Stored row by stored row (the first row of the pixel area first).
    BmpMaker& Pixels(std::vector<uint8_t> pixels) { m_pixels = pixels; m_ownPixels = true; return *this; }

    // An explicit table wins over ColorsUsed, which wins over the full palette of the bit depth: 4
    // bits give 16 entries, or 9 after ColorsUsed(9). Colors doesn't touch m_colorsUsed, so the
    // header's count field must be set separately.
    uint32_t ColorCount() const
    {
        if (m_ownColors)
            return static_cast<uint32_t>(m_colors.size());
        if (m_colorsUsed)
            return m_colorsUsed;
        return m_bits <= 8 ? 1u << m_bits : 0;
    }
    uint32_t EntryBytes() const { return m_header == 12 ? 3 : 4; }
    // Eight bits with a 40-byte header give 14 + 40 + 256 * 4 = 1078; one bit with a 12-byte
    // header gives 14 + 12 + 2 * 3 = 32.
    uint32_t NaturalOffset() const { return 14 + m_header + ColorCount() * EntryBytes(); }
    uint32_t PixelOffset() const { return m_offset ? m_offset : NaturalOffset(); }
    // Rows are padded to whole 32-bit units: 13 pixels of 8 bits are 104 bits, rounded up to 4
    // units or 16 bytes. A width of zero or less yields no pixel bytes.
    size_t Stride() const { return m_width <= 0 ? 0 : (static_cast<size_t>(m_width) * m_bits + 31) / 32 * 4; }
    size_t PixelBytes() const
    {
        // Widened before negating, because the lowest int32_t has no positive counterpart in 32
        // bits.
        const int64_t rows = m_height < 0 ? -static_cast<int64_t>(m_height) : m_height;
        return Stride() * static_cast<size_t>(rows);
    }
    // Byte i of the pixel area unless pixels were given.
    static uint8_t PatternByte(size_t i) { return static_cast<uint8_t>(i * 7 + 3); }
    // Colour i of the default table: a grey ramp.
    static RGBQUAD DefaultColor(uint32_t i, uint32_t count)
    {
        // The last entry reaches 255, and a single-entry table avoids dividing by zero. With 9
        // colours, entry 4 is 4 * 255 / 8 = 127.
        BYTE v = static_cast<BYTE>(count > 1 ? i * 255 / (count - 1) : 0);
        return RGBQUAD{v, v, v, 0};
    }

    std::vector<uint8_t> Build() const
    {
        std::vector<uint8_t> file;
        Put16(file, static_cast<uint16_t>(m_signature[0] | m_signature[1] << 8));
        Put32(file, 0);  // size: the reader measures the file
        Put32(file, 0);
        Put32(file, PixelOffset());
        if (m_header == 12) {
            Put32(file, 12);
            // Only the low 16 bits of each dimension fit here, while PixelBytes still works from
            // the full signed values.
            Put16(file, static_cast<uint16_t>(m_width));
            Put16(file, static_cast<uint16_t>(m_height));
            Put16(file, 1);
            Put16(file, m_bits);
        } else {
            Put32(file, m_header);
            Put32(file, static_cast<uint32_t>(m_width));
            Put32(file, static_cast<uint32_t>(m_height));
            Put16(file, 1);
            Put16(file, m_bits);
            Put32(file, m_compression);
            Put32(file, 0);
            Put32(file, static_cast<uint32_t>(m_xPels));
            Put32(file, static_cast<uint32_t>(m_yPels));
            Put32(file, m_colorsUsed);
            Put32(file, 0);
            // Sizes above 40 are filled with zeros; smaller ones cut off the last fields, so the
            // colour table starts right after the declared header.
            file.resize(14 + m_header, 0);
        }
        const uint32_t count = ColorCount();
        for (uint32_t i = 0; i < count; ++i) {
            RGBQUAD c = m_ownColors ? m_colors[i] : DefaultColor(i, count);
            file.push_back(c.rgbBlue);
            file.push_back(c.rgbGreen);
            file.push_back(c.rgbRed);
            if (EntryBytes() == 4)
                file.push_back(c.rgbReserved);
        }
        // An offset beyond the table leaves a gap, and one inside it drops the entries past that
        // point.
        file.resize(PixelOffset(), 0);
        if (m_ownPixels) {
            file.insert(file.end(), m_pixels.begin(), m_pixels.end());
        } else {
            for (size_t i = 0; i < PixelBytes(); ++i)
                file.push_back(PatternByte(i));
        }
        file.resize(file.size() + m_trailing, 0xEE);
        // Applied last, so the cut counts trailing bytes too; a length beyond the end extends the
        // file with zeros.
        if (m_length != SIZE_MAX)
            file.resize(m_length);
        return file;
    }

private:
    static void Put16(std::vector<uint8_t>& f, uint16_t v)
    {
        f.push_back(static_cast<uint8_t>(v));
        f.push_back(static_cast<uint8_t>(v >> 8));
    }
    // Low half first keeps the file little-endian: 1078 is stored as 36 04 00 00 in hex.
    static void Put32(std::vector<uint8_t>& f, uint32_t v)
    {
        Put16(f, static_cast<uint16_t>(v));
        Put16(f, static_cast<uint16_t>(v >> 16));
    }

    uint32_t m_header = 40;
    uint16_t m_bits = 8;
    int32_t m_width = 5;
    int32_t m_height = 3;
    uint32_t m_compression = 0;
    uint32_t m_colorsUsed = 0;
    int32_t m_xPels = 0;
    int32_t m_yPels = 0;
    std::string m_signature = "BM";
    uint32_t m_offset = 0;
    size_t m_length = SIZE_MAX;
    size_t m_trailing = 0;
    std::vector<RGBQUAD> m_colors;
    bool m_ownColors = false;
    std::vector<uint8_t> m_pixels;
    bool m_ownPixels = false;
};

// Writes bytes to a file; false when it cannot be written whole.
inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // CREATE_ALWAYS has already emptied the file, so no bytes to write counts as success.
    const bool ok = bytes.empty() ||
        (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size());
    CloseHandle(file);
    return ok;
}

// A folder of this process's own under the temporary folder.
inline std::string ScratchFolder(const char* prefix)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + prefix + std::to_string(GetCurrentProcessId()) + "\\";
    // The result is ignored because a repeated call with the same prefix finds the folder already
    // there.
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}
