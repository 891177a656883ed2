// A window's pixels as they are on the (virtual) screen, for checks of what
// was drawn and for screenshots kept as test artefacts.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

struct CPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;  // 0x00RRGGBB, rows top-down
    uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// The client area (or the whole window with its frame); false when the
// window cannot be read.
bool ReadWindowPixels(HWND hwnd, bool clientOnly, CPixels& pixels);

// A PNG file of the pixels; false when it cannot be written.
bool WritePng(const std::string& path, const CPixels& pixels);

// The whole window, as a PNG file.
bool CaptureWindowPng(HWND hwnd, const std::string& path);
