// The BMP file of a scanned page: uncompressed, bottom-up, made at full
// size before the first row arrives, and shortened when the sheet ends early.
#pragma once

#include <cstdint>

// Palette entries of a page file: 2, 16, 256, or 0 for 24 bits.
int PaletteEntries(int bits);

// Header bytes (file header, information header and palette) and whole file
// length of a page; 0 for a bit count other than 1, 4, 8 and 24.
int64_t BmpHeaderSize(int bits);
int64_t BmpFileSize(int bits, int32_t width, int32_t height);

// The largest page file this source writes.
const int64_t kMaxBmpFileSize = 0x7fffffff;

// Creates the page file (replacing one that exists) with its headers and
// palette, sized to hold every row. 1: done; 0: too little free space or
// the file cannot be created or sized (nothing is left behind then); -1:
// no such page can be written (bit count, size, or a file over 2 GB).
int CreateBmpFile(const char* path, int bits, int dpi, int32_t width, int32_t height);

// Shortens a page file to the rows that were scanned, which lie at the end
// of its pixel area: headers rewritten, those rows moved up behind them
// through buffer (bufferSize bytes), file cut. 1 on success, 0 on failure.
int TruncateBmpFile(const char* path, int32_t rows, void* buffer, uint32_t bufferSize);

// Whether the drive of the help file path (the scan folder's drive) has at
// least this many bytes free; false when the drive cannot be asked.
bool HasFreeDiskSpace(int64_t bytes);
