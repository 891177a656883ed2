#include "cmdlib_scan_data.h"

#include <cstring>

#include "cmdlib_device.h"

unsigned char g_Staging[kStagingSize];
unsigned g_StagingHeld = 0;

namespace {

const unsigned kPacket = 64;
const int kMaxDeltaBits = 7;

// Bits from the least significant end of each byte, never past the end.
class CBitReader {
public:
    CBitReader(const unsigned char* data, unsigned long available) : m_Data(data), m_Bits(available * 8), m_Pos(0) {}
    // -1 past the available bytes.
    int Bit()
    {
        if (m_Pos >= m_Bits)
            return -1;
        int bit = m_Data[m_Pos / 8] >> (m_Pos % 8) & 1;
        ++m_Pos;
        return bit;
    }
    bool Skip(unsigned long bits)
    {
        if (m_Pos + bits > m_Bits)
            return false;
        m_Pos += bits;
        return true;
    }
    void AlignTo16() { m_Pos = (m_Pos + 15) / 16 * 16; }
    unsigned long Bytes() const { return (m_Pos < m_Bits ? m_Pos : m_Bits) / 8; }
    unsigned long Position() const { return m_Pos; }
    const unsigned char* Data() const { return m_Data; }

private:
    const unsigned char* m_Data;
    unsigned long m_Bits;
    unsigned long m_Pos;
};

// The next delta, or false for a code past the data or longer than valid data use.
bool DecodeDpcmDelta(CBitReader& reader, int* delta)
{
    int k = 0;
    for (;;) {
        int bit = reader.Bit();
        if (bit < 0)
            return false;
        if (bit == 0)
            break;
        if (++k > kMaxDeltaBits)
            return false;
    }
    if (k == 0) {
        *delta = 0;
        return true;
    }
    int v = 0, top = 0;
    for (int i = 0; i < k; ++i) {
        top = reader.Bit();
        if (top < 0)
            return false;
        v |= top << i;
    }
    *delta = top ? v : v - ((1 << k) - 1);
    return true;
}

void DecodeDpcmLine(unsigned char* out, CBitReader& reader, unsigned short pixels, int depth)
{
    // A line starts on a 16-bit boundary, so its first byte is whole.
    const unsigned long byte = reader.Position() / 8;
    std::memset(out, 0, pixels);
    if (!reader.Skip(8))
        return;
    int sample = reader.Data()[byte] & ((1 << depth) - 1);
    out[0] = static_cast<unsigned char>(sample << (8 - depth));
    for (unsigned short i = 1; i < pixels; ++i) {
        int delta = 0;
        if (!DecodeDpcmDelta(reader, &delta)) {
            std::memset(out + i, 0, pixels - i);
            break;
        }
        sample = (sample + delta) & 0xFF;
        out[i] = static_cast<unsigned char>(sample << (8 - depth));
    }
    reader.AlignTo16();
}

int ReadInto(int handle, int type, unsigned short lineLength, unsigned long request, unsigned long* got)
{
    *got = 0;
    if (request == 0)
        return 1;
    return ReadDevice(type, lineLength, handle, g_Staging + g_StagingHeld, request, got);
}

// Keeps the bytes after `used` of the valid ones for the next line.
void KeepRest(unsigned long valid, unsigned long used)
{
    if (used > valid)
        used = valid;
    g_StagingHeld = static_cast<unsigned>(valid - used);
    std::memmove(g_Staging, g_Staging + used, g_StagingHeld);
}

int ReadDpcm(int handle, int type, int depth, unsigned short pixels, unsigned char* buffer, unsigned long size,
             unsigned long* bytesRead)
{
    const unsigned long lines = size / pixels;
    if (lines == 0)
        return 0;
    int result = 1;
    for (unsigned long line = 0; line < lines; ++line) {
        const unsigned long request = (kStagingSize - g_StagingHeld) / kPacket * kPacket;
        unsigned long got = 0;
        if (!ReadInto(handle, type, pixels, request, &got))
            result = 0;
        const unsigned long valid = g_StagingHeld + (got < request ? got : request);
        unsigned long consumed = 0;
        DecodeDpcmLines(buffer + line * pixels, g_Staging, valid, pixels, 1, depth, &consumed);
        KeepRest(valid, consumed);
        *bytesRead += pixels;
    }
    return result;
}

int ReadPacked(int handle, int type, int bits, unsigned short pixels, unsigned char* buffer, unsigned long size,
               unsigned long* bytesRead)
{
    const unsigned s = (bits + 7) / 8;
    const unsigned long lines = size / (s * pixels);
    const unsigned long wanted = s * ((static_cast<unsigned long>(pixels) * bits + 8 * s - 1) / (8 * s));
    // A line and its rounding must fit the staging buffer (two bytes are
    // looked at for every sample).
    if (lines == 0 || wanted + kPacket + 1 > kStagingSize)
        return 0;
    const unsigned mask = (1u << bits) - 1;
    int result = 1;
    for (unsigned long line = 0; line < lines; ++line) {
        unsigned long request = 0;
        if (g_StagingHeld < wanted)
            request = (wanted - g_StagingHeld + kPacket - 1) / kPacket * kPacket;
        unsigned long got = 0;
        if (!ReadInto(handle, type, pixels, request, &got))
            result = 0;
        const unsigned long valid = g_StagingHeld + (got < request ? got : request);
        // Bytes that did not arrive read as 0.
        if (valid < kStagingSize)
            std::memset(g_Staging + valid, 0, kStagingSize - valid);
        unsigned char* out = buffer + line * s * pixels;
        for (unsigned short i = 0; i < pixels; ++i) {
            const unsigned long p = static_cast<unsigned long>(i) * bits;
            const unsigned pair = g_Staging[p / 8] | (p / 8 + 1 < kStagingSize ? g_Staging[p / 8 + 1] << 8 : 0);
            const unsigned value = (pair >> (p % 8)) & mask;
            if (s == 1) {
                out[i] = static_cast<unsigned char>(value);
            } else {
                out[2 * i] = static_cast<unsigned char>(value);
                out[2 * i + 1] = static_cast<unsigned char>(value >> 8);
            }
        }
        KeepRest(valid, wanted);
        *bytesRead += s * pixels;
    }
    return result;
}

}  // namespace

void ResetScanDataStaging() { g_StagingHeld = 0; }

int DecodeDpcmLines(unsigned char* destination, const unsigned char* source, unsigned long available,
                    unsigned short pixels, unsigned lines, int depth, unsigned long* consumed)
{
    if (depth != 6 && depth != 7) {
        unsigned long count = static_cast<unsigned long>(pixels) * lines;
        if (count > available)
            count = available;
        std::memcpy(destination, source, count);
        *consumed = count;
        return 1;
    }
    CBitReader reader(source, available);
    for (unsigned line = 0; line < lines; ++line)
        DecodeDpcmLine(destination + static_cast<unsigned long>(line) * pixels, reader, pixels, depth);
    *consumed = reader.Bytes();
    return 1;
}

int ReadScanData(int handle, int type, int bitsPerSample, unsigned short pixels, unsigned char* buffer,
                 unsigned long size, unsigned long* bytesRead)
{
    *bytesRead = 0;
    const int bits = bitsPerSample & 0xFFFF;
    if (bits == 14 || bits == 16)
        return 0;
    const bool decoded = bits == 6 || bits == 7 || bits == 8 || bits == 10 || bits == 12;
    if (decoded && pixels == 0)
        return 0;
    if (bits == 6 || bits == 7)
        return ReadDpcm(handle, type, bits, pixels, buffer, size, bytesRead);
    if (bits == 10 || bits == 12 || (bits == 8 && (pixels % kPacket || size % kPacket)))
        return ReadPacked(handle, type, bits, pixels, buffer, size, bytesRead);
    return ReadDevice(type, pixels, handle, buffer, size, bytesRead);
}
