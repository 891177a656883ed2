#include "process_resources.h"

#include <windows.h>

namespace {

// Kernel handles are multiples of 4 and handed out lowest first; past the
// highest one in use there is only a short run of free values.
int CountKernelHandles()
{
    const ULONG_PTR kLastProbed = 0x8000;
    int count = 0;
    for (ULONG_PTR value = 4; value <= kLastProbed; value += 4) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags))
            ++count;
    }
    return count;
}

size_t CountPrivateBytes()
{
    size_t bytes = 0;
    MEMORY_BASIC_INFORMATION info;
    const char* address = nullptr;
    while (VirtualQuery(address, &info, sizeof info) == sizeof info) {
        if (info.State == MEM_COMMIT && info.Type == MEM_PRIVATE)
            bytes += info.RegionSize;
        const char* next = static_cast<const char*>(info.BaseAddress) + info.RegionSize;
        if (next <= address)
            break;
        address = next;
    }
    return bytes;
}

// A GDI handle's low word is its table index; a handle given as the index
// alone still names the object.
int CountGdiObjects()
{
    int count = 0;
    for (ULONG_PTR index = 1; index <= 0xFFFF; ++index)
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0)
            ++count;
    return count;
}

BOOL CALLBACK CountChild(HWND, LPARAM counter)
{
    ++*reinterpret_cast<int*>(counter);
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM counter)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId()) {
        ++*reinterpret_cast<int*>(counter);
        EnumChildWindows(window, CountChild, counter);
    }
    return TRUE;
}

int CountWindows()
{
    int count = 0;
    EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&count));
    for (HWND w = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
         w = FindWindowExA(HWND_MESSAGE, w, nullptr, nullptr))
        CountTopLevel(w, reinterpret_cast<LPARAM>(&count));
    return count;
}

}  // namespace

ProcessResources MeasureProcess()
{
    ProcessResources r;
    r.kernelHandles = CountKernelHandles();
    r.privateBytes = CountPrivateBytes();
    r.gdiObjects = CountGdiObjects();
    r.windows = CountWindows();
    return r;
}
