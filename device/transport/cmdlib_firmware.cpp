// The firmware download: the image from a file or from memory, rounded up
// to whole 64-byte packets, sent through the selector's I/O control (or over
// the parallel port), then started with command 0x69.
#include <cstring>

#include "cmdlib_commands.h"
#include "cmdlib_device.h"
#include "cmdlib_port_io.h"
#include "device_seam.h"
#include "parallel_handshake.h"

namespace {

// Matches kFileReadLimit, since ReadFileFromAnyWhere may fill that many bytes.
const unsigned kFirmwareBuffer = 16384;
const unsigned kPacket = 64;
const long kParallelBytePolls = 100000;

const char kReadFailure[] = "ProcessDownloadFirmware().ReadFileFromAnyWhere() Fail!";
const char kTransferFailure[] = "ProcessDownloadFirmware().RQDownloadFirmware() Fail!";
const char kStartFailure[] = "ProcessDownloadFirmware().ProcessCommandSendUserCommand() Fail!";

void ShowFailure(HWND owner, int mode, const char* text)
{
    if (mode == 1 || mode == 2)
        MessageBoxA(owner, text, kCommandFailureCaption, MB_OK);
}

// Writes the wake sequence with its last byte replaced, so one table serves both the wake-up and
// the exit.
void WriteSequence(unsigned char last)
{
    for (int i = 0; i < kParallelWakeLength; ++i)
        PortWriteByte(g_ParallelPort.data, i == kParallelWakeLength - 1 ? last : kParallelWakeSequence[i]);
}

// Prepares the port, wakes the device, writes the image through indexed registers and ends with
// the exit sequence. base is the port base that OpenDevice returned in place of a handle.
int ParallelDownload(int base, int type, const unsigned char* data, unsigned length)
{
    FillParallelPortTable(base);
    if (type == CMDLIB_ECP) {
        // Each ECP mode is read back after it is set, so a port that does not take it ends the
        // download before a byte is sent.
        SetEcpMode(3);
        if (GetEcpMode() != 3)
            return 0;
        SetEcpMode(1);
        if (GetEcpMode() != 1)
            return 0;
    } else if (type == CMDLIB_STANDARD) {
        SetEcpMode(1);
    }
    const unsigned char wakeLast = kParallelWakeSequence[kParallelWakeLength - 1];
    SetControlIdle();
    ClearEppTimeout();
    WriteSequence(wakeLast);
    WriteIndexedRegister(type, 0xFF, 9);
    PortDelay(100);
    ClearEppTimeout();
    WriteSequence(wakeLast);
    WriteIndexedRegister(type, 0xFF, 9);
    PortDelay(1000);
    ClearEppTimeout();
    // Registers 0xFE and 0xFD take the high and low byte of the offset: byte 0x0123 is addressed
    // with 0x01 and 0x23 before its value goes to 0xFC. Register 0xFF is then read until the bit
    // of value 4 clears, within a fixed number of polls.
    for (unsigned i = 0; i < length; ++i) {
        WriteIndexedRegister(type, 0xFE, static_cast<unsigned char>(i >> 8));
        WriteIndexedRegister(type, 0xFD, static_cast<unsigned char>(i));
        WriteIndexedRegister(type, 0xFC, data[i]);
        WriteIndexedRegister(type, 0xFF, 0x0D);
        long poll = 0;
        while ((ReadIndexedRegister(type, 0xFF) & 4) && ++poll < kParallelBytePolls) {
        }
        if (poll >= kParallelBytePolls)
            break;
    }
    PortDelay(1000);
    SetControlIdle();
    ClearEppTimeout();
    WriteSequence(kParallelExitLastByte);
    return 1;
}

}  // namespace

int RQDownloadFirmware(int handle, int type, const unsigned char* data, unsigned short value,
                       unsigned long* returned)
{
    // The low 14 bits are the length and the top two the selector: 0x4080 means selector 1 and 128
    // bytes. Selectors 0 and 3 share the default control.
    const unsigned length = value & 0x3FFF;
    const unsigned selector = value >> 14;
    *returned = 0;
    if (type == CMDLIB_USB || type == CMDLIB_USB_IOCTL) {
        DWORD code = selector == 1 ? kIoctlFirmwareSelector1 : selector == 2 ? kIoctlFirmwareSelector2 : kIoctlFirmware;
        DWORD got = 0;
        return DeviceSeam().DeviceIoControl(HandleOf(handle), code, const_cast<unsigned char*>(data), length, nullptr,
                                            0, &got)
                   ? 1
                   : 0;
    }
    if (type == CMDLIB_EPP || type == CMDLIB_ECP || type == CMDLIB_STANDARD) {
        if (!ParallelDownload(handle, type, data, length))
            return 0;
        *returned = length;
        return 1;
    }
    return 0;
}

int ProcessDownloadFirmware(HWND owner, int mode, int handle, int type, const void* source, int sourceMode)
{
    // 0xFF counts as selector 0; left alone, its low two bits would give selector 3.
    if ((sourceMode & 0xFFFF) == 0xFF)
        sourceMode = 0;
    unsigned char* buffer = new unsigned char[kFirmwareBuffer]();
    unsigned long length = 0;
    const char* failure = nullptr;
    if ((sourceMode & 0xFFFF) == kFirmwareFromMemory) {
        const unsigned char* image = static_cast<const unsigned char*>(source);
        // The image opens with two words, low byte first: the selector and the length, with the
        // data from byte 4. The length is tested before the copy because the word can reach 65535
        // while the buffer holds 16384 bytes.
        const unsigned short selector = static_cast<unsigned short>(image[0] | image[1] << 8);
        length = static_cast<unsigned short>(image[2] | image[3] << 8);
        sourceMode = selector;
        if (length > kFirmwareLimit)
            failure = kTransferFailure;
        else
            std::memcpy(buffer, image + 4, length);
    } else if (!ReadFileFromAnyWhere(static_cast<const char*>(source), buffer, &length)) {
        failure = kReadFailure;
    } else if (length > kFirmwareLimit) {
        failure = kTransferFailure;
    }
    if (!failure) {
        // The buffer was zeroed, so the rounding's padding is 0.
        const unsigned size = (length + kPacket - 1) / kPacket * kPacket;
        unsigned long sent = 0;
        // A 100-byte image rounds up to 128, which with selector 1 gives 0x4080. The limit of
        // 16320 keeps the size below 16384, which would spill into the selector bits. Only the low
        // two bits of sourceMode survive the cast.
        const unsigned short value = static_cast<unsigned short>((sourceMode << 14) | size);
        // The start command follows only a successful transfer. It runs with mode 0, so its
        // failure shows one box, from the end of this function, not two.
        if (!RQDownloadFirmware(handle, type, buffer, value, &sent))
            failure = kTransferFailure;
        else if (!ProcessCommandSendUserCommand(owner, 0, handle, type, kCmdRunFirmware, nullptr, 0, nullptr, 0))
            failure = kStartFailure;
    }
    delete[] buffer;
    if (failure) {
        ShowFailure(owner, mode, failure);
        return 0;
    }
    return 1;
}
