// The command-driven scanner's sample formats, written from the device's
// side: the differential line code and packed samples.
#include <cstring>
#include <vector>

#include "scansim_cmd.h"

namespace {

// Bits into bytes from each byte's least significant end.
class CBitWriter {
public:
    void Put(int bit)
    {
        // A zero byte is added whenever the position reaches a multiple of 8, so back() is valid
        // and clear bits need no write. Putting 1, 0, 1 gives 0x05.
        if (m_Pos % 8 == 0)
            m_Bytes.push_back(0);
        if (bit)
            m_Bytes.back() |= static_cast<unsigned char>(1 << (m_Pos % 8));
        ++m_Pos;
    }
    void PutByte(unsigned char value)
    {
        for (int i = 0; i < 8; ++i)
            Put(value >> i & 1);
    }
    void PadTo16()
    {
        while (m_Pos % 16)
            Put(0);
    }
    const std::vector<unsigned char>& Bytes() const { return m_Bytes; }

private:
    std::vector<unsigned char> m_Bytes;
    unsigned long m_Pos = 0;
};

int CopyOut(const std::vector<unsigned char>& bytes, unsigned char* out, int size)
{
    // Checked before the copy, so a buffer that is too small is left untouched and the caller gets
    // -1 instead of a byte count.
    if (static_cast<int>(bytes.size()) > size)
        return -1;
    std::memcpy(out, bytes.data(), bytes.size());
    return static_cast<int>(bytes.size());
}

}  // namespace

extern "C" {

int SimEncodeDpcm(const unsigned char* samples, int pixels, int lines, int depth, unsigned char* out, int size)
{
    if (!samples || !out || pixels <= 0 || lines < 0 || (depth != 6 && depth != 7))
        return -1;
    const int mask = (1 << depth) - 1;
    CBitWriter writer;
    for (int line = 0; line < lines; ++line) {
        const unsigned char* s = samples + line * pixels;
        // The first sample goes out whole, in 8 bits, so a line decodes without the one before it.
        writer.PutByte(static_cast<unsigned char>(s[0] & mask));
        for (int i = 1; i < pixels; ++i) {
            const int delta = (s[i] & mask) - (s[i - 1] & mask);
            const int magnitude = delta < 0 ? -delta : delta;
            int k = 0;
            // Finds the bit length of the difference: 0 for no change, 2 for 2 or 3, at most 7 for
            // 7-bit samples. It is sent as that many ones and a closing zero.
            while ((1 << k) - 1 < magnitude)
                ++k;
            for (int b = 0; b < k; ++b)
                writer.Put(1);
            writer.Put(0);
            // The top bit of v carries the sign. With k = 2, +3 is sent as 3 and +2 as 2, while -2
            // becomes 1 and -3 becomes 0.
            const int v = delta > 0 ? delta : delta + (1 << k) - 1;
            for (int b = 0; b < k; ++b)
                writer.Put(v >> b & 1);
        }
        writer.PadTo16();
    }
    return CopyOut(writer.Bytes(), out, size);
}

int SimEncodePacked(const unsigned short* samples, int pixels, int lines, int bits, unsigned char* out, int size)
{
    if (!samples || !out || pixels <= 0 || lines < 0 || bits < 1 || bits > 16)
        return -1;
    const int stored = (bits + 7) / 8;
    const int lineBits = pixels * bits;
    // Rounds the line up to whole storage units of one or two bytes. Three 12-bit pixels are 36
    // bits, which take three 2-byte units, so 6 bytes with 12 zero bits at the end.
    const int lineBytes = (lineBits + 8 * stored - 1) / (8 * stored) * stored;
    CBitWriter writer;
    for (int line = 0; line < lines; ++line) {
        for (int i = 0; i < pixels; ++i)
            for (int b = 0; b < bits; ++b)
                writer.Put(samples[line * pixels + i] >> b & 1);
        for (int b = lineBits; b < lineBytes * 8; ++b)
            writer.Put(0);
    }
    return CopyOut(writer.Bytes(), out, size);
}

int SimCmdDefaultFirmware(unsigned char* image, int length)
{
    if (!image || length < 0)
        return 0;
    // The i >> 8 term keeps neighbouring 256-byte blocks apart, since i * 7 alone repeats in a
    // byte: image[0] is 0x3C and image[256] is 0x3D.
    for (int i = 0; i < length; ++i)
        image[i] = static_cast<unsigned char>(i * 7 + 0x3C + (i >> 8));
    return length;
}

}  // extern "C"
