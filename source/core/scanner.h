// The page scanner: one sheet through the device library into a BMP file,
// and the outcome codes of a scan start or a page scan.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "../../shared/scan_settings.h"
#include "image_buffer.h"

// Values of 10 and above count as success.
enum ScanErrorCode {
    SCAN_DEVICE_ERROR = 0,
    SCAN_NOT_READY = 1,
    SCAN_BAD_FEED = 3,
    SCAN_USER_ABORT = 4,
    SCAN_NO_PAPER = 5,
    SCAN_PAPER_JAM = 6,
    SCAN_DISK_ERROR = 7,
    SCAN_PORT_BUSY = 8,
    SCAN_NO_MEMORY = 9,
    SCAN_OK = 10,
};

// Bits per pixel of a scan mode: 8 for grey, 24 for colour, 1 otherwise.
inline int BitsForScanMode(int scanMode)
{
    return scanMode == 1 || scanMode == 64 ? 8 : scanMode == 4 ? 24 : 1;
}

// The message of a failure code in the current language, copied into buffer
// (always terminated): TRUE. FALSE for the success codes, buffer untouched.
BOOL GetScanErrorCode(int code, char* buffer, size_t bufferSize);

// What a block result of 0 or below means for the page.
int SetErroecode(int blockResult);

// Scans one sheet into the BMP file at path: calibration while the scanner
// asks for it, the paper prompt, the page start, then the strips. window is
// disabled meanwhile and owns the progress dialog, which is visible when
// showProgress (and then sets the strip size to about a thirtieth of the
// page). No file remains unless the result is SCAN_OK; a file that was
// there before is replaced only once the page has started.
int ScanPageToFile(HWND window, const char* path, const ScanSettings* settings, BOOL showProgress);
