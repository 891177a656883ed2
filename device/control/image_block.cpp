// CChipScanControl's image path: the lines the chip delivers for a page,
// without their trailers, repeated or resampled to the page's resolution,
// put into ImageBlock order, interleaved, filtered and inverted.
#include "image_block.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "../../shared/device_result.h"
#include "../chip/chip_register.h"
#include "../models/scan_ui.h"
#include "../models/scanner_model.h"
#include "../transport/scanner_port.h"
#include "chip_scan_control.h"

namespace {

// A block's lines are read in chunks of at most this many bytes (and at
// least one line), so no block needs a work area of its own size.
const long kChunkBytes = 2L * 1024 * 1024;

struct FilterWeights {
    int centre;    // times the byte itself
    int neighbours;  // times the sum of its eight neighbours
    int divisor;
};
// Indexed by FilterKernel - 1.
const FilterWeights kFilterWeights[] = {
    {3, 1, 11},    // "Descreen"
    {23, -1, 15},  // "Sharpen"
    {5, 1, 13},    // "Blur"
};

int Bit(const unsigned char* packed, int pixel) { return packed[pixel >> 3] >> (7 - (pixel & 7)) & 1; }

void PutBit(unsigned char* packed, int pixel, int bit)
{
    const unsigned char mask = static_cast<unsigned char>(0x80 >> (pixel & 7));
    if (bit)
        packed[pixel >> 3] |= mask;
    else
        packed[pixel >> 3] &= static_cast<unsigned char>(~mask);
}

unsigned char ClampLevel(int value) { return static_cast<unsigned char>(value >= 255 ? 255 : value < 0 ? 0 : value); }

}  // namespace

SampleLayout LayoutOfMode(int mode)
{
    switch (mode) {
    case SCANMODE_GRAY:
    case 64:
    case 65:
    case 66:
        return LAYOUT_GREY;
    case SCANMODE_BW:
    case SCANMODE_HALFTONE:
        return LAYOUT_ONE_BIT;
    case SCANMODE_COLOR:
        return LAYOUT_COLOUR;
    default:
        return LAYOUT_NONE;
    }
}

long ImageRowBytes(int mode, int width)
{
    switch (LayoutOfMode(mode)) {
    case LAYOUT_GREY:
        return width;
    case LAYOUT_ONE_BIT:
        return width / 8;
    case LAYOUT_COLOUR:
        return 3L * width;
    default:
        return 0;
    }
}

unsigned char ReverseBits(unsigned char value)
{
    unsigned char result = 0;
    for (int i = 0; i < 8; ++i)
        result = static_cast<unsigned char>(result << 1 | (value >> i & 1));
    return result;
}

ChipLineLayout ChipLineOf(int mode, int pixels)
{
    ChipLineLayout line = {};
    line.layout = LayoutOfMode(mode);
    line.pixels = pixels;
    line.planeBytes = line.layout == LAYOUT_ONE_BIT ? pixels / 8 : pixels;
    line.subLines = line.layout == LAYOUT_COLOUR ? 3 : 1;
    line.lineBytes = static_cast<long>(line.subLines) * (line.planeBytes + kLineTrailerBytes);
    return line;
}

// The planes of one sensor line: red, green, blue in colour, else one.
struct CChipScanControl::SensorLine {
    const unsigned char* plane[3];
};

// The lines of a block read so far: first .. first + count - 1, the
// chunk's bytes as the chip sent them.
struct CChipScanControl::LineChunk {
    std::unique_ptr<unsigned char[]> bytes;
    long capacity;  // lines
    long first;
    long count;
    long lastNeeded;  // the block's last sensor line
};

void CChipScanControl::ReplicatePixels(unsigned char* destination, const unsigned char* source, int f, int n)
{
    const SampleLayout layout = pScanUI && pScanUI->pS ? LayoutOfMode(pScanUI->pS->scanMode) : LAYOUT_NONE;
    if (layout == LAYOUT_ONE_BIT) {
        std::memset(destination, 0, static_cast<size_t>(n) * f / 8);
        for (int i = 0; i < n * f; ++i)
            PutBit(destination, i, Bit(source, i / f));
        return;
    }
    if (layout == LAYOUT_NONE)
        return;
    const int planes = layout == LAYOUT_COLOUR ? 3 : 1;
    for (int i = 0; i < planes * n; ++i)
        std::memset(destination + static_cast<size_t>(i) * f, source[i], f);
}

int CChipScanControl::Filter3x3(unsigned char* buffer, int rows, int bpl, int kernel, int colour)
{
    if (rows <= 0 || bpl <= 0 || kernel < KERNEL_DESCREEN || kernel > KERNEL_BLUR)
        return 1;
    const FilterWeights& w = kFilterWeights[kernel - 1];
    const int s = colour ? 3 : 1;
    // The unfiltered row above and the row itself; the row below is still
    // unfiltered in the buffer. Beyond the block the edge rows repeat.
    std::unique_ptr<unsigned char[]> copies(new (std::nothrow) unsigned char[2 * static_cast<size_t>(bpl)]);
    if (!copies)
        return 0;
    unsigned char* above = copies.get();
    unsigned char* self = above + bpl;
    std::memcpy(above, buffer, bpl);
    std::memcpy(self, buffer, bpl);
    for (int r = 0; r < rows; ++r) {
        unsigned char* row = buffer + static_cast<size_t>(r) * bpl;
        const unsigned char* below = r + 1 < rows ? row + bpl : self;
        for (int x = s; x < bpl - s; ++x) {
            const int n = above[x - s] + above[x] + above[x + s] + self[x - s] + self[x + s] + below[x - s] +
                          below[x] + below[x + s];
            row[x] = ClampLevel((w.centre * self[x] + w.neighbours * n) / w.divisor);
        }
        std::swap(above, self);
        if (r + 1 < rows)
            std::memcpy(self, row + bpl, bpl);
    }
    return 1;
}

// The planes of sensor line `line`, read from the chip as far as the chunk
// needs; with replication the line goes into the line buffer, which keeps
// it for the rows of the next block. 0 when the chip did not deliver it.
int CChipScanControl::SourceLine(long line, LineChunk& chunk, SensorLine* source)
{
    const long subLineBytes = m_Lines.planeBytes + kLineTrailerBytes;
    if (line == m_HeldLine) {
        for (int p = 0; p < m_Lines.subLines; ++p)
            source->plane[p] = m_pLineBuffer + static_cast<size_t>(p) * m_Lines.planeBytes;
        return 1;
    }
    while (line >= chunk.first + chunk.count) {
        const long count = std::min(chunk.capacity, chunk.lastNeeded - m_LinesRead + 1);
        if (count <= 0 || !pScannerPort ||
            !pScannerPort->ReadBlock(CHIP_IMAGE_DATA, chunk.bytes.get(), count * m_Lines.lineBytes, 0))
            return 0;
        chunk.first = m_LinesRead;
        chunk.count = count;
        m_LinesRead += count;
    }
    if (line < chunk.first)
        return 0;
    const unsigned char* raw = chunk.bytes.get() + (line - chunk.first) * m_Lines.lineBytes;
    for (int p = 0; p < m_Lines.subLines; ++p)
        source->plane[p] = raw + p * subLineBytes;
    if (m_Factor > 1) {
        for (int p = 0; p < m_Lines.subLines; ++p) {
            unsigned char* held = m_pLineBuffer + static_cast<size_t>(p) * m_Lines.planeBytes;
            std::memcpy(held, source->plane[p], m_Lines.planeBytes);
            source->plane[p] = held;
        }
        m_HeldLine = line;
    }
    return 1;
}

// One page row from a sensor line, in planes (red, green, blue in colour).
void CChipScanControl::AssembleRow(const SensorLine& source, int width, unsigned char* row)
{
    if (m_Resampler.ReplicatesColumns(width)) {
        // The line buffer holds the planes one after another.
        ReplicatePixels(row, source.plane[0], m_Factor, width / m_Factor);
        return;
    }
    const bool copy = m_Resampler.CopiesColumns(width);
    const int* map = m_Resampler.Map();
    if (m_Lines.layout == LAYOUT_ONE_BIT) {
        if (copy) {
            std::memcpy(row, source.plane[0], width / 8);
            return;
        }
        std::memset(row, 0, width / 8);
        for (int x = 0; x < width / 8 * 8; ++x)
            PutBit(row, x, Bit(source.plane[0], map[x]));
        return;
    }
    for (int p = 0; p < m_Lines.subLines; ++p) {
        unsigned char* plane = row + static_cast<size_t>(p) * width;
        if (copy) {
            std::memcpy(plane, source.plane[p], width);
            continue;
        }
        for (int x = 0; x < width; ++x)
            plane[x] = source.plane[p][map[x]];
    }
}

// Planes to blue, green, red pixels; with the mirror flag every row runs
// from right to left (bits too in 1-bit rows). Colour stays blue, green,
// red either way, as every reader of a block takes it.
void CChipScanControl::OrderRow(unsigned char* row, int width, long bpl, unsigned char* scratch)
{
    const bool mirror = pScannerModel && pScannerModel->GetMirrorFlag() != 0;
    if (m_Lines.layout == LAYOUT_COLOUR) {
        std::memcpy(scratch, row, bpl);
        for (int i = 0; i < width; ++i) {
            const int j = mirror ? width - 1 - i : i;
            row[3 * i] = scratch[2 * width + j];
            row[3 * i + 1] = scratch[width + j];
            row[3 * i + 2] = scratch[j];
        }
        return;
    }
    if (!mirror)
        return;
    std::reverse(row, row + bpl);
    if (m_Lines.layout == LAYOUT_ONE_BIT) {
        for (long i = 0; i < bpl; ++i)
            row[i] = ReverseBits(row[i]);
    }
}

short CChipScanControl::GetImageBlock(unsigned char* buffer, short rows, const ScanSettings*, int width, int, int)
{
    if (!m_bPageOpen || !buffer || rows <= 0 || width <= 0 || !pScanUI || !pScanUI->pS || m_Lines.pixels <= 0)
        return 0;
    const long bpl = ImageRowBytes(m_Mode, width);
    if (bpl <= 0 || (m_Factor > 1 && !m_pLineBuffer))
        return 0;
    if (!m_Resampler.CopiesColumns(width) && !m_Resampler.ReplicatesColumns(width) &&
        !m_Resampler.PrepareColumns(width))
        return DEVRES_DEVICE_ERROR;

    LineChunk chunk;
    chunk.first = m_LinesRead;
    chunk.count = 0;
    chunk.lastNeeded = m_Resampler.SensorLineOf(m_LineCounter + rows - 1);
    chunk.capacity = std::max(1L, std::min(chunk.lastNeeded - m_LinesRead + 1, kChunkBytes / m_Lines.lineBytes));
    chunk.bytes.reset(new (std::nothrow) unsigned char[chunk.capacity * m_Lines.lineBytes]);
    std::unique_ptr<unsigned char[]> scratch(new (std::nothrow) unsigned char[bpl]);
    if (!chunk.bytes || !scratch)
        return DEVRES_DEVICE_ERROR;

    // Row k of the block in scan order is delivered as row rows - 1 - k.
    for (int k = 0; k < rows; ++k) {
        SensorLine source;
        if (!SourceLine(m_Resampler.SensorLineOf(m_LineCounter + k), chunk, &source))
            return DEVRES_DEVICE_ERROR;
        AssembleRow(source, width, buffer + static_cast<size_t>(rows - 1 - k) * bpl);
    }
    m_LineCounter += rows;
    for (int r = 0; r < rows; ++r)
        OrderRow(buffer + static_cast<size_t>(r) * bpl, width, bpl, scratch.get());

    const ScanSettings& settings = *pScanUI->pS;
    if (settings.filterType == 1 && (m_Mode == SCANMODE_COLOR || m_Mode == SCANMODE_GRAY) &&
        !Filter3x3(buffer, rows, static_cast<int>(bpl), KERNEL_DESCREEN, m_Mode == SCANMODE_COLOR))
        return DEVRES_DEVICE_ERROR;
    if (settings.inversion == 1) {
        const size_t total = static_cast<size_t>(rows) * bpl;
        for (size_t i = 0; i < total; ++i)
            buffer[i] = static_cast<unsigned char>(255 - buffer[i]);
    }
    return rows;
}
