// The parallel-port side of the command library: the port's registers, the
// two ways of reaching them (port instructions on Windows 4.10, the port
// driver "\\.\GpdDec" on Windows 5), the register helpers and the command
// handshake. Every wait is bounded: after kPortWaitLimit polls it gives up
// and reports 0.
#pragma once

#include <windows.h>

struct ParallelPortTable {
    unsigned short data;
    unsigned short status;
    unsigned short control;
    unsigned short eppAddress;
    unsigned short eppData;
    unsigned short extra[3];  // base + 5 to base + 7
    unsigned short base;
    unsigned short ecpFifo;
    unsigned short ecr;
    int savedEcpMode;  // kept by the start-scan command for the end-scan command
};
extern ParallelPortTable g_ParallelPort;

enum PortAccessModeValue {
    PORT_ACCESS_NONE = 0,
    PORT_ACCESS_DIRECT = 0x410,   // Windows 4.10: port instructions
    PORT_ACCESS_DRIVER = 0x2000,  // Windows 5.x: the port driver
};
extern int g_PortAccessMode;

const char kPortDriverPath[] = "\\\\.\\GpdDec";
const DWORD kIoctlPortReadByte = 0x9C406400;
const DWORD kIoctlPortWriteByte = 0x9C40A440;
const DWORD kIoctlPortReadBuffer = 0x9C406484;

const long kPortWaitLimit = 100000;

void FillParallelPortTable(int base);
// From the major and minor version the system reports.
int PortAccessModeFor(DWORD major, DWORD minor);

unsigned char PortReadByte(unsigned short port);
int PortWriteByte(unsigned short port, unsigned char value);
int PortReadBytes(unsigned short port, unsigned char* buffer, unsigned long count);
int PortReadWords(unsigned short port, unsigned short* buffer, unsigned long count);

void PortDelay(long count);
int WaitPortReady();
int ClearEppTimeout();
void SetControlIdle();
void SetControlRead();
int SetEcpMode(int mode);
int GetEcpMode();
int SetEcrFlags();
unsigned char WriteIndexedRegister(int type, unsigned char index, unsigned char value);
unsigned char ReadIndexedRegister(int type, unsigned char index);

// Waits of the protocol: 1 when the condition came within the bound.
int WaitStatusClear(unsigned char mask);
int WaitStatusSet(unsigned char mask);
int WaitEcrSet(unsigned char mask);
int WaitEcrClear(unsigned char mask);

int SendParallelCommand(int type, unsigned char command);
// The executor for the parallel types: 1 when every handshake completed.
int ExecuteParallelCommand(int type, const unsigned char* block, unsigned short length);
int ReadParallel(int type, unsigned short lineLength, unsigned char* buffer, unsigned long count,
                 unsigned long* read);
