#include "cmdlib_port_io.h"

#include "cmdlib_device.h"
#include "device_seam.h"
#include "parallel_handshake.h"

ParallelPortTable g_ParallelPort;
int g_PortAccessMode = PORT_ACCESS_NONE;

namespace {

const unsigned short kEcpFifoOffset = 0x400;
const unsigned short kEcrOffset = 0x402;
const long kDelayTurnsPerCount = 1000;

const unsigned char kControlIdle = 0x05;
const unsigned char kControlRead = 0x24;
const unsigned char kControlReadStrobe = 0x26;
const unsigned char kControlAddressStrobe = 0x0D;
const unsigned char kControlDataStrobe = 0x07;
const unsigned char kControlAddressRead = 0x2C;
const unsigned char kStatusBusy = 0x20;   // bit 5
const unsigned char kStatusAck = 0x80;    // bit 7
const unsigned char kStatusReady = 0x10;  // bit 4
const unsigned char kEcrFifoEmpty = 0x01;

const unsigned char kCmdWindow = 0x20;
const unsigned char kCmdWindowEnd = 0x22;
const unsigned char kCmdStartScan = 0x43;
const unsigned char kCmdEndScan = 0x42;
const unsigned short kWindowBytes = 19;  // block bytes 1 to 19

// The driver's window: port number AND 7 (AND 6 for buffer reads).
HANDLE OpenPortDriver()
{
    return DeviceSeam().CreateFileA(kPortDriverPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    OPEN_EXISTING, 0);
}

int DriverControl(DWORD code, DWORD port, void* out, DWORD outSize)
{
    HANDLE driver = OpenPortDriver();
    if (driver == INVALID_HANDLE_VALUE)
        return 0;
    DWORD got = 0;
    BOOL ok = DeviceSeam().DeviceIoControl(driver, code, &port, sizeof port, out, outSize, &got);
    DeviceSeam().CloseHandle(driver);
    return ok ? 1 : 0;
}

void Control(unsigned char value) { PortWriteByte(g_ParallelPort.control, value); }
unsigned char Status() { return PortReadByte(g_ParallelPort.status); }

void Strobe(unsigned char middle)
{
    Control(kControlIdle);
    Control(middle);
    Control(kControlIdle);
}

// Polls the register until it answers the byte, within the bound.
int WaitHandshake(int type, unsigned char expected)
{
    for (long poll = 0; poll < kPortWaitLimit; ++poll)
        if (ReadIndexedRegister(type, kParallelHandshakeRegister) == expected)
            return 1;
    return 0;
}

int ReadAddressRegister(int type, unsigned char* address)
{
    if (type == CMDLIB_EPP) {
        *address = PortReadByte(g_ParallelPort.eppAddress);
        return 1;
    }
    Control(kControlAddressRead);
    int ok = WaitStatusClear(kStatusAck);
    *address = PortReadByte(g_ParallelPort.data);
    Control(kControlRead);
    Control(kControlIdle);
    return ok;
}

int StartScanEcpBefore()
{
    g_ParallelPort.savedEcpMode = GetEcpMode();
    Control(static_cast<unsigned char>(PortReadByte(g_ParallelPort.control) | 4));
    return 1;
}

int StartScanEcpAfter()
{
    Control(static_cast<unsigned char>(PortReadByte(g_ParallelPort.control) & ~4));
    int ok = WaitStatusSet(kStatusReady);
    Control(0x20);
    SetEcpMode(3);
    SetEcrFlags();
    return ok;
}

int EndScanEcp()
{
    Control(static_cast<unsigned char>((PortReadByte(g_ParallelPort.control) & 0xF4) | 4));
    int ok = WaitStatusSet(kStatusBusy);
    long drained = 0;
    while (ok && !(PortReadByte(g_ParallelPort.ecr) & kEcrFifoEmpty)) {
        PortReadByte(g_ParallelPort.ecpFifo);
        if (++drained >= kPortWaitLimit)
            ok = 0;
    }
    Control(static_cast<unsigned char>((PortReadByte(g_ParallelPort.control) & 0xDE) | 2));
    PortWriteByte(g_ParallelPort.ecpFifo, kCmdEndScan);
    PortDelay(100);
    ok = WaitEcrSet(kEcrFifoEmpty) && ok;
    ok = WaitStatusClear(kStatusReady) && ok;
    SetEcpMode(g_ParallelPort.savedEcpMode);
    Control(kControlIdle);
    return ok;
}

}  // namespace

void FillParallelPortTable(int base)
{
    const unsigned short b = static_cast<unsigned short>(base);
    g_ParallelPort.data = b;
    g_ParallelPort.status = static_cast<unsigned short>(b + 1);
    g_ParallelPort.control = static_cast<unsigned short>(b + 2);
    g_ParallelPort.eppAddress = static_cast<unsigned short>(b + 3);
    g_ParallelPort.eppData = static_cast<unsigned short>(b + 4);
    for (int i = 0; i < 3; ++i)
        g_ParallelPort.extra[i] = static_cast<unsigned short>(b + 5 + i);
    g_ParallelPort.base = b;
    g_ParallelPort.ecpFifo = static_cast<unsigned short>(b + kEcpFifoOffset);
    g_ParallelPort.ecr = static_cast<unsigned short>(b + kEcrOffset);
}

int PortAccessModeFor(DWORD major, DWORD minor)
{
    if (major == 4 && minor == 10)
        return PORT_ACCESS_DIRECT;
    if (major == 5)
        return PORT_ACCESS_DRIVER;
    return PORT_ACCESS_NONE;
}

unsigned char PortReadByte(unsigned short port)
{
    if (g_PortAccessMode == PORT_ACCESS_DIRECT)
        return DeviceSeam().PortInByte(port);
    if (g_PortAccessMode != PORT_ACCESS_DRIVER)
        return 0;
    unsigned char value = 0;
    return DriverControl(kIoctlPortReadByte, port & 7, &value, 1) ? value : 0;
}

int PortWriteByte(unsigned short port, unsigned char value)
{
    if (g_PortAccessMode == PORT_ACCESS_DIRECT) {
        DeviceSeam().PortOutByte(port, value);
        return 1;
    }
    if (g_PortAccessMode != PORT_ACCESS_DRIVER)
        return 0;
    return DriverControl(kIoctlPortWriteByte, port & 7, &value, 1);
}

// The driver answers two bytes per byte asked; only the low byte of each
// pair is the port's, and the pairs land in scratch so the caller's buffer
// gets count bytes and no more.
int PortReadBytes(unsigned short port, unsigned char* buffer, unsigned long count)
{
    if (g_PortAccessMode == PORT_ACCESS_DIRECT) {
        for (unsigned long i = 0; i < count; ++i)
            buffer[i] = DeviceSeam().PortInByte(port);
        return 1;
    }
    if (g_PortAccessMode != PORT_ACCESS_DRIVER || count == 0)
        return 0;
    unsigned char* scratch = new unsigned char[count * 2]();
    int ok = DriverControl(kIoctlPortReadBuffer, port & 6, scratch, count * 2);
    for (unsigned long i = 0; i < count; ++i)
        buffer[i] = scratch[2 * i];
    delete[] scratch;
    return ok;
}

int PortReadWords(unsigned short port, unsigned short* buffer, unsigned long count)
{
    if (g_PortAccessMode == PORT_ACCESS_DIRECT) {
        for (unsigned long i = 0; i < count; ++i)
            buffer[i] = DeviceSeam().PortInWord(port);
        return 1;
    }
    if (g_PortAccessMode != PORT_ACCESS_DRIVER)
        return 0;
    return DriverControl(kIoctlPortReadBuffer, port & 6, buffer, count * 2);
}

void PortDelay(long count)
{
    for (volatile long turn = 0; turn < count * kDelayTurnsPerCount; turn = turn + 1) {
    }
}

int WaitStatusClear(unsigned char mask)
{
    for (long poll = 0; poll < kPortWaitLimit; ++poll)
        if (!(Status() & mask))
            return 1;
    return 0;
}

int WaitStatusSet(unsigned char mask)
{
    for (long poll = 0; poll < kPortWaitLimit; ++poll)
        if (Status() & mask)
            return 1;
    return 0;
}

int WaitEcrSet(unsigned char mask)
{
    for (long poll = 0; poll < kPortWaitLimit; ++poll)
        if (PortReadByte(g_ParallelPort.ecr) & mask)
            return 1;
    return 0;
}

int WaitEcrClear(unsigned char mask)
{
    for (long poll = 0; poll < kPortWaitLimit; ++poll)
        if (!(PortReadByte(g_ParallelPort.ecr) & mask))
            return 1;
    return 0;
}

int WaitPortReady() { return WaitStatusClear(kStatusBusy); }

int ClearEppTimeout()
{
    PortWriteByte(g_ParallelPort.status, static_cast<unsigned char>(Status() | 1));
    return 1;
}

void SetControlIdle() { Control(kControlIdle); }
void SetControlRead() { Control(kControlRead); }

int SetEcpMode(int mode)
{
    unsigned char ecr = PortReadByte(g_ParallelPort.ecr);
    PortWriteByte(g_ParallelPort.ecr, static_cast<unsigned char>((mode << 5) | (ecr & 0x1F)));
    return 1;
}

int GetEcpMode() { return PortReadByte(g_ParallelPort.ecr) >> 5; }

int SetEcrFlags()
{
    unsigned char ecr = PortReadByte(g_ParallelPort.ecr);
    PortWriteByte(g_ParallelPort.ecr, static_cast<unsigned char>((ecr & 0xE0) | 0x14));
    return 1;
}

unsigned char WriteIndexedRegister(int type, unsigned char index, unsigned char value)
{
    if (type == CMDLIB_EPP) {
        Control(kControlIdle);
        PortWriteByte(g_ParallelPort.eppAddress, index);
        PortWriteByte(g_ParallelPort.eppData, value);
        return value;
    }
    PortWriteByte(g_ParallelPort.data, index);
    Strobe(kControlAddressStrobe);
    PortWriteByte(g_ParallelPort.data, value);
    Strobe(kControlDataStrobe);
    PortDelay(10);
    return value;
}

unsigned char ReadIndexedRegister(int type, unsigned char index)
{
    if (type == CMDLIB_EPP) {
        Control(kControlIdle);
        PortWriteByte(g_ParallelPort.eppAddress, index);
        Control(kControlRead);
        unsigned char value = PortReadByte(g_ParallelPort.eppData);
        Control(kControlIdle);
        return value;
    }
    PortWriteByte(g_ParallelPort.data, index);
    Strobe(kControlAddressStrobe);
    Control(kControlRead);
    Control(kControlReadStrobe);
    WaitStatusClear(kStatusAck);
    unsigned char value = PortReadByte(g_ParallelPort.data);
    Control(kControlRead);
    Control(kControlIdle);
    return value;
}

int SendParallelCommand(int type, unsigned char command)
{
    Control(kControlRead);
    unsigned char address = 0;
    int ok = ReadAddressRegister(type, &address);
    if (address == kParallelHandshakeRegister)
        address = 0;
    Control(kControlIdle);
    WriteIndexedRegister(type, kParallelHandshakeRegister, command);
    ok = WaitHandshake(type, kParallelFirstAck) && ok;
    if (ok) {
        WriteIndexedRegister(type, kParallelHandshakeRegister, kParallelConfirm);
        ok = WaitHandshake(type, kParallelSecondAck);
    }
    Control(kControlIdle);
    if (type == CMDLIB_EPP) {
        PortWriteByte(g_ParallelPort.eppAddress, address);
    } else {
        PortWriteByte(g_ParallelPort.data, address);
        Strobe(kControlAddressStrobe);
    }
    return ok;
}

int ExecuteParallelCommand(int type, const unsigned char* block, unsigned short length)
{
    const unsigned char command = block[0];
    if (command == kCmdWindow) {
        if (length < kWindowBytes + 1)
            return 0;
        ClearEppTimeout();
        if (!SendParallelCommand(type, kCmdWindow) || !WaitPortReady())
            return 0;
        for (unsigned short i = 1; i <= kWindowBytes; ++i) {
            if (type == CMDLIB_EPP) {
                PortWriteByte(g_ParallelPort.eppData, block[i]);
            } else {
                PortWriteByte(g_ParallelPort.data, block[i]);
                Strobe(kControlDataStrobe);
            }
        }
        return SendParallelCommand(type, kCmdWindowEnd);
    }
    if (command == 0x23 || command == 0x24) {
        ClearEppTimeout();
        return SendParallelCommand(type, command);
    }
    if (command == kCmdStartScan) {
        if (type == CMDLIB_ECP)
            StartScanEcpBefore();
        int ok = SendParallelCommand(type, kCmdStartScan);
        if (type == CMDLIB_ECP)
            ok = StartScanEcpAfter() && ok;
        return ok;
    }
    if (command == kCmdEndScan) {
        int ok = type == CMDLIB_ECP ? EndScanEcp() : 1;
        return SendParallelCommand(type, kCmdEndScan) && ok;
    }
    return SendParallelCommand(type, command);
}

int ReadParallel(int type, unsigned short lineLength, unsigned char* buffer, unsigned long count,
                 unsigned long* read)
{
    *read = 0;
    int ok = 1;
    if (type == CMDLIB_ECP) {
        for (unsigned long i = 0; i < count && ok; ++i) {
            ok = WaitEcrClear(kEcrFifoEmpty);
            if (ok)
                buffer[i] = PortReadByte(g_ParallelPort.ecpFifo);
        }
        *read = ok ? count : 0;
        return ok;
    }
    if (lineLength == 0)
        return 0;
    SetControlRead();
    unsigned long done = 0;
    while (ok && done < count) {
        unsigned long chunk = count - done < lineLength ? count - done : lineLength;
        if (type == CMDLIB_EPP && chunk < 2)
            break;
        ok = WaitPortReady();
        if (!ok)
            break;
        if (type == CMDLIB_EPP) {
            PortReadWords(g_ParallelPort.eppData, reinterpret_cast<unsigned short*>(buffer + done), chunk / 2);
        } else {
            for (unsigned long i = 0; i < chunk; ++i) {
                Control(kControlReadStrobe);
                buffer[done + i] = PortReadByte(g_ParallelPort.data);
                Control(kControlRead);
            }
        }
        done += chunk;
    }
    SetControlIdle();
    *read = ok ? count : 0;
    return ok;
}
