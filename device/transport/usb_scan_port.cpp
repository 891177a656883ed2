/*
 * Finds a scanner among the numbered USB device files and moves register and memory data over its
 * bulk pipes. A transfer is cut into chunks with a four-byte header each: writes pack up to three
 * chunks into one WriteFile, while reads send one header and then collect its answer before the
 * next. Both need the handle that FindDevice stores and Close gives up. Operating system calls go
 * through the device seam, and failed writes add to the base port's counter.
 */
#include "usb_scan_port.h"

#include <cstdio>
#include <cstring>

#include "../models/scanner_model.h"
#include "debug_log.h"
#include "device_seam.h"

namespace {

const DWORD kIoctlGetDeviceDescriptor = 0x80002018;
const int kLastDeviceIndex = 126;

const unsigned long kMaxWriteChunk = 60;
// A multiple of 0x800 that still fits the header's 16-bit length field.
const unsigned long kMaxReadChunk = 0xF800;
// Packing goes on while the fill is below this: two full chunks make 128, so a third is added, and
// at 192 the buffer goes out.
const unsigned kStagingFull = 191;  // three 64-byte chunks fill it
const unsigned kStagingSize = 3 * (sizeof(BulkHeader) + kMaxWriteChunk);

// The cast wraps the register within one byte: start register 0xF0 at offset 60 gives 300, sent as
// 0x2C. The length goes high byte first, so a chunk of 0xF800 becomes 0xF8, 0x00.
BulkHeader ChunkHeader(unsigned char command, unsigned char startReg, unsigned long offset, int incrementing,
                       unsigned long chunk)
{
    return BulkHeader{command, static_cast<unsigned char>(incrementing ? startReg + offset : startReg),
                      static_cast<unsigned char>(chunk >> 8), static_cast<unsigned char>(chunk)};
}

}  // namespace

CUsbScanPort::CUsbScanPort(unsigned short vendorId, unsigned short productId) : m_hDevice(INVALID_HANDLE_VALUE)
{
    // FindDevice begins with Close, so the handle must already hold its invalid value here. During
    // construction the virtual call reaches this class's own version.
    m_bDeviceFound = FindDevice(vendorId, productId);
}

CUsbScanPort::~CUsbScanPort() { Close(); }

int CUsbScanPort::FindDevice(unsigned short vendorId, unsigned short productId)
{
    CDeviceSeam& seam = DeviceSeam();
    // The held device is given up before the search, so a search that finds nothing leaves the
    // port without a handle.
    Close();
    for (int n = 0; n <= kLastDeviceIndex; ++n) {
        char path[32];
        std::snprintf(path, sizeof path, "\\\\.\\usbscan%d", n);
        HANDLE device = seam.CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         OPEN_EXISTING, 0);
        // A number that cannot be opened does not end the search, as a later one may still exist.
        if (device == INVALID_HANDLE_VALUE)
            continue;
        // Reply: vendor id, product id, device release, language id (16-bit LE).
        unsigned char descriptor[8] = {};
        DWORD returned = 0;
        BOOL ok = seam.DeviceIoControl(device, kIoctlGetDeviceDescriptor, descriptor, sizeof descriptor, descriptor,
                                       sizeof descriptor, &returned);
        // A failing or short reply is no match.
        if (ok && returned >= sizeof descriptor) {
            // The ids arrive low byte first: 0x34, 0x12 reads as 0x1234.
            unsigned short vendor = static_cast<unsigned short>(descriptor[0] | descriptor[1] << 8);
            unsigned short product = static_cast<unsigned short>(descriptor[2] | descriptor[3] << 8);
            if (vendor == vendorId && product == productId) {
                // The matching handle stays open and belongs to the port from here on; the others
                // are closed within the loop.
                m_hDevice = device;
                return 1;
            }
        }
        seam.CloseHandle(device);
    }
    return 0;
}

int CUsbScanPort::Open()
{
    if (!pScannerModel)
        return 0;
    return FindDevice(pScannerModel->GetVendorId(), pScannerModel->GetProductId());
}

int CUsbScanPort::Close()
{
    if (m_hDevice == INVALID_HANDLE_VALUE)
        return -1;
    BOOL result = DeviceSeam().CloseHandle(m_hDevice);
    // Clearing the handle makes a second Close, such as the destructor's, return -1 instead of
    // closing it twice.
    m_hDevice = INVALID_HANDLE_VALUE;
    return result;
}

HANDLE CUsbScanPort::GetHandle() { return m_hDevice; }

// Raises bit 0x20 of register 0x07, holds it for 60 ms and drops it again. The result is 1 even if
// a write fails; such a failure shows only in the failed write counter.
int CUsbScanPort::ResetChip()
{
    WriteRegister(0x07, 0x20);
    DeviceSeam().Sleep(60);
    WriteRegister(0x07, 0x00);
    return 1;
}

void CUsbScanPort::LogWrite(unsigned char startReg, const unsigned char* data, unsigned long length,
                            int incrementing)
{
    if (length == 1) {
        DebugTrace("UsbBulkOut->Addr=%02xh,d=%02xh", startReg, data[0]);
        return;
    }
    DebugTrace("UsbBulkOut->Len=%d", static_cast<int>(length));
    if (startReg == 0x06)
        return;  // memory data: too many bytes to list
    for (unsigned long i = 0; i < length; ++i) {
        unsigned reg = incrementing ? (startReg + i) & 0xFF : startReg;
        DebugTrace("         Addr=%02xh,d=%02xh", reg, data[i]);
    }
}

int CUsbScanPort::WriteBlock(unsigned char startReg, const unsigned char* data, unsigned long length,
                             int incrementing)
{
    if (m_hDevice == INVALID_HANDLE_VALUE)
        return 0;
    if (length == 0)
        return 1;
    if (pDebugLog)
        LogWrite(startReg, data, length, incrementing);

    CDeviceSeam& seam = DeviceSeam();
    int allWhole = 1;
    unsigned long offset = 0;
    // Each round sends one buffer. For 200 bytes the first carries three chunks of 60, 192 bytes
    // with headers, and the second carries the last 20 in 24 bytes.
    while (offset < length) {
        unsigned char staging[kStagingSize];
        unsigned fill = 0;
        while (offset < length && fill < kStagingFull) {
            unsigned long chunk = length - offset < kMaxWriteChunk ? length - offset : kMaxWriteChunk;
            BulkHeader header =
                ChunkHeader(incrementing ? m_WriteIncrementing : m_WriteFixed, startReg, offset, incrementing, chunk);
            std::memcpy(staging + fill, &header, sizeof header);
            fill += sizeof header;
            std::memcpy(staging + fill, data + offset, chunk);
            fill += chunk;
            offset += chunk;
        }
        // A failed write does not stop the block; it only makes the result 0.
        DWORD written = 0;
        if (!seam.WriteFile(m_hDevice, staging, fill, &written) || written != fill)
            allWhole = 0;
    }
    // Counted once per block, however many of its buffers failed.
    if (!allWhole)
        NoteFailedWrite();
    return allWhole;
}

int CUsbScanPort::ReadBlock(unsigned char startReg, unsigned char* buffer, unsigned long length, int incrementing)
{
    if (length == 0)
        return 1;
    if (m_hDevice == INVALID_HANDLE_VALUE) {
        std::memset(buffer, 0, length);
        return 0;
    }
    CDeviceSeam& seam = DeviceSeam();
    unsigned long offset = 0;
    while (offset < length) {
        // A read of 100000 bytes takes two requests, for 63488 and 36512 bytes.
        unsigned long chunk = length - offset < kMaxReadChunk ? length - offset : kMaxReadChunk;
        BulkHeader header =
            ChunkHeader(incrementing ? m_ReadIncrementing : m_ReadFixed, startReg, offset, incrementing, chunk);
        // A chip that missed the header sends nothing for it, or the answer
        // to an earlier request.
        DWORD written = 0;
        if (!seam.WriteFile(m_hDevice, &header, sizeof header, &written) || written != sizeof header) {
            NoteFailedWrite();
            std::memset(buffer + offset, 0, length - offset);
            return 0;
        }
        // Cleared before the read, so a short answer leaves zeros behind the bytes that did
        // arrive.
        std::memset(buffer + offset, 0, chunk);
        DWORD received = 0;
        if (!seam.ReadFile(m_hDevice, buffer + offset, chunk, &received))
            received = 0;
        // Moved on before the length check, so the clearing below starts at the chunks not yet
        // requested; the tail of this one is already zero.
        offset += chunk;
        if (received < chunk) {
            if (pDebugLog)
                DebugTrace("         --->Error(%lu) ,I need %dbytes,but only %dbytes ret", seam.GetLastError(),
                           static_cast<int>(chunk), static_cast<int>(received));
            // No stale bytes of the caller's buffer may pass for image data.
            std::memset(buffer + offset, 0, length - offset);
            return 0;
        }
    }
    return 1;
}
