// A device library for tests: every IO_ function logs its call with its
// arguments and answers from a script, with defaults of a healthy scanner.
// Each built variant exports a different subset (see the .def files).
#include <windows.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#define IO_DECLARE_EXPORTS
#include "shared/io_functions.h"

#include "fake_control.h"
#include "source/core/image_buffer.h"

namespace {

// Each loaded fake has its own copy of these variables, but they all map the same named block,
// which is how one log can hold the calls of several libraries in order.
HANDLE g_mapping = nullptr;
FakeSharedState* g_state = nullptr;
char g_libName[32] = "";

// Maps the block on first use. CreateFileMapping opens the block if the name already exists, so it
// doesn't matter whether the test or a fake comes first; a new one starts zeroed, with an empty
// script and log. On failure it returns null and the next call tries again.
FakeSharedState* State()
{
    if (!g_state) {
        char name[64];
        FakeStateName(name, sizeof(name));
        g_mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(FakeSharedState),
                                       name);
        if (g_mapping)
            g_state = static_cast<FakeSharedState*>(MapViewOfFile(g_mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    }
    return g_state;
}

// Entries beyond kFakeMaxLog are dropped and long texts are cut to the field's size, so a chatty
// test loses log lines but never overruns the block.
void Log(const char* format, ...)
{
    FakeSharedState* s = State();
    if (!s || s->logCount >= kFakeMaxLog)
        return;
    FakeLogEntry& e = s->log[s->logCount++];
    snprintf(e.lib, sizeof(e.lib), "%s", g_libName);
    va_list args;
    va_start(args, format);
    vsnprintf(e.call, sizeof(e.call), format, args);
    va_end(args);
}

// The scripted value of a function for this library (a script for "any fake"
// counts too), else the default.
int Result(const char* function, int defaultValue)
{
    FakeSharedState* s = State();
    if (!s)
        return defaultValue;
    int value = defaultValue;
    // The scan goes on after a match, so the last matching entry wins. With "width" scripted as
    // 100 and later as kFakeDefault, the caller's default comes back.
    for (int i = 0; i < s->scriptCount; ++i) {
        const FakeScriptEntry& e = s->script[i];
        if (strcmp(e.function, function) == 0 && (e.lib[0] == '\0' || strcmp(e.lib, g_libName) == 0))
            value = e.value == kFakeDefault ? defaultValue : e.value;
    }
    return value;
}

// The scripted value of a function's n-th call since the library was loaded
// ("IO_IsPaperOn#2"), else the function's own script, else the default.
int Answer(const char* function, int defaultValue)
{
    // The counters are static, so they start again when the library is reloaded. A slot keeps the
    // pointer it was given, which is why callers pass string literals.
    struct Counter {
        const char* function;
        int calls;
    };
    static Counter counters[16];
    Counter* c = nullptr;
    // Takes the function's own slot or the first free one. With all 16 in use by other functions,
    // c stays null and the key ends in "#0".
    for (Counter& k : counters) {
        if (!k.function || strcmp(k.function, function) == 0) {
            k.function = function;
            c = &k;
            break;
        }
    }
    char key[48];
    snprintf(key, sizeof(key), "%s#%d", function, c ? ++c->calls : 0);
    // The inner result serves as default for the numbered key. With "IO_IsPaperOn" at 1 and
    // "IO_IsPaperOn#2" at 0, three calls answer 1, 0, 1; kFakeDefault on the numbered key falls
    // back to the function's own script.
    return Result(key, Result(function, defaultValue));
}

// The page in progress: block calls and rows delivered since the page start.
int g_blockCalls = 0;
int g_rowsDelivered = 0;

// n rows of the page from g_rowsDelivered on, last scanned row first.
void FillRows(void* buffer, int n, const ScanSettings* s, int width)
{
    // Without settings the page counts as 8-bit. Modes other than 4, 1 and 64 are delivered at 1
    // bit per pixel.
    const int bits = !s ? 8 : s->scanMode == 4 ? 24 : s->scanMode == 1 || s->scanMode == 64 ? 8 : 1;
    const int bpr = BytesPerRow(bits, width);
    // Bytes of a row that carry pixels, the rest being padding. At 1 bit a width of 10 needs (10 +
    // 7) / 8 = 2 bytes.
    const int data = bits == 24 ? 3 * width : bits == 8 ? width : (width + 7) / 8;
    auto* out = static_cast<unsigned char*>(buffer);
    for (int i = 0; i < n; ++i) {
        // Rows run backwards within a block while the blocks themselves advance down the page:
        // with 10 rows delivered and n = 4, the buffer receives rows 13, 12, 11, 10.
        const int row = g_rowsDelivered + n - 1 - i;
        unsigned char* p = out + static_cast<size_t>(i) * static_cast<size_t>(bpr);
        for (int x = 0; x < bpr; ++x)
            p[x] = x < data ? FakePageByte(row, x) : 0;
    }
    // Advanced only after the loop, which computes its row numbers from the old count.
    g_rowsDelivered += n;
}

// A disk that goes away under the page: every handle of this process to a
// BMP file is closed, so the next write to it fails.
void ClosePageFiles()
{
    typedef DWORD(WINAPI * FinalPathName)(HANDLE, LPSTR, DWORD, DWORD);
    // Looked up at run time, so the library still loads on a system without this function; the
    // page files then stay open.
    auto finalPathName =
        reinterpret_cast<FinalPathName>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetFinalPathNameByHandleA"));
    if (!finalPathName)
        return;
    // Handle values are multiples of 4, so the loop simply tries each one below 0x4000. Values
    // that aren't open handles drop out at the file type test.
    for (uintptr_t v = 4; v < 0x4000; v += 4) {
        HANDLE h = reinterpret_cast<HANDLE>(v);
        if (GetFileType(h) != FILE_TYPE_DISK)
            continue;
        char path[MAX_PATH] = "";
        const DWORD n = finalPathName(h, path, sizeof(path), 0);
        // The function returns 0 on failure and the needed size when the buffer is too small; the
        // two bounds rule out both and keep path + n - 4 inside the string.
        if (n >= 4 && n < sizeof(path) && lstrcmpiA(path + n - 4, ".bmp") == 0) {
            Log("close %s", path);
            CloseHandle(h);
        }
    }
}

// Scripting "texts" as 0 leaves the caller's buffers untouched. The copy has no length limit, so
// each text must fit the smallest buffer that a caller passes.
void WriteText(char* dest, const char* function, const char* text)
{
    if (dest && Result(function, 1))
        strcpy(dest, text);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        char path[MAX_PATH];
        GetModuleFileNameA(instance, path, sizeof(path));
        const char* base = strrchr(path, '\\');
        base = base ? base + 1 : path;
        // The name has to be in place before the first Log call, which stamps it on the entry.
        snprintf(g_libName, sizeof(g_libName), "%s", base);
        // Scripts are matched with strcmp, so the name is brought to the lower case that they use.
        for (char* p = g_libName; *p; ++p)
            *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
        State();
        Log("load");
    } else if (reason == DLL_PROCESS_DETACH) {
        // Logged while the block is still mapped. The entry outlives this library only as long as
        // someone else, such as the test, holds the block open.
        Log("unload");
        if (g_state)
            UnmapViewOfFile(g_state);
        if (g_mapping)
            CloseHandle(g_mapping);
    }
    return TRUE;
}

extern "C" {

// Functions that use Answer can be scripted per call; those that use Result give the same answer
// until the script changes.
int IO_StartScan() { Log("IO_StartScan()"); return Answer("IO_StartScan", 1); }
int IO_EndScan() { Log("IO_EndScan()"); return Result("IO_EndScan", 1); }
void IO_ResetHardware() { Log("IO_ResetHardware()"); }
void IO_ProcessPaperJam() { Log("IO_ProcessPaperJam()"); }
int IO_TrueColor() { Log("IO_TrueColor()"); return Result("IO_TrueColor", 1); }

int IO_StartScanPage(const ScanSettings* s, int* width, int* height)
{
    Log("IO_StartScanPage(mode %d, res %d)", s ? s->scanMode : -1, s ? s->res : -1);
    // Block numbers and row counts are per page, so "IO_GetImageBlock#1" applies to the first
    // block of every page.
    g_blockCalls = 0;
    g_rowsDelivered = 0;
    if (width)
        *width = Result("width", 0);
    if (height)
        *height = Result("height", 0);
    return Answer("IO_StartScanPage", 1);
}

// Reads the same "width" and "height" scripts as IO_StartScanPage but leaves the page counters
// alone, so asking for the size doesn't disturb a page in progress.
int IO_GetPageDimension(const ScanSettings* s, int* width, int* height)
{
    Log("IO_GetPageDimension(mode %d, res %d)", s ? s->scanMode : -1, s ? s->res : -1);
    if (width)
        *width = Result("width", 0);
    if (height)
        *height = Result("height", 0);
    return Result("IO_GetPageDimension", 1);
}

int IO_EndScanPage() { Log("IO_EndScanPage()"); return Result("IO_EndScanPage", 1); }

int IO_ResolutionInfo(short* first, short* second, short* third)
{
    Log("IO_ResolutionInfo()");
    if (first)
        *first = static_cast<short>(Result("resolution", 600));
    if (second)
        *second = 100;
    if (third)
        *third = 50;
    return Result("IO_ResolutionInfo", 1);
}

int IO_DoCalibration() { Log("IO_DoCalibration()"); return Result("IO_DoCalibration", 1); }
int IO_CalibrateScanner(short paperSource)
{
    Log("IO_CalibrateScanner(%d)", paperSource);
    return Result("IO_CalibrateScanner", 1);
}
int IO_FeedOn() { Log("IO_FeedOn()"); return Result("IO_FeedOn", 1); }
int IO_FeedPage() { Log("IO_FeedPage()"); return Answer("IO_FeedPage", 1); }
int IO_FeedBack(int ms, int speed) { Log("IO_FeedBack(%d, %d)", ms, speed); return Result("IO_FeedBack", 1); }
int IO_Clean() { Log("IO_Clean()"); return Result("IO_Clean", 1); }
int IO_IsPaperOn() { Log("IO_IsPaperOn()"); return Answer("IO_IsPaperOn", 1); }
int IO_IsButtonOn() { Log("IO_IsButtonOn()"); return Result("IO_IsButtonOn", 0); }
short IO_IsButtonDown() { Log("IO_IsButtonDown()"); return static_cast<short>(Result("IO_IsButtonDown", 0)); }

short IO_GetImageBlock(void* buffer, short rows, const ScanSettings* s, int width, int height)
{
    Log("IO_GetImageBlock(%d, %d, %d)", rows, width, height);
    // Scripts: "IO_GetImageBlock" for every call, "IO_GetImageBlock#n" for
    // the n-th call of the page, "sheetRows" for a sheet that ends after
    // that many rows (short blocks, then -5), "closePageFileAtBlock";
    // "holdFirstBlock" keeps the page's first block until the test sets it
    // back to 0 (at most 10 s), a page in progress for as long as it needs.
    ++g_blockCalls;
    // The script is read again on each round, so a test can release the block from another thread
    // by changing the shared value.
    for (int waited = 0; g_blockCalls == 1 && waited < 10000 && Result("holdFirstBlock", 0); waited += 10)
        Sleep(10);
    char key[40];
    snprintf(key, sizeof(key), "IO_GetImageBlock#%d", g_blockCalls);
    // A value for this block comes first, then one for all blocks; with neither, the full number
    // of requested rows is delivered.
    int r = Result(key, Result("IO_GetImageBlock", rows));
    const int sheetRows = Result("sheetRows", 0);
    if (r > 0 && sheetRows > 0) {
        const int left = sheetRows - g_rowsDelivered;
        // With sheetRows at 100 and blocks of 40, the calls return 40, 40, 20 and then -5. The
        // count moves on only when FillRows runs, which needs a buffer.
        r = left <= 0 ? -5 : r > left ? left : r;
    }
    // A script may claim more rows than were asked for, so the fill is capped at the request while
    // the scripted number is still returned.
    if (r > 0 && buffer)
        FillRows(buffer, r < rows ? r : rows, s, width);
    // Block numbers start at 1, so the default of 0 never matches. The files are closed after this
    // block is filled, which makes the caller's next write the one that fails.
    if (Result("closePageFileAtBlock", 0) == g_blockCalls)
        ClosePageFiles();
    return static_cast<short>(r);
}

void IO_GetHalftonePattern(void*, void*) { Log("IO_GetHalftonePattern()"); }
int IO_GetPatternData(void*, void*, void*, void*) { Log("IO_GetPatternData()"); return 1; }

int IO_AdjustChannelValue(unsigned char* table, short bright, short contrast, short gamma, short highlight,
                          short shadow)
{
    Log("IO_AdjustChannelValue(%d, %d, %d, %d, %d)", bright, contrast, gamma, highlight, shadow);
    // Fills in an identity table whatever the arguments are; a test sees the requested adjustment
    // in the log, not in the pixels.
    if (table) {
        for (int i = 0; i < 256; ++i)
            table[i] = static_cast<unsigned char>(i);
    }
    return 1;
}

int IO_HardwareCheck(char* modelName, char* interfaceType, char* attach, char* versionMajor, char* versionMinor,
                     short* a, short* b, short* c)
{
    Log("IO_HardwareCheck()");
    // Texts as long as the callers' smallest buffers allow.
    WriteText(modelName, "texts", "Norvl 210 test scanner model name text, 51 chars.");
    WriteText(interfaceType, "texts", "USB 1.1 (fake)");
    WriteText(attach, "texts", "none");
    WriteText(versionMajor, "texts", "1");
    WriteText(versionMinor, "texts", "00");
    if (a)
        *a = 0;
    if (b)
        *b = 0;
    if (c)
        *c = 0;
    return Result("IO_HardwareCheck", 1);
}

int IO_HasScanner(const char* modelId)
{
    Log("IO_HasScanner(%s)", modelId ? modelId : "(null)");
    return Result("IO_HasScanner", 1);
}

int IO_IsCalibrationNeeded()
{
    Log("IO_IsCalibrationNeeded()");
    return Answer("IO_IsCalibrationNeeded", 0);
}
int IO_IsCapableOf(short code)
{
    Log("IO_IsCapableOf(%d)", code);
    char key[40];
    // The code is part of the key, so "IO_IsCapableOf(5)" can be scripted on its own and takes
    // precedence over the plain name.
    snprintf(key, sizeof(key), "IO_IsCapableOf(%d)", code);
    return Result(key, Result("IO_IsCapableOf", 1));
}
// The four attachment queries have fixed answers that no script can change.
int IO_IsADFAttached() { Log("IO_IsADFAttached()"); return 0; }
int IO_IsTransA4Attached() { Log("IO_IsTransA4Attached()"); return 0; }
int IO_IsTransA5Attached() { Log("IO_IsTransA5Attached()"); return 0; }
int IO_IsSlideAttached() { Log("IO_IsSlideAttached()"); return 0; }
short IO_GetPaperNames(char*) { Log("IO_GetPaperNames()"); return 1; }
short IO_GetFilterNames(char* names)
{
    Log("IO_GetFilterNames()");
    if (names)
        strcpy(names, "Descreen");
    return static_cast<short>(Result("IO_GetFilterNames", 1));
}
int IO_GetPreviewResolution(short paperSource)
{
    Log("IO_GetPreviewResolution(%d)", paperSource);
    return Result("IO_GetPreviewResolution", 75);
}
void IO_GetDriverName(char*) { Log("IO_GetDriverName()"); }

}  // extern "C"
