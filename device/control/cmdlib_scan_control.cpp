/*
 * Runs a scan in stages over one shared state, g_CmdLibScan. StartWindow builds the geometry and
 * the column map and starts the device; StartScanPage calls it and then loads the dark and white
 * levels. GetImageBlock reads raw lines, corrects each byte through map and levels, and packs the
 * rows for the requested mode. Calibration goes through the same StartWindow and so replaces
 * geometry and map, which means a page has to be started again before its blocks are read.
 */
#include "cmdlib_scan_control.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "../chip/device_globals.h"
#include "../transport/cmdlib_commands.h"
#include "../transport/cmdlib_device.h"
#include "../transport/cmdlib_scan_data.h"
#include "image_block.h"

// Static storage starts it zeroed, so outputPixels is 0 and GetImageBlock returns 0 until
// StartWindow has built a geometry.
CmdLibScanState g_CmdLibScan;

namespace {

const unsigned short kSourceDpi = 600;
const unsigned char kOrderCode = 5;
const unsigned char kLineDelay = 2;
const unsigned short kColourMode = 3;
const unsigned short kBitsPerSample = 8;
// 128 KB of two-byte entries, which makes 65,536.
const unsigned kLineTableEntries = 128 * 1024 / sizeof(unsigned short);
const unsigned short kExtraStripLines = 10;
const unsigned long kMinWorkArea = 65535;
const unsigned kWorkSlack = 1024;
const unsigned kFullScale = 255;
const unsigned char kThreshold = 128;

const unsigned char kAfeGains[6] = {0, 1, 0, 1, 0, 1};
const unsigned short kExposure[6] = {4, 75, 4, 145, 4, 75};

bool HaveDevice() { return g_hDevice != kNoCmdLibDevice; }

// The Windows directory followed by name; false when it does not fit.
bool WindowsPath(const char* name, char* path, size_t size)
{
    char windows[MAX_PATH];
    UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    int written = std::snprintf(path, size, "%s%s", windows, name);
    return written > 0 && static_cast<size_t>(written) < size;
}

// Reads the shared geometry, so BuildResampleTables must have succeeded first. Entries not
// assigned here stay 0, and p[26] is inverted: 0 with the lamp on, 1 with it off.
ScanWindowParams WindowFor(unsigned short left, unsigned short dpi, int lampOn)
{
    const ResampleGeometry& g = g_CmdLibScan.geometry;
    ScanWindowParams w = {};
    w.p[5] = left;
    w.p[6] = 0;
    w.p[7] = g.pixelsSpanned;
    w.p[8] = g.linesSpanned;
    w.p[9] = dpi;
    w.p[10] = g.outputPixels;
    w.p[11] = g.outputLines;
    w.p[12] = kColourMode;
    w.p[13] = kBitsPerSample;
    w.p[18] = 4;
    w.p[19] = 1;
    w.p[20] = 1;
    w.p[26] = lampOn ? 0 : 1;
    w.p[29] = dpi;
    w.p[30] = 8;
    return w;
}

// Geometry, window, front end, exposure, start and the ready wait; the
// first failure of geometry, window, start or wait ends it with 0.
int StartWindow(unsigned short dpi, unsigned short width, unsigned short height, unsigned short left, int lampOn)
{
    // Scratch space for BuildResampleTables alone, freed right after the call whether it succeeds
    // or not; the geometry is what later steps use.
    unsigned short* table = new (std::nothrow) unsigned short[kLineTableEntries];
    if (!table)
        return 0;
    int ok = BuildResampleTables(kOrderCode, kLineDelay, kColourMode, kSourceDpi, kSourceDpi, dpi, dpi, width, height,
                                 &g_CmdLibScan.geometry, table);
    delete[] table;
    if (!ok)
        return 0;
    // Needs the outputPixels just computed. Shade later looks up the dark and white levels through
    // this map, so it has to match the window being scanned.
    ResampleSourcePixels(kSourceDpi, dpi, g_CmdLibScan.geometry.outputPixels, g_CmdLibScan.source);
    if (!SetScanWindow(nullptr, 0, g_hDevice, CMDLIB_USB, WindowFor(left, dpi, lampOn)))
        return 0;
    ProcessCommandSetAFEGain(nullptr, 0, g_hDevice, CMDLIB_USB, kAfeGains);
    ProcessCommandSetExposureTime(nullptr, 0, g_hDevice, CMDLIB_USB, kExposure);
    if (!ProcessCommandSetStartScan(nullptr, 0, g_hDevice, CMDLIB_USB))
        return 0;
    return WaitDeviceReady(nullptr, 0, g_hDevice, CMDLIB_USB, 1000);
}

// The table from the file; entries the file does not hold shade nothing.
void LoadTable(const char* name, unsigned char* table, unsigned char identity)
{
    // Filled before any early return, so a missing file leaves a neutral table: with dark 0 and
    // white 255, Shade gives raw * 255 / 255, the byte itself. A file of 1,344 bytes leaves
    // entries 1,344 to 1,499 neutral.
    std::memset(table, identity, kShadingEntries);
    char path[MAX_PATH + 16];
    if (!WindowsPath(name, path, sizeof path))
        return;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD got = 0;
    ReadFile(file, table, kShadingEntries, &got, nullptr);
    CloseHandle(file);
}

// White level = white - dark; without one the pixel is left as read.
unsigned char Shade(unsigned char raw, unsigned source)
{
    // The map can point past the 1,500 calibrated columns; those pixels have no levels to look up.
    if (source >= kShadingEntries)
        return raw;
    const int dark = g_CmdLibScan.dark[source];
    const int white = g_CmdLibScan.gain[source];
    // Also keeps the divisor below positive.
    if (white == 0 || white <= dark)
        return raw;
    if (raw <= dark)
        return 0;
    // Dark 10 and white 210 turn raw 110 into 100 * 255 / 200 = 127. Raw 230 gives 280, which the
    // next line limits to 255. The raw <= dark test above keeps the unsigned product from
    // wrapping.
    const unsigned value = (raw - dark) * kFullScale / (white - dark);
    return static_cast<unsigned char>(value < kFullScale ? value : kFullScale);
}

// Writes one level per line, three digits wide, so 7 becomes 007. The text buffer must hold 200
// bytes. A file that cannot be opened is passed over silently, and calibration still succeeds.
void WriteTextCopy(const char* deleteName, const char* name, const unsigned char* levels, unsigned count, char* text)
{
    // The file is opened for appending, so without the delete each calibration would add its
    // levels after the previous ones. The two names passed may differ in letter case, which
    // Windows ignores.
    DeleteFileA(deleteName);
    FILE* file = std::fopen(name, "a");
    if (!file)
        return;
    for (unsigned i = 0; i < count; ++i) {
        std::snprintf(text, 200, "%03u\n", levels[i]);
        std::fputs(text, file);
    }
    std::fclose(file);
}

// Creates the calibration file anew with the strip's bytes; its box on failure.
int WriteStripFile(const char* name, const char* failureCaption, const unsigned char* strip, unsigned count)
{
    char path[MAX_PATH + 16];
    // The empty path skips CreateFileA and takes the same failure branch, where the box then has
    // no text.
    if (!WindowsPath(name, path, sizeof path))
        path[0] = '\0';
    HANDLE file = path[0] ? CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)
                          : INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) {
        MessageBoxA(nullptr, path, failureCaption, MB_OK);
        return 0;
    }
    DWORD written = 0;
    BOOL ok = WriteFile(file, strip, count, &written, nullptr);
    CloseHandle(file);
    // A short write fails as well, though without a box; the callers then return before changing
    // the table in memory.
    return ok && written == count ? 1 : 0;
}

}  // namespace

// A failed dark strip ends the calibration before the white strip is read.
int CCmdLibScanControl::CalibrateDevice() { return CalibrateDark() && CalibrateWhite() ? 1 : 0; }
// The queries from here to IsPaperRaw give fixed answers and send no command, so they work without
// a device.
int CCmdLibScanControl::IsPaperOn() { return 1; }
int CCmdLibScanControl::IsPaperOn2() { return 0; }
int CCmdLibScanControl::GetSensorState() { return 0; }
int CCmdLibScanControl::IsButtonOn() { return 1; }
short CCmdLibScanControl::IsButtonDown() { return 1; }
int CCmdLibScanControl::IsPaperRaw() { return 1; }
void CCmdLibScanControl::InitColorRegisters() {}
void CCmdLibScanControl::InitSingleLightRegisters() {}

void CCmdLibScanControl::EndScan()
{
    if (HaveDevice())
        ProcessCommandSetEndScan(nullptr, 0, g_hDevice, CMDLIB_USB);
}

// The dark file it writes is the one a calibration leaves.
int CCmdLibScanControl::OwnCalibrationNeeded()
{
    char path[MAX_PATH + 16];
    if (!WindowsPath(kDarkFile, path, sizeof path))
        return 1;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data))
        return 1;
    // The file holds one byte per pixel, so one of 1,343 bytes still asks for calibration and one
    // of 1,344 does not. A non-zero high part means a size of 4 GB or more, never too short.
    return data.nFileSizeHigh == 0 && data.nFileSizeLow < kStripPixels ? 1 : 0;
}

int CCmdLibScanControl::StartScanPage(const ScanSettings* settings, int* width, int* height, long)
{
    if (!settings || !HaveDevice())
        return 0;
    const int dpi = settings->res;
    // Frame edges count 100 to the inch: at 300 dpi, left 0 and right 850 give 300 * 850 / 100 =
    // 2,550 pixels. The division drops any fraction.
    const int requestedWidth = dpi * (settings->right - settings->left) / 100;
    const int requestedHeight = dpi * (settings->bottom - settings->top) / 100;
    // An empty or inverted frame scans nothing; larger ones the geometry refuses.
    if (dpi <= 0 || requestedWidth <= 0 || requestedHeight <= 0 || requestedWidth > 0xFFFF || requestedHeight > 0xFFFF)
        return 0;
    // The range check above guarantees that these casts do not wrap.
    if (!StartWindow(static_cast<unsigned short>(dpi), static_cast<unsigned short>(requestedWidth),
                     static_cast<unsigned short>(requestedHeight), 10, 1))
        return 0;
    *width = g_CmdLibScan.geometry.outputPixels;
    *height = g_CmdLibScan.geometry.outputLines;
    // A missing file, or entries past its end, shade nothing.
    LoadTable(kWhiteFile, g_CmdLibScan.gain, kFullScale);
    // Both tables come from the files at each page start and overwrite what memory held, so a
    // calibration from an earlier run of the program applies too.
    LoadTable(kDarkFile, g_CmdLibScan.dark, 0);
    return 1;
}

short CCmdLibScanControl::GetImageBlock(unsigned char* buffer, short rows, const ScanSettings* settings, int, int,
                                        int)
{
    // Rows are as wide as the started window, whatever width the caller passes, so buffer must
    // hold rows times ImageRowBytes for this pixel count.
    const unsigned p = g_CmdLibScan.geometry.outputPixels;
    if (!buffer || rows <= 0 || p == 0 || !HaveDevice())
        return 0;
    const unsigned long n = static_cast<unsigned long>(rows) * p;
    // 16 rows of 1,344 pixels are 21,504 bytes, 22,528 with the slack, so the minimum of 65,535
    // applies; 64 rows are 86,016 bytes and get 87,040.
    const unsigned long area = n + kWorkSlack > kMinWorkArea ? n + kWorkSlack : kMinWorkArea;
    unsigned char* work = new (std::nothrow) unsigned char[area]();
    if (!work)
        return 0;
    unsigned long read = 0;
    const int ok = ReadScanData(g_hDevice, CMDLIB_USB, static_cast<int>(p), static_cast<unsigned short>(p), work, n,
                                &read);
    if (!ok) {
        std::memset(work, 0, area);
        delete[] work;
        return 0;
    }
    // Shaded and wholly reversed: the last pixel of the last row first.
    unsigned char* shaded = new (std::nothrow) unsigned char[n];
    if (!shaded) {
        delete[] work;
        return 0;
    }
    // Shading goes by k % p, the column as read, before the reversal moves the pixel. With p = 4
    // and two rows, k = 1 is shaded as column 1 and lands at index 6, the third pixel of the
    // second row.
    for (unsigned long k = 0; k < n; ++k)
        shaded[n - 1 - k] = Shade(work[k], g_CmdLibScan.source[k % p]);
    delete[] work;

    const int mode = settings ? settings->scanMode : 1;
    // A mode without a layout is delivered as grey. Its row length is then taken from mode 1,
    // because ImageRowBytes gives 0 for an unknown mode and every row would land on the first.
    const SampleLayout layout = LayoutOfMode(mode) == LAYOUT_NONE ? LAYOUT_GREY : LayoutOfMode(mode);
    const long rowBytes = ImageRowBytes(layout == LAYOUT_GREY ? 1 : mode, static_cast<int>(p));
    for (short r = 0; r < rows; ++r) {
        const unsigned char* in = shaded + static_cast<unsigned long>(r) * p;
        unsigned char* out = buffer + r * rowBytes;
        // The device data holds one sample per pixel, so all three colour bytes get the same
        // level.
        if (layout == LAYOUT_COLOUR) {
            for (unsigned j = 0; j < p; ++j)
                out[3 * j] = out[3 * j + 1] = out[3 * j + 2] = in[j];
        } else if (layout == LAYOUT_ONE_BIT) {
            // Bits are only ever set below, so old contents of the buffer must be cleared first.
            std::memset(out, 0, rowBytes);
            for (unsigned j = 0; j < p; ++j)
                if (in[j] >= kThreshold)
                    out[j / 8] |= static_cast<unsigned char>(0x80 >> (j % 8));
        } else {
            std::memcpy(out, in, p);
        }
    }
    delete[] shaded;
    return rows;
}

int CCmdLibScanControl::ReadCalibrationStrip(unsigned char* buffer, int lampOn, unsigned short lines)
{
    // Starts at left 0, where a page starts at 10, and overwrites the shared geometry that the
    // callers then take their pixel count from.
    if (!HaveDevice() || lines == 0 || !StartWindow(kSourceDpi, kStripPixels, lines, 0, lampOn))
        return 0;
    const unsigned p = g_CmdLibScan.geometry.outputPixels;
    const unsigned long size = static_cast<unsigned long>(lines + kExtraStripLines) * p;
    unsigned char* work = new (std::nothrow) unsigned char[size]();
    if (!work)
        return 0;
    unsigned long read = 0;
    int ok = ReadScanData(g_hDevice, CMDLIB_USB, static_cast<int>(p), static_cast<unsigned short>(p), work, size,
                          &read);
    // Sent before the result is looked at, so a failed or short read also ends the scan on the
    // device.
    ProcessCommandSetEndScan(nullptr, 0, g_hDevice, CMDLIB_USB);
    // The read asks for ten lines more than the window holds.
    if (ok && read >= static_cast<unsigned long>(lines) * p) {
        // The buffer must hold kShadingEntries bytes; columns beyond the window keep what the
        // caller put there.
        for (unsigned j = 0; j < p && j < kShadingEntries; ++j) {
            unsigned long sum = 0;
            for (unsigned line = 0; line < lines; ++line)
                sum += work[static_cast<unsigned long>(line) * p + j];
            // 512 lines sum to at most 130,560, so the mean never exceeds 255 and the cast loses
            // nothing; fractions are dropped.
            buffer[j] = static_cast<unsigned char>(sum / lines);
        }
    } else {
        ok = 0;
    }
    delete[] work;
    return ok;
}

int CCmdLibScanControl::CalibrateDark()
{
    unsigned char strip[kShadingEntries] = {};
    if (!ReadCalibrationStrip(strip, 0, kStripLines))
        return 0;
    // Taken now because the lit-line read further down rebuilds the geometry.
    const unsigned p = g_CmdLibScan.geometry.outputPixels;
    if (!WriteStripFile(kDarkFile, "create oft File Error", strip, p))
        return 0;
    // Copied only after the file is written, so memory and file agree, and before the strip is
    // reused for the lit line.
    std::memcpy(g_CmdLibScan.dark, strip, kShadingEntries);
    WriteTextCopy("c:\\RQ_Z9_Oft.txt", kDarkText, strip, p, m_szText);
    // A single line with the lamp on, kept only as text; its result does not change the outcome of
    // the calibration.
    ReadCalibrationStrip(strip, 1, 1);
    WriteTextCopy(kLitLineText, kLitLineText, strip, g_CmdLibScan.geometry.outputPixels, m_szText);
    return 1;
}

int CCmdLibScanControl::CalibrateWhite()
{
    // Columns the strip does not reach stay 0, which Shade treats as having no white level and
    // leaves as read.
    unsigned char strip[kShadingEntries] = {};
    if (!ReadCalibrationStrip(strip, 1, kStripLines))
        return 0;
    const unsigned p = g_CmdLibScan.geometry.outputPixels;
    if (!WriteStripFile(kWhiteFile, "create gan File Error", strip, p))
        return 0;
    // The table holds white levels, as the page start loads them from the file.
    std::memcpy(g_CmdLibScan.gain, strip, kShadingEntries);
    WriteTextCopy("c:\\RQ_Z9_Gan.txt", kWhiteText, strip, p, m_szText);
    return 1;
}
