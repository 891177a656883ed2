/*
 * Builds scanner commands in one process-wide block, sends them through the device executor and
 * judges the reply. A command function writes its code to byte 0 and any arguments from byte 2,
 * then calls Send, which clears the shared reply, runs the executor and reports failure. Block,
 * reply and wide flag are shared by all commands, so one command must finish, and its reply be
 * read, before the next starts.
 */
#include "cmdlib_commands.h"

#include <cstring>

#include "cmdlib_device.h"
#include "cmdlib_scan_data.h"

unsigned char g_CommandBlock[kCommandBlockSize];
unsigned char g_Reply[kCommandBlockSize];
unsigned short g_WideFlag = 0;

namespace {

const unsigned short kWindowLength = 26;
const unsigned short kAfeLength = 8;
const unsigned short kShortLength = 4;
const unsigned short kExposureLength = 14;
const unsigned short kUserLength = 64;
const unsigned short kUserPayloadLimit = 62;

// Stores the low 16 bits, low byte first: 0x1234 becomes 34 12.
void PutWord(unsigned char* at, unsigned value)
{
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
}

void ShowFailure(HWND owner, int mode, const char* text)
{
    if (mode == 1 || mode == 2)
        MessageBoxA(owner, text, kCommandFailureCaption, MB_OK);
}

// The executor, then the success rule: transport, a reply, status 0.
int Send(HWND owner, int mode, int handle, int type, unsigned short length, const char* failure)
{
    unsigned short returned = 0;
    // The clear keeps an earlier command's reply from being read as this one's. It also leaves a
    // status of 0 behind, which is why a returned length of 0 has to count as failure below.
    std::memset(g_Reply, 0, sizeof g_Reply);
    int ok = ExecuteDeviceCommand(handle, type, g_CommandBlock, length, g_Reply, kCommandBlockSize, &returned);
    if (ok && returned != 0 && g_Reply[0] == 0)
        return 1;
    ShowFailure(owner, mode, failure);
    return 0;
}

}  // namespace

// With wide exactly 1, depths 10, 12 and 14 travel as 16-bit samples; otherwise they keep their
// own size. Codes 6 and 7 give 12 bits whatever the flag.
int WireBitsPerSample(int bits, unsigned short wide)
{
    switch (bits) {
    case 6:
    case 7:
        return 12;
    case 10:
        return wide == 1 ? 16 : 10;
    case 12:
        return wide == 1 ? 16 : 12;
    case 14:
        return wide == 1 ? 16 : 14;
    case 16:
        return 16;
    default:
        return bits;
    }
}

// Must agree with WireBitsPerSample, since the window command takes its line size from one and
// announces the format with the other. Only bits 3, 4, 6 and 7 are used; the window's fields fill
// the rest. Depth 12 with the wide flag gives 0x10 | 0x80 = 0x90.
unsigned short ModeWordDepthBits(int bits, unsigned short wide)
{
    const unsigned short bit3 = 1 << 3, bit4 = 1 << 4, bit6 = 1 << 6, bit7 = 1 << 7;
    const unsigned short wideBit = wide == 1 ? bit7 : 0;
    switch (bits) {
    case 6:
        return bit6 | bit7;
    case 7:
        return bit3 | bit6 | bit7;
    case 10:
        return bit3 | wideBit;
    case 12:
    case 14:
    case 16:
        return bit4 | wideBit;
    default:
        return bit7;
    }
}

int ProcessCommandSetScanWindowN(HWND owner, int mode, int handle, int type, const ScanWindowParams& w)
{
    const unsigned short* p = w.p;
    // For three channels, p[10] = 640 and p[13] = 12 with the wide flag, a line is 640 * 16 / 8 =
    // 1280 bytes. The word at byte 16 is then 1280 and the one at byte 14 is 1280 * 3 / 64 = 60;
    // both divisions drop a remainder.
    const int channels = (p[12] & 7) == 4 ? 3 : 1;
    const int bytesPerLine = p[10] * WireBitsPerSample(p[13], g_WideFlag) / 8;
    unsigned short modeWord = static_cast<unsigned short>(
        (p[12] & 7) | ModeWordDepthBits(p[13], g_WideFlag) | (p[14] & 1) << 5 | (p[15] & 1) << 8 |
        (p[16] & 1) << 9 | (p[17] & 1) << 10 | (p[18] & 7) << 11 | (p[19] & 1) << 14 | (p[20] & 1) << 15);
    unsigned char* b = g_CommandBlock;
    b[0] = kCmdSetScanWindow;
    PutWord(b + 2, p[6]);
    PutWord(b + 4, p[8]);
    PutWord(b + 6, p[5]);
    PutWord(b + 8, p[7]);
    PutWord(b + 10, modeWord);
    PutWord(b + 12, p[9]);
    PutWord(b + 14, static_cast<unsigned>(bytesPerLine * channels / 64));
    PutWord(b + 16, static_cast<unsigned>(bytesPerLine));
    PutWord(b + 18, static_cast<unsigned>(p[11] * channels));
    b[20] = static_cast<unsigned char>((p[21] & 1) | (p[22] & 1) << 1 | (p[23] & 1) << 2 | (p[24] & 1) << 3 |
                                       (p[25] & 0xF) << 4);
    b[21] = static_cast<unsigned char>((p[26] & 1) | (p[27] & 1) << 1 | (p[28] & 0x3F) << 2);
    PutWord(b + 22, p[29]);
    PutWord(b + 24, p[30]);
    return Send(owner, mode, handle, type, kWindowLength, "ProcessCommandSetScanWindowN() Fail!");
}

int SetScanWindow(HWND owner, int mode, int handle, int type, const ScanWindowParams& window)
{
    // The flag stays 1 afterwards, so later direct calls of ProcessCommandSetScanWindowN use the
    // wide form too.
    g_WideFlag = 1;
    return ProcessCommandSetScanWindowN(owner, mode, handle, type, window);
}

int ProcessCommandSetAFEGain(HWND owner, int mode, int handle, int type, const unsigned char gains[6])
{
    g_CommandBlock[0] = kCmdSetAfeGain;
    std::memcpy(g_CommandBlock + 2, gains, 6);
    return Send(owner, mode, handle, type, kAfeLength, "ProcessCommandSetAFEGain() Fail!");
}

int ProcessCommandSetStartScan(HWND owner, int mode, int handle, int type)
{
    g_CommandBlock[0] = kCmdStartScan;
    if (!Send(owner, mode, handle, type, kShortLength, "ProcessCommandSetStartScan() Fail!"))
        return 0;
    // Only a start the device accepted resets the staging.
    ResetScanDataStaging();
    return 1;
}

int ProcessCommandSetEndScan(HWND owner, int mode, int handle, int type)
{
    g_CommandBlock[0] = kCmdEndScan;
    return Send(owner, mode, handle, type, kShortLength, "ProcessCommandSetEndScan() Fail!");
}

int ProcessCommandSetExposureTime(HWND owner, int mode, int handle, int type, const unsigned short times[6])
{
    g_CommandBlock[0] = kCmdSetExposure;
    for (int i = 0; i < 6; ++i)
        PutWord(g_CommandBlock + 2 + 2 * i, times[i]);
    return Send(owner, mode, handle, type, kExposureLength, "ProcessCommandSetExposureTime() Fail!");
}

int ProcessCommandSendUserCommand(HWND owner, int mode, int handle, int type, unsigned char code,
                                  const unsigned char* payload, unsigned short payloadLength, unsigned char* reply,
                                  unsigned short replyLength)
{
    g_CommandBlock[0] = code;
    if (payload && payloadLength)
        std::memcpy(g_CommandBlock + 2, payload, payloadLength < kUserPayloadLimit ? payloadLength : kUserPayloadLimit);
    if (!Send(owner, mode, handle, type, kUserLength, "ProcessCommandSendUserCommand() Fail!"))
        return 0;
    // replyLength counts the status byte, which is not handed on: 5 copies the four bytes
    // g_Reply[1] to g_Reply[4].
    const unsigned short n = replyLength < kCommandBlockSize ? replyLength : kCommandBlockSize;
    if (reply && n > 1)
        std::memcpy(reply, g_Reply + 1, n - 1);
    return 1;
}

// Polls without a pause, so the time until it gives up depends on how long the commands take. Mode
// 0 keeps busy answers from raising boxes; a transport failure counts as busy too.
int WaitDeviceReady(HWND, int, int handle, int type, int)
{
    for (int poll = 0; poll < kReadyPollLimit; ++poll)
        if (ProcessCommandSendUserCommand(nullptr, 0, handle, type, kCmdReadyPoll, nullptr, 0, nullptr, 0))
            return 1;
    return 0;
}
