/*
 * Copies a window's pixels out of GDI and encodes them as a PNG without a compression library.
 * ReadWindowPixels blits the window into a 32-bit bitmap and hands back packed colour values.
 * WritePng turns those into scanlines, wraps them in a zlib stream of stored blocks and frames the
 * result as chunks with length and checksum. CaptureWindowPng chains the two for the whole window
 * and skips the file when the read fails.
 */
#include "window_capture.h"

#include <cstdio>

namespace {

// The complement at entry undoes the one at exit, so passing an earlier result as crc continues
// that checksum over further bytes. No bytes with the default crc give 0.
uint32_t Crc32(const unsigned char* data, size_t size, uint32_t crc = 0)
{
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        ready = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void PutBig32(std::vector<unsigned char>& out, uint32_t v)
{
    out.push_back(static_cast<unsigned char>(v >> 24));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

// The length field counts the data alone, while the checksum covers the type and the data. An
// empty IEND therefore has length 0 but a checksum over its four type letters.
void PutChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data)
{
    PutBig32(out, static_cast<uint32_t>(data.size()));
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBig32(out, Crc32(body.data(), body.size()));
}

// A zlib stream of stored (uncompressed) blocks.
std::vector<unsigned char> ZlibStored(const std::vector<unsigned char>& raw)
{
    // The zlib header: deflate with a 32K window. The two bytes read as one big-endian number must
    // divide by 31, and 0x7801 = 30721 = 31 * 991.
    std::vector<unsigned char> out = {0x78, 0x01};
    size_t pos = 0;
    // The body runs at least once, so empty input still gets the final block a valid stream needs.
    do {
        // A stored block's length field has 16 bits. 70000 bytes become a block of 65535 with flag
        // 0 and one of 4465 with flag 1.
        const size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
        out.push_back(pos + n == raw.size() ? 1 : 0);
        out.push_back(static_cast<unsigned char>(n));
        out.push_back(static_cast<unsigned char>(n >> 8));
        // The length is repeated as its complement, low byte first: 4465 is 0x1171, written 71 11
        // 8E EE.
        out.push_back(static_cast<unsigned char>(~n));
        out.push_back(static_cast<unsigned char>(~n >> 8));
        out.insert(out.end(), raw.begin() + static_cast<long>(pos), raw.begin() + static_cast<long>(pos + n));
        pos += n;
    } while (pos < raw.size());
    // Adler-32 of the uncompressed bytes, stored big-endian unlike the block lengths.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(out, (b << 16) | a);
    return out;
}

}  // namespace

// Fills pixels only when the copy succeeded; on failure the caller's contents stay as they were.
bool ReadWindowPixels(HWND hwnd, bool clientOnly, CPixels& pixels)
{
    RECT r;
    if (clientOnly) {
        GetClientRect(hwnd, &r);
    } else {
        GetWindowRect(hwnd, &r);
        OffsetRect(&r, -r.left, -r.top);
    }
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return false;
    HDC source = clientOnly ? GetDC(hwnd) : GetWindowDC(hwnd);
    if (!source)
        return false;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    // A negative height makes the bitmap top-down, the row order CPixels::At relies on.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(source);
    bool ok = false;
    if (dib && memory) {
        HGDIOBJ old = SelectObject(memory, dib);
        ok = BitBlt(memory, 0, 0, w, h, source, 0, 0, SRCCOPY) != FALSE;
        // GDI may batch drawing calls, so the blit must be flushed before bits is read directly.
        GdiFlush();
        // A bitmap cannot be deleted while it is selected into a device context.
        SelectObject(memory, old);
        if (ok) {
            pixels.width = w;
            pixels.height = h;
            const uint32_t* p = static_cast<const uint32_t*>(bits);
            pixels.rgb.assign(p, p + static_cast<size_t>(w) * static_cast<size_t>(h));
            // The fourth byte of a BI_RGB pixel is unspecified; clearing it lets colours be
            // compared as whole numbers.
            for (uint32_t& v : pixels.rgb)
                v &= 0xFFFFFF;
        }
    }
    if (memory)
        DeleteDC(memory);
    if (dib)
        DeleteObject(dib);
    ReleaseDC(hwnd, source);
    return ok;
}

bool WritePng(const std::string& path, const CPixels& pixels)
{
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<size_t>(pixels.height) * (1 + 3 * static_cast<size_t>(pixels.width)));
    for (int y = 0; y < pixels.height; ++y) {
        // Each scanline starts with its filter type; 0 means the bytes are stored unfiltered.
        raw.push_back(0);
        for (int x = 0; x < pixels.width; ++x) {
            const uint32_t v = pixels.At(x, y);
            raw.push_back(static_cast<unsigned char>(v >> 16));
            raw.push_back(static_cast<unsigned char>(v >> 8));
            raw.push_back(static_cast<unsigned char>(v));
        }
    }
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    PutBig32(header, static_cast<uint32_t>(pixels.width));
    PutBig32(header, static_cast<uint32_t>(pixels.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", ZlibStored(raw));
    PutChunk(png, "IEND", {});

    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose runs whether or not the write succeeded, and its result catches buffered data that
    // fails to reach the disk.
    return fclose(f) == 0 && ok;
}

bool CaptureWindowPng(HWND hwnd, const std::string& path)
{
    CPixels pixels;
    return ReadWindowPixels(hwnd, false, pixels) && WritePng(path, pixels);
}
