// The device library's exported interface. Every IO_ function is a plain
// __cdecl C function under its undecorated name; 16-bit arguments travel as
// 32-bit values whose low half the callee reads.
#pragma once

#include <windows.h>

#include "scan_settings.h"

// The whole-page scan loop's block callback: the block as a movable global
// memory handle (unlocked during the call), the rows delivered in it, and 1.
typedef int(__cdecl* BlockCallback)(HGLOBAL block, int rows, int one);

// The 34 functions the data source binds by name, in its table's order:
// X(name, result type, parameter list).
#define IO_BOUND_FUNCTIONS(X)                                                                              \
    X(IO_StartScan, int, (void))                                                                           \
    X(IO_EndScan, int, (void))                                                                             \
    X(IO_ResetHardware, void, (void))                                                                      \
    X(IO_ProcessPaperJam, void, (void))                                                                    \
    X(IO_TrueColor, int, (void))                                                                           \
    X(IO_StartScanPage, int, (const ScanSettings* settings, int* width, int* height))                      \
    X(IO_GetPageDimension, int, (const ScanSettings* settings, int* width, int* height))                   \
    X(IO_EndScanPage, int, (void))                                                                         \
    X(IO_ResolutionInfo, int, (short* first, short* second, short* third))                                 \
    X(IO_DoCalibration, int, (void))                                                                       \
    X(IO_CalibrateScanner, int, (short paperSource))                                                       \
    X(IO_FeedOn, int, (void))                                                                              \
    X(IO_FeedPage, int, (void))                                                                            \
    X(IO_FeedBack, int, (int ms, int speed))                                                               \
    X(IO_Clean, int, (void))                                                                               \
    X(IO_IsPaperOn, int, (void))                                                                           \
    X(IO_IsButtonOn, int, (void))                                                                          \
    X(IO_IsButtonDown, short, (void))                                                                      \
    X(IO_GetImageBlock, short, (void* buffer, short rows, const ScanSettings* settings, int width, int height)) \
    X(IO_GetHalftonePattern, void, (void* a, void* b))                                                     \
    X(IO_GetPatternData, int, (void* a, void* b, void* c, void* d))                                        \
    X(IO_AdjustChannelValue, int,                                                                          \
      (unsigned char* table, short bright, short contrast, short gamma, short highlight, short shadow))    \
    X(IO_HardwareCheck, int,                                                                               \
      (char* modelName, char* interfaceType, char* attach, char* versionMajor, char* versionMinor,         \
       short* a, short* b, short* c))                                                                      \
    X(IO_HasScanner, int, (const char* modelId))                                                           \
    X(IO_IsCalibrationNeeded, int, (void))                                                                 \
    X(IO_IsCapableOf, int, (short code))                                                                   \
    X(IO_IsADFAttached, int, (void))                                                                       \
    X(IO_IsTransA4Attached, int, (void))                                                                   \
    X(IO_IsTransA5Attached, int, (void))                                                                   \
    X(IO_IsSlideAttached, int, (void))                                                                     \
    X(IO_GetPaperNames, short, (char* names))                                                              \
    X(IO_GetFilterNames, short, (char* names))                                                             \
    X(IO_GetPreviewResolution, int, (short paperSource))                                                   \
    X(IO_GetDriverName, void, (char* name))

// The exports the data source does not bind.
#define IO_UNBOUND_FUNCTIONS(X)                                                                            \
    X(IO_QEMScanner, int, (void))                                                                          \
    X(IO_StartUp, void, (void))                                                                            \
    X(IO_CalibrateScanner2, int, (short paperSource))                                                      \
    X(IO_IsTransA5Attathed, int, (void))                                                                   \
    X(IO_IsTransA4Attathed, int, (void))                                                                   \
    X(IO_IsSlideAttathed, int, (void))                                                                     \
    X(IO_FeedOn_S, int, (int steps))                                                                       \
    X(IO_FeedPaperBack, int, (int ms))                                                                     \
    X(IO_FeedBack_S, int, (int steps))                                                                     \
    X(IO_IsPaperOn2, int, (void))                                                                          \
    X(IO_SensorState, int, (void))                                                                         \
    X(IO_ReverseMotor, int, (int normal))                                                                  \
    X(IO_Step, int, (int steps, int speed))                                                                \
    X(IO_SetLED, int, (int a, int b))                                                                      \
    X(IO_SetLED2, int, (int a, int b))                                                                     \
    X(IO_Beep, int, (void))                                                                                \
    X(IO_FindFirstLine, int, (void))                                                                       \
    X(IO_GetVidPid, int, (int* vendorId, int* productId))                                                  \
    X(IO_Scan_New, void,                                                                                   \
      (short mode, short dpi, short totalLines, short linesPerBlock, BlockCallback callback, short top,    \
       short bottom, short left, short right))                                                             \
    X(IO_Scan, void, (short mode, short dpi, short totalLines, short linesPerBlock, BlockCallback callback)) \
    X(IO_AbortScan, void, (void))                                                                          \
    X(SetFunc, void, (BlockCallback callback))

// Pointer types, e.g. PFN_IO_HasScanner.
#define IO_DECLARE_POINTER(name, result, params) typedef result(__cdecl* PFN_##name) params;
// Each table row becomes one typedef: X(IO_FeedBack, int, (int ms, int speed)) turns into typedef
// int(__cdecl* PFN_IO_FeedBack)(int ms, int speed). The parameter list sits in its own parentheses
// so that its commas do not split the macro argument. Code that looks an export up by name casts
// the address to this type, and no compiler check covers that cast, so a wrong row would corrupt
// arguments or results at run time. The rows keep the order of the binding table, and
// kBoundDeviceFunctionCount is written by hand, so a row added or removed here has to change that
// 34 as well.
IO_BOUND_FUNCTIONS(IO_DECLARE_POINTER)
IO_UNBOUND_FUNCTIONS(IO_DECLARE_POINTER)
#undef IO_DECLARE_POINTER

const int kBoundDeviceFunctionCount = 34;

// Prototypes for the libraries that implement the exports; each library lists
// what it exports in its .def file.
#ifdef IO_DECLARE_EXPORTS
#define IO_DECLARE_EXPORT(name, result, params) extern "C" result __cdecl name params;
// A source file defines IO_DECLARE_EXPORTS before including this header to get prototypes from the
// same rows, for example extern "C" int __cdecl IO_FeedOn(void). Since the prototype comes first,
// a later definition in that file takes its C linkage from it and keeps an unmangled name, and a
// definition with another result or parameter list fails to compile instead of drifting away from
// the PFN_ types. A prototype neither exports a function nor needs a body unless something calls
// it, so a library may implement just part of the two lists.
IO_BOUND_FUNCTIONS(IO_DECLARE_EXPORT)
IO_UNBOUND_FUNCTIONS(IO_DECLARE_EXPORT)
#undef IO_DECLARE_EXPORT
#endif
