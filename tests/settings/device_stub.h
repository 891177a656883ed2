// A device library made of the test program's own functions: theApp counts
// as having a library, and the three answers the settings code asks for
// (colour, highest resolution, filter count) come from the stub's fields.
#pragma once

#include <windows.h>

#include <cstring>

#include "source/core/data_source_app.h"

class CDeviceStub {
public:
    explicit CDeviceStub(bool color = true, int highestResolution = 600, int filters = 1)
    {
        s_color = color;
        s_resolution = highestResolution;
        s_filters = filters;
        theApp.m_hDeviceLib = GetModuleHandleA(nullptr);
        memset(&theApp.m_DeviceFunctions, 0, sizeof(theApp.m_DeviceFunctions));
        theApp.m_DeviceFunctions.IO_IsCapableOf = IsCapableOf;
        theApp.m_DeviceFunctions.IO_ResolutionInfo = ResolutionInfo;
        theApp.m_DeviceFunctions.IO_GetFilterNames = GetFilterNames;
    }
    ~CDeviceStub()
    {
        theApp.m_hDeviceLib = nullptr;
        memset(&theApp.m_DeviceFunctions, 0, sizeof(theApp.m_DeviceFunctions));
    }
    CDeviceStub(const CDeviceStub&) = delete;
    CDeviceStub& operator=(const CDeviceStub&) = delete;

private:
    static int __cdecl IsCapableOf(short code) { return code == DEVCAP_COLOR ? s_color : 1; }
    static int __cdecl ResolutionInfo(short* first, short* second, short* third)
    {
        *first = static_cast<short>(s_resolution);
        *second = 100;
        *third = 50;
        return 1;
    }
    static short __cdecl GetFilterNames(char* names)
    {
        strcpy(names, "Descreen");
        return static_cast<short>(s_filters);
    }

    static inline int s_color = 1;
    static inline int s_resolution = 600;
    static inline int s_filters = 1;
};
