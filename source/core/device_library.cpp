/*
 * Picks a scanner library from the profile, loads it and passes device calls on to it.
 * FindDeviceLibrary stores the module handle in theApp, BindDeviceFunctions then fills the
 * function table from that handle, and FreeDeviceLibrary undoes both. The wrappers get the table
 * through Table(), which yields null while no library is loaded, and test the entry they need
 * before calling it. A missing library or export therefore turns into a default result or a
 * skipped call.
 */
#include "device_library.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "data_source_app.h"

const char kFallbackLibraryName[] = "VX_210.dll";

namespace {

const char kDriversSection[] = "Drivers";
const char kNoDriver[] = "NODRIVER";

std::string DriverKey(int n)
{
    char key[16];
    // Pads to two digits: 3 gives "Driver03", 12 gives "Driver12".
    snprintf(key, sizeof(key), "Driver%02d", n);
    return key;
}

// A "Drivers" value with its trailing white space removed.
std::string ReadDriver(int n)
{
    std::string value = theApp.GetProfileString(kDriversSection, DriverKey(n).c_str(), kNoDriver);
    // Trailing blanks would otherwise become part of the path to load and would also keep
    // "NODRIVER" from matching.
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r' ||
                              value.back() == '\n'))
        value.pop_back();
    return value;
}

bool IsNoDriver(const std::string& value)
{
    return lstrcmpiA(value.c_str(), kNoDriver) == 0;
}

// Tests the handle, not the entries: between loading and binding the table is available but its
// entries are still null, so callers must check each entry they use.
const DeviceFunctionTable* Table()
{
    return theApp.m_hDeviceLib ? &theApp.m_DeviceFunctions : nullptr;
}

}  // namespace

// On success the caller owns the module reference; a rejected library is unloaded here.
HMODULE ProbeDeviceLibrary(const char* path)
{
    HMODULE lib = LoadLibraryA(path);
    if (!lib)
        return nullptr;

    bool accepted = false;
    // IO_HardwareCheck is asked only when the IO_HasScanner export is absent. A "no" from
    // IO_HasScanner is final.
    if (auto hasScanner = reinterpret_cast<PFN_IO_HasScanner>(GetProcAddress(lib, "IO_HasScanner"))) {
        accepted = hasScanner(kModelId) != 0;
    } else if (auto check = reinterpret_cast<PFN_IO_HardwareCheck>(GetProcAddress(lib, "IO_HardwareCheck"))) {
        // Separate zeroed buffers, each with room to spare; what the library
        // writes is not used.
        char model[128] = {}, iface[64] = {}, attach[160] = {}, major[32] = {}, minor[32] = {};
        short a = 0, b = 0, c = 0;
        accepted = check(model, iface, attach, major, minor, &a, &b, &c) != 0;
    }
    if (!accepted) {
        FreeLibrary(lib);
        return nullptr;
    }
    return lib;
}

bool FindDeviceLibrary()
{
    int n = 0;
    std::string value = ReadDriver(0);
    const std::string driver00 = value;
    // Remembers Driver00 so that a later key naming the same library can be passed over.
    const std::string first = IsNoDriver(value) ? std::string() : value;

    HMODULE lib = nullptr;
    while (!lib) {
        // A missing key reads as "NODRIVER" through the default in ReadDriver, so the first gap in
        // the numbering ends the search and later keys are not looked at.
        if (IsNoDriver(value))
            break;
        lib = ProbeDeviceLibrary(value.c_str());
        if (lib)
            break;
        ++n;
        value = ReadDriver(n);
        // Passes over an entry that repeats Driver00, which has already been probed. With
        // Driver00=A, Driver01=A, Driver02=B, the loop probes A, steps past Driver01 and probes B
        // with n at 2.
        if (lstrcmpiA(value.c_str(), first.c_str()) == 0) {
            ++n;
            value = ReadDriver(n);
        }
    }

    if (lib) {
        // The accepted library is tried first next time; the one it displaces
        // takes its key, so no configured library is lost.
        if (n > 0) {
            // In the same example, if B is accepted, Driver00 becomes B and Driver02 becomes A.
            // With n at 0 the accepted library already holds the first key and nothing is written.
            theApp.WriteProfileString(kDriversSection, "Driver00", value.c_str());
            theApp.WriteProfileString(kDriversSection, DriverKey(n).c_str(), driver00.c_str());
        }
        theApp.m_hDeviceLib = lib;
        return true;
    }

    // No listed library answered for a scanner. Load Driver00 or the default library without
    // probing, so the source can still come up with its scanner absent.
    value = ReadDriver(0);
    lib = LoadLibraryA(IsNoDriver(value) ? kFallbackLibraryName : value.c_str());
    if (!lib) {
        MessageBoxA(nullptr, value.c_str(), "load dll failure!", MB_OK);
        return false;
    }
    theApp.m_hDeviceLib = lib;
    return true;
}

// Needs m_hDeviceLib to be set first. An export the library lacks leaves its entry null, which the
// wrappers treat as "not supported".
void BindDeviceFunctions()
{
    DeviceFunctionTable& t = theApp.m_DeviceFunctions;
// One name serves as table field, PFN_ type suffix and export string, so all three must stay
// spelled alike.
#define IO_BIND_ENTRY(name, result, params) \
    t.name = reinterpret_cast<PFN_##name>(GetProcAddress(theApp.m_hDeviceLib, #name));
    IO_BOUND_FUNCTIONS(IO_BIND_ENTRY)
#undef IO_BIND_ENTRY
}

void FreeDeviceLibrary()
{
    if (theApp.m_hDeviceLib) {
        FreeLibrary(theApp.m_hDeviceLib);
        theApp.m_hDeviceLib = nullptr;
    }
    // The old entries point into the unloaded module. Zeroing them, and the handle above, sends
    // later calls to their defaults and makes a second free harmless.
    memset(&theApp.m_DeviceFunctions, 0, sizeof(theApp.m_DeviceFunctions));
}

int DeviceHasScanner(const char* modelId)
{
    const DeviceFunctionTable* t = Table();
    if (!t)
        return 0;
    if (t->IO_HasScanner)
        return t->IO_HasScanner(modelId);
    // A library without the factory is asked the way the probe asks it.
    char model[128] = {}, iface[64] = {}, attach[160] = {}, major[32] = {}, minor[32] = {};
    short a = 0, b = 0, c = 0;
    return DeviceHardwareCheck(model, iface, attach, major, minor, &a, &b, &c);
}

int DeviceHardwareCheck(char* modelName, char* interfaceType, char* attach, char* versionMajor,
                        char* versionMinor, short* a, short* b, short* c)
{
    const DeviceFunctionTable* t = Table();
    if (!t || !t->IO_HardwareCheck)
        return 0;
    return t->IO_HardwareCheck(modelName, interfaceType, attach, versionMajor, versionMinor, a, b, c);
}

int DeviceStartScan()
{
    const DeviceFunctionTable* t = Table();
    return t && t->IO_StartScan ? t->IO_StartScan() : 0;
}

void DeviceEndScan()
{
    const DeviceFunctionTable* t = Table();
    if (t && t->IO_EndScan)
        t->IO_EndScan();
}

bool IsColorCapable()
{
    const DeviceFunctionTable* t = Table();
    if (!t)
        return false;
    // The general capability query takes precedence; IO_TrueColor is consulted only in libraries
    // without it. With neither, the scanner counts as not color capable.
    if (t->IO_IsCapableOf)
        return t->IO_IsCapableOf(DEVCAP_COLOR) != 0;
    return t->IO_TrueColor && t->IO_TrueColor() != 0;
}

bool IsFeederCapable()
{
    const DeviceFunctionTable* t = Table();
    if (!t)
        return false;
    if (t->IO_IsCapableOf)
        return t->IO_IsCapableOf(DEVCAP_FEEDER) != 0;
    // A loaded library that cannot be asked is assumed to have a feeder, the opposite of the color
    // default.
    return true;
}

int DeviceGetPageDimension(const ScanSettings* settings, int* width, int* height)
{
    const DeviceFunctionTable* t = Table();
    if (!t)
        return 0;
    if (t->IO_GetPageDimension)
        return t->IO_GetPageDimension(settings, width, height);
    // Older libraries only tell the page size by starting a page.
    DeviceStartScanPage(settings, width, height);
    // The page was started just to learn its size, so it is ended at once rather than left open
    // for the real scan.
    DeviceEndScanPage();
    return 1;
}

int DeviceStartScanPage(const ScanSettings* settings, int* width, int* height)
{
    const DeviceFunctionTable* t = Table();
    return t && t->IO_StartScanPage ? t->IO_StartScanPage(settings, width, height) : 0;
}

void DeviceEndScanPage()
{
    const DeviceFunctionTable* t = Table();
    if (t && t->IO_EndScanPage)
        t->IO_EndScanPage();
}

short DeviceGetImageBlock(void* buffer, short rows, const ScanSettings* settings, int width, int height)
{
    const DeviceFunctionTable* t = Table();
    return t && t->IO_GetImageBlock ? t->IO_GetImageBlock(buffer, rows, settings, width, height) : 0;
}

int DeviceFeedPage()
{
    const DeviceFunctionTable* t = Table();
    return t && t->IO_FeedPage ? t->IO_FeedPage() : 0;
}

int DeviceIsCalibrationNeeded()
{
    const DeviceFunctionTable* t = Table();
    if (!t)
        return 0;
    // Unlike the other wrappers, this one tells the user about a missing entry before answering
    // "not needed".
    if (!t->IO_IsCalibrationNeeded) {
        AfxMessageBox("function not found");
        return 0;
    }
    return t->IO_IsCalibrationNeeded();
}

int DeviceIsPaperOn()
{
    const DeviceFunctionTable* t = Table();
    return t && t->IO_IsPaperOn ? t->IO_IsPaperOn() : 0;
}

int GetMaxResolution()
{
    const DeviceFunctionTable* t = Table();
    // Starting at 200 covers a missing entry, and the floor below covers low answers: 150 gives
    // 200, 600 stays 600. The second and third values are ignored.
    short first = 200, second = 0, third = 0;
    if (t && t->IO_ResolutionInfo)
        t->IO_ResolutionInfo(&first, &second, &third);
    return first < 200 ? 200 : first;
}

int FilterCount()
{
    const DeviceFunctionTable* t = Table();
    if (!t || !t->IO_GetFilterNames)
        return 0;
    // The library needs somewhere to write the names; just its return value is passed on.
    char names[260] = {};
    return t->IO_GetFilterNames(names);
}

int PreviewResolution(short paperSource)
{
    const DeviceFunctionTable* t = Table();
    // Falls back to 50 dpi when the library cannot say. Reported values under 30 are raised, so 20
    // gives 30.
    int dpi = t && t->IO_GetPreviewResolution ? t->IO_GetPreviewResolution(paperSource) : 50;
    return dpi < 30 ? 30 : dpi;
}

int DeviceCalibrateScanner(short paperSource)
{
    const DeviceFunctionTable* t = Table();
    if (!t)
        return 0;
    if (t->IO_CalibrateScanner)
        return t->IO_CalibrateScanner(paperSource);
    // The older calibration entry takes no argument, so paperSource has no effect on this path.
    return t->IO_DoCalibration ? t->IO_DoCalibration() : 0;
}

void DeviceClean()
{
    const DeviceFunctionTable* t = Table();
    if (t && t->IO_Clean)
        t->IO_Clean();
}

void DeviceFeedOn()
{
    const DeviceFunctionTable* t = Table();
    if (t && t->IO_FeedOn)
        t->IO_FeedOn();
}

void DeviceProcessPaperJam()
{
    const DeviceFunctionTable* t = Table();
    if (t && t->IO_ProcessPaperJam)
        t->IO_ProcessPaperJam();
}

void DeviceAdjustChannelValue(unsigned char* table, short bright, short contrast, short gamma, short highlight,
                              short shadow)
{
    // Without the entry the caller's table is left exactly as it was passed in.
    const DeviceFunctionTable* t = Table();
    if (t && t->IO_AdjustChannelValue)
        t->IO_AdjustChannelValue(table, bright, contrast, gamma, highlight, shadow);
}
