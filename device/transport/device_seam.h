// The device library's only way to the scanner's drivers, the port hardware
// and the clock: the Win32 calls it makes, one virtual each. A build links
// exactly one implementation (the real one, or the simulator's), and
// DeviceSeam() returns it.
#pragma once

#include <windows.h>

#include <setupapi.h>

class CDeviceSeam {
public:
    virtual ~CDeviceSeam() {}

    // CreateFileA without security attributes or template.
    virtual HANDLE CreateFileA(const char* path, DWORD access, DWORD share, DWORD disposition, DWORD flags) = 0;
    // Synchronous calls: no OVERLAPPED.
    virtual BOOL DeviceIoControl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                                 DWORD* returned) = 0;
    virtual BOOL ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* read) = 0;
    virtual BOOL WriteFile(HANDLE file, const void* buffer, DWORD size, DWORD* written) = 0;
    virtual BOOL CloseHandle(HANDLE handle) = 0;
    virtual DWORD GetLastError() = 0;
    virtual void Sleep(DWORD ms) = 0;
    virtual DWORD GetTickCount() = 0;

    // The device interfaces of one class: no enumerator, no parent window,
    // no device information element.
    virtual HDEVINFO SetupDiGetClassDevsA(const GUID* classGuid, DWORD flags) = 0;
    virtual BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, const GUID* classGuid, DWORD member,
                                             SP_DEVICE_INTERFACE_DATA* data) = 0;
    virtual BOOL SetupDiGetDeviceInterfaceDetailA(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                                  SP_DEVICE_INTERFACE_DETAIL_DATA_A* detail, DWORD size,
                                                  DWORD* required) = 0;
    virtual BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) = 0;

    virtual BOOL GetVersionExA(OSVERSIONINFOA* info) = 0;

    // Port input and output instructions, for systems that let a program
    // reach the port hardware directly.
    virtual unsigned char PortInByte(unsigned short port) = 0;
    virtual void PortOutByte(unsigned short port, unsigned char value) = 0;
    virtual unsigned short PortInWord(unsigned short port) = 0;
    virtual void PortOutWord(unsigned short port, unsigned short value) = 0;
};

CDeviceSeam& DeviceSeam();
