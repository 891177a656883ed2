// What the transfer tests share: the page the fake scanner delivers, BMP
// files and packed DIBs read back, and the answers to the source's dialogs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/host/ui_automation.h"

// An image as a DIB holds it: rows bottom-up, each padded to 4 bytes,
// colour as blue, green, red.
struct DibImage {
    int32_t width = 0;
    int32_t height = 0;
    int bits = 0;
    int32_t xPelsPerMeter = 0;
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    std::vector<uint8_t> rows;

    int32_t BytesPerRow() const;
    // Bytes of a row that carry pixels (the rest is padding).
    int32_t DataBytes() const;
    // Row y counted from the top of the image.
    const uint8_t* TopRow(int32_t y) const;
    // Where the two images differ first (pixels and size only), or "".
    std::string Compare(const DibImage& other) const;
};

// Reads a packed DIB (information header, palette, rows); false when it is
// not one this source writes.
bool ReadPackedDib(const void* data, size_t size, DibImage* image);
bool ReadBmpFile(const std::string& path, DibImage* image);
// The file header and the packed DIB behind it, as raw bytes.
std::vector<uint8_t> FileBytes(const std::string& path);

// The page the fake device delivers for a scan mode: its first `rows` rows
// of the sheet as the image's top rows.
DibImage FakePage(int scanMode, int32_t width, int32_t rows);

// Memory transfer strips (top-down, red, green, blue) put together as a DIB.
class CStripImage {
public:
    CStripImage(int scanMode, int32_t width, int32_t height);
    // One strip as the host received it; false when it does not fit.
    bool Add(const uint8_t* data, uint32_t bytesPerRow, uint32_t rows, uint32_t yOffset);
    const DibImage& Image() const { return m_Image; }

private:
    DibImage m_Image;
    bool m_bColour;
};

// The progress dialog is let be, or cancelled as soon as it shows. A hidden
// one (indicators off) is never seen.
void HandleProgressDialog(CDialogScript& script, bool cancel);

// Bits per pixel of a scan mode.
int BitsOfMode(int scanMode);
