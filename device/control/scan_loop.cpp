// The whole-page scan loop of CScannerApi: a page set up from a handful of
// arguments, read block by block and handed to the caller's callback in
// movable global memory, top row first, until the page is done or the
// callback aborts.
#include <windows.h>

#include <cstring>
#include <memory>
#include <new>

#include "../chip/device_globals.h"
#include "image_block.h"
#include "scanner_api.h"

namespace {

const ChannelTone kLoopTone = {0, 0, 10, 255, 0};  // bright, contrast, gamma, highlight, shadow

// The settings the loop starts from, before its arguments are applied.
const ScanSettings kLoopDefaults = {
    SCANMODE_GRAY,  // scanMode
    0,              // scanSize
    600,            // res
    {kLoopTone, kLoopTone, kLoopTone, kLoopTone},
    1,              // halftone
    0,              // reserved
    0,              // compress
    0,              // trimEdge
    0,              // deskew
    0,              // scanPage
    1,              // autoScan
    0,              // paperSource: nothing in the library reads it
    0,              // qualityScan
    128,            // threshold
    0,              // filterType
    0,              // inversion
    0,              // colorMatch
    2,              // channel
    0,              // top
    0,              // left
    360,            // bottom
    1,              // right
    0,              // paperType
    0,              // exposureTime
};

struct ModeDepth {
    int mode;
    int bits;
};
const ModeDepth kModeDepths[] = {
    {SCANMODE_GRAY, 8}, {SCANMODE_BW, 1}, {SCANMODE_HALFTONE, 1}, {SCANMODE_COLOR, 24},
};
const int kRowDepths[] = {1, 4, 8, 24};

// A block's rows are limited to what IO_GetImageBlock can be asked for.
const unsigned kMostLinesPerBlock = 32767;
const long kReadBufferSlack = 1024;

int BitsOfMode(int mode)
{
    for (const ModeDepth& entry : kModeDepths) {
        if (entry.mode == mode)
            return entry.bits;
    }
    return 0;
}

// Whole 32-bit words for a row of width pixels of the depth; 0 for a depth
// without rows.
long BytesPerLine(int bits, int width)
{
    for (int depth : kRowDepths) {
        if (depth == bits)
            return ((static_cast<long>(bits) * width + 7) / 8 + 3) / 4 * 4;
    }
    return 0;
}

}  // namespace

void CScannerApi::Scan(short mode, short dpi, short, short linesPerBlock, BlockCallback callback, short top,
                       short bottom, short left, short right)
{
    const int bits = BitsOfMode(mode);
    if (!bits) {
        MessageBoxA(nullptr, "scan mode is wrong", "warning", MB_OK);
        return;
    }
    ScanSettings record = kLoopDefaults;
    StartScan();
    record.top = top;
    record.bottom = bottom;
    record.left = left;
    record.right = right;
    record.scanMode = mode;
    record.res = dpi;
    g_ScanCallback = callback;
    g_bScanning = 1;

    int width = 0, height = 0;
    GetPageDimension(&record, &width, &height);
    if (width <= 0 || StartScanPage(&record, &width, &height) != 1) {
        EndScan();
        return;
    }

    const long bpl = BytesPerLine(bits, width);
    const long rowBytes = ImageRowBytes(mode, width);
    unsigned lines = static_cast<unsigned short>(linesPerBlock);
    if (lines > kMostLinesPerBlock)
        lines = kMostLinesPerBlock;
    if (lines > 0 && height > 0 && bpl > 0 && rowBytes > 0 && rowBytes <= bpl) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, lines * bpl);
        std::unique_ptr<unsigned char[]> read(new (std::nothrow) unsigned char[lines * rowBytes + kReadBufferSlack]);
        int done = 0;
        while (block && read && g_bScanning) {
            const int n = done + static_cast<int>(lines) > height ? height - done : static_cast<int>(lines);
            const short got = GetImageBlock(read.get(), static_cast<short>(n), &record, width, height);
            if (got < 0)
                break;
            unsigned char* rows = static_cast<unsigned char*>(GlobalLock(block));
            if (!rows)
                break;
            // The block arrives last row first; the callback gets it in scan order.
            const int valid = got < n ? got : n;
            for (int k = 0; k < valid; ++k)
                std::memcpy(rows + k * bpl, read.get() + (valid - 1 - k) * rowBytes, rowBytes);
            GlobalUnlock(block);
            if (g_ScanCallback)
                g_ScanCallback(block, got, 1);
            done += got;
            if (got < n || done >= height)
                break;
        }
        if (block)
            GlobalFree(block);
    }
    EndScanPage();
    EndScan();
    FeedPage();
}
