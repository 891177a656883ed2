// What the process holds, counted from the outside of the code under test:
// kernel handles, committed private memory, GDI objects and windows.
#pragma once

#include <cstddef>

struct ProcessResources {
    int kernelHandles;
    size_t privateBytes;
    int gdiObjects;
    int windows;
};

// Wine answers GetProcessHandleCount and GetGuiResources with 0, so handles
// and GDI objects are counted by probing every value they can take.
ProcessResources MeasureProcess();
