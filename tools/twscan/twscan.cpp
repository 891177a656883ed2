// twscan: scans one page through the data source as a TWAIN host does,
// and writes it as a BMP file.
//
//   twscan [--driver PATH] [--source PATH] [--product NAME] [--host NAME]
//          [--mode gray|bw|halftone|color] [--dpi N]
//          [--frame LEFT,TOP,RIGHT,BOTTOM | --paper NAME]
//          [--mech native|file|memory] [--buffer BYTES] [--ui] [--interactive]
//          [--out PATH] [--empty] [--session CPU_MS,PEAK_KIB]
//
// --driver   device library to put first in the profile's "Drivers" list
//            (default: VX_310sim.dll beside this program, when it exists)
// --source   the data source (default: PELTRADS.ds beside this program)
// --mode     scan mode stored in the source's settings before the open
//            (default color)
// --dpi      ICAP_XRESOLUTION and ICAP_YRESOLUTION (default 300)
// --frame    DAT_IMAGELAYOUT frame in inches; --paper one of letter, legal,
//            a4, a5, b5, card, photo, largephoto (default letter)
// --mech     transfer mechanism (default native); --buffer the memory
//            transfer's buffer (default: the source's preferred size)
// --ui       shows the source's user interface
// --out      the BMP file to write (default scan\page.bmp)
// --empty    a session without a page: open, enable, the transfer refused
//            with MSG_RESET, disable and close; what a page's costs are
//            measured above
// --session  an empty session's CPU time and peak memory; the page's costs
//            are then also given above them
//
// Every run ends with its wall time, CPU time and peak memory. On the
// simulated scanner a page's run also gives the simulator's own time, the
// page's virtual paper time and the driver's share of the CPU time: the
// process's, less the simulator's, less this command's own writing of the
// image, less the empty session's; and a bound above it, with the first two
// taken at the share of the transfer's wall time that the thread ran.
// Unless --interactive, nobody needs to be at the screen: message boxes are
// answered with their default and printed, and on the simulated scanner the
// calibration dialog and the paper prompts are answered by putting the sheet
// they ask for into the simulator's feeder.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sim/scansim.h"
#include "source/ui/calibration_res.h"
#include "source/ui/scan_progress_res.h"
#include "tools/host/simulated_scanner.h"
#include "tools/host/twain_host.h"
#include "tools/host/ui_automation.h"

namespace {

struct Options {
    std::string driver;
    std::string source;
    std::string out = "scan\\page.bmp";
    int mode = 4;
    int dpi = 300;
    double left = 0, top = 0, right = 8.5, bottom = 11.0;
    TW_UINT16 mech = TWSX_NATIVE;
    TW_UINT32 buffer = 0;
    bool ui = false;
    bool interactive = false;
    bool empty = false;
    double sessionCpuMs = -1;
    long sessionPeakKiB = 0;
};

struct NamedValue {
    const char* name;
    int value;
};

const NamedValue kModes[] = {{"gray", 1}, {"grey", 1}, {"bw", 2}, {"halftone", 3}, {"color", 4}, {"colour", 4}};
const NamedValue kMechs[] = {{"native", TWSX_NATIVE}, {"file", TWSX_FILE}, {"memory", TWSX_MEMORY}};

// The host's paper sizes, width and length in inches.
const struct {
    const char* name;
    double width, length;
} kPapers[] = {
    {"letter", 8.5, 11.0}, {"legal", 8.5, 14.0}, {"a4", 8.3, 11.7},  {"a5", 5.8, 8.3},
    {"b5", 7.2, 10.1},     {"card", 3.5, 2.2},   {"photo", 5.0, 3.5}, {"largephoto", 6.0, 4.0},
};

const char* ConditionName(TW_UINT16 cc)
{
    switch (cc) {
    case TWCC_SUCCESS:
        return "TWCC_SUCCESS";
    case TWCC_BUMMER:
        return "TWCC_BUMMER";
    case TWCC_LOWMEMORY:
        return "TWCC_LOWMEMORY";
    case TWCC_NODS:
        return "TWCC_NODS (no scanner or no device library)";
    case TWCC_MAXCONNECTIONS:
        return "TWCC_MAXCONNECTIONS (another session holds the scanner)";
    case TWCC_OPERATIONERROR:
        return "TWCC_OPERATIONERROR";
    case TWCC_BADCAP:
        return "TWCC_BADCAP";
    case TWCC_BADPROTOCOL:
        return "TWCC_BADPROTOCOL";
    case TWCC_BADVALUE:
        return "TWCC_BADVALUE";
    case TWCC_SEQERROR:
        return "TWCC_SEQERROR";
    default:
        return "unknown condition";
    }
}

bool Lookup(const NamedValue* table, size_t count, const char* name, int* value)
{
    for (size_t i = 0; i < count; ++i) {
        if (_stricmp(table[i].name, name) == 0) {
            *value = table[i].value;
            return true;
        }
    }
    return false;
}

bool ParseOptions(int argc, char** argv, Options* o, CTwainHost* host)
{
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        int n = 0;
        if (strcmp(a, "--ui") == 0) {
            o->ui = true;
        } else if (strcmp(a, "--interactive") == 0) {
            o->interactive = true;
        } else if (strcmp(a, "--empty") == 0) {
            o->empty = true;
        } else if (!v) {
            return false;
        } else if (strcmp(a, "--driver") == 0) {
            o->driver = v, ++i;
        } else if (strcmp(a, "--source") == 0) {
            o->source = v, ++i;
        } else if (strcmp(a, "--product") == 0) {
            host->SetSourceProductName(v), ++i;
        } else if (strcmp(a, "--host") == 0) {
            host->SetHostProductName(v), ++i;
        } else if (strcmp(a, "--out") == 0) {
            o->out = v, ++i;
        } else if (strcmp(a, "--mode") == 0 && Lookup(kModes, sizeof(kModes) / sizeof(kModes[0]), v, &n)) {
            o->mode = n, ++i;
        } else if (strcmp(a, "--mech") == 0 && Lookup(kMechs, sizeof(kMechs) / sizeof(kMechs[0]), v, &n)) {
            o->mech = static_cast<TW_UINT16>(n), ++i;
        } else if (strcmp(a, "--dpi") == 0 && (n = atoi(v)) > 0) {
            o->dpi = n, ++i;
        } else if (strcmp(a, "--buffer") == 0 && atol(v) > 0) {
            o->buffer = static_cast<TW_UINT32>(atol(v)), ++i;
        } else if (strcmp(a, "--session") == 0 &&
                   sscanf(v, "%lf,%ld", &o->sessionCpuMs, &o->sessionPeakKiB) == 2 && o->sessionCpuMs >= 0) {
            ++i;
        } else if (strcmp(a, "--frame") == 0 &&
                   sscanf(v, "%lf,%lf,%lf,%lf", &o->left, &o->top, &o->right, &o->bottom) == 4) {
            ++i;
        } else if (strcmp(a, "--paper") == 0) {
            bool known = false;
            for (const auto& p : kPapers) {
                if (_stricmp(p.name, v) == 0) {
                    known = true;
                    o->left = o->top = 0;
                    o->right = p.width;
                    o->bottom = p.length;
                }
            }
            if (!known)
                return false;
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

std::string ScanFolder()
{
    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, sizeof(windows));
    return std::string(windows, 2) + "\\dravik\\scanner\\";
}

bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TW_FIX32 ToFix32(double v)
{
    const int32_t raw = static_cast<int32_t>(v * 65536.0 + 0.5);
    return TW_FIX32{static_cast<TW_INT16>(raw >> 16), static_cast<TW_UINT16>(raw & 0xffff)};
}

double FromFix32(TW_FIX32 f)
{
    return f.Whole + f.Frac / 65536.0;
}

bool WriteBmp(const std::string& path, const void* dib, size_t size)
{
    const auto* header = static_cast<const BITMAPINFOHEADER*>(dib);
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4d42;
    fh.bfSize = static_cast<DWORD>(sizeof(fh) + size);
    fh.bfOffBits = static_cast<DWORD>(sizeof(fh) + header->biSize + 4 * header->biClrUsed);
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = fwrite(&fh, sizeof(fh), 1, f) == 1 && fwrite(dib, size, 1, f) == 1;
    return fclose(f) == 0 && ok;
}

struct Costs {
    double wall;  // seconds
    double cpu;
    long peakKiB;
};

// This process's wall time, CPU time and peak memory so far.
Costs PrintCosts()
{
    FILETIME created, exited, kernel, user, now;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    GetSystemTimeAsFileTime(&now);
    auto seconds = [](const FILETIME& t) {
        return (static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7;
    };
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
    const Costs costs = {seconds(now) - seconds(created), seconds(kernel) + seconds(user),
                         static_cast<long>(memory.PeakWorkingSetSize / 1024)};
    printf("twscan: wall %.3f s, cpu %.3f s, peak memory %ld KiB\n", costs.wall, costs.cpu, costs.peakKiB);
    return costs;
}

// Host time of this command's own work on the image (writing it out),
// which is not the driver's.
class CHostWork {
public:
    CHostWork() { QueryPerformanceCounter(&m_Start); }
    ~CHostWork()
    {
        LARGE_INTEGER end, frequency;
        QueryPerformanceCounter(&end);
        QueryPerformanceFrequency(&frequency);
        s_Ms += static_cast<double>(end.QuadPart - m_Start.QuadPart) * 1000.0 / frequency.QuadPart;
    }
    CHostWork(const CHostWork&) = delete;
    CHostWork& operator=(const CHostWork&) = delete;
    static double Ms() { return s_Ms; }

private:
    LARGE_INTEGER m_Start;
    static double s_Ms;
};
double CHostWork::s_Ms = 0;

// The share of the transfer's wall time that this thread ran. The
// simulator's and the host's times are wall times, which on a busy machine
// also hold time the thread waited for a processor, so taking them away
// whole understates the driver; taken at this share (which also counts the
// driver's own waits against them) they overstate it. The two bound it.
class CTransferClock {
public:
    void Start() { Read(&m_WallMs, &m_CpuMs); }
    void Stop()
    {
        double wall = 0, cpu = 0;
        Read(&wall, &cpu);
        if (wall > m_WallMs)
            m_Share = std::min(1.0, (cpu - m_CpuMs) / (wall - m_WallMs));
    }
    double Share() const { return m_Share; }

private:
    static void Read(double* wallMs, double* cpuMs)
    {
        LARGE_INTEGER now, frequency;
        QueryPerformanceCounter(&now);
        QueryPerformanceFrequency(&frequency);
        *wallMs = static_cast<double>(now.QuadPart) * 1000.0 / frequency.QuadPart;
        FILETIME created, exited, kernel, user;
        GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
        auto ms = [](const FILETIME& t) {
            return (static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e4;
        };
        *cpuMs = ms(kernel) + ms(user);
    }
    double m_WallMs = 0;
    double m_CpuMs = 0;
    double m_Share = 1;
};

// The simulator's account, when its DLL is in this process.
bool SimulatorAccount(SimAccounting* account)
{
    typedef void (*AccountingProc)(SimAccounting*);
    HMODULE sim = GetModuleHandleA("scansim.dll");
    auto proc = sim ? reinterpret_cast<AccountingProc>(GetProcAddress(sim, "SimGetAccounting")) : nullptr;
    if (!proc)
        return false;
    *account = SimAccounting();
    proc(account);
    return true;
}

// A page's figures: the simulator's, the image's and, given the empty
// session's costs, the driver's share.
void PrintPageCosts(const Options& o, long long imageBytes, const CTransferClock& clock)
{
    SimAccounting account;
    const bool simulated = SimulatorAccount(&account);
    if (simulated)
        printf("twscan: page: image %lld bytes, simulator %.1f ms in %ld seam calls, paper %.1f ms, host %.1f ms, "
               "CPU %.2f of the transfer's wall time\n",
               imageBytes, account.seamMs, account.seamCalls, account.pageMs, CHostWork::Ms(), clock.Share());
    const Costs costs = PrintCosts();
    if (!simulated || o.sessionCpuMs < 0 || account.pageMs <= 0)
        return;
    const double others = account.seamMs + CHostWork::Ms();
    const double driver = costs.cpu * 1000 - others - o.sessionCpuMs;
    const double atMost = costs.cpu * 1000 - clock.Share() * others - o.sessionCpuMs;
    printf("twscan: driver %.1f ms, %.2f %% of the paper time (at most %.1f ms, %.2f %%); peak %ld KiB above the "
           "empty session\n",
           driver, driver * 100 / account.pageMs, atMost, atMost * 100 / account.pageMs,
           costs.peakKiB - o.sessionPeakKiB);
}

long FileLength(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ? static_cast<long>(data.nFileSizeLow)
                                                                            : 0;
}

bool CopyOut(const std::string& from, const std::string& to)
{
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
}

void MakeParentFolders(const std::string& path)
{
    for (size_t i = path.find_first_of("\\/", 1); i != std::string::npos; i = path.find_first_of("\\/", i + 1))
        CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
}

// Sets a one-value capability and says what came of it.
void SetCapability(CTwainHost& host, TW_UINT16 capId, const char* name, TW_UINT16 itemType, TW_UINT32 item)
{
    HGLOBAL h = MakeOneValue(itemType, item);
    TW_CAPABILITY cap = {capId, TWON_ONEVALUE, h};
    const TW_UINT16 rc = host.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &cap);
    GlobalFree(h);
    if (rc != TWRC_SUCCESS)
        printf("twscan: %s not set: %s, %s\n", name, ReturnCodeName(rc), ConditionName(host.ConditionCode()));
}

// The page by memory transfer, each strip written to the BMP file at path
// as it arrives, so the page is never held here.
TW_UINT16 MemoryTransfer(CTwainHost& host, const TW_IMAGEINFO& info, TW_UINT32 length, const std::string& path,
                         bool* written)
{
    *written = false;
    const int bits = info.BitsPerPixel;
    const uint32_t bpr = static_cast<uint32_t>((static_cast<int64_t>(info.ImageWidth) * bits + 31) / 32 * 4);
    const int palette = bits == 1 ? 2 : bits == 8 ? 256 : 0;
    std::vector<uint8_t> header(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + 4 * palette, 0);
    const int64_t fileSize = static_cast<int64_t>(header.size()) + static_cast<int64_t>(bpr) * info.ImageLength;
    auto* fh = reinterpret_cast<BITMAPFILEHEADER*>(header.data());
    fh->bfType = 0x4d42;
    fh->bfSize = static_cast<DWORD>(fileSize);
    fh->bfOffBits = static_cast<DWORD>(header.size());
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(fh + 1);
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = info.ImageWidth;
    h->biHeight = info.ImageLength;
    h->biPlanes = 1;
    h->biBitCount = static_cast<WORD>(bits);
    h->biSizeImage = bpr * static_cast<uint32_t>(info.ImageLength);
    h->biXPelsPerMeter = h->biYPelsPerMeter = static_cast<LONG>(FromFix32(info.XResolution) * 10000 / 254);
    h->biClrUsed = h->biClrImportant = static_cast<DWORD>(palette);
    auto* colors = reinterpret_cast<RGBQUAD*>(h + 1);
    for (int i = 0; i < palette; ++i) {
        const BYTE grey = static_cast<BYTE>(palette == 2 ? i * 255 : i);
        colors[i] = RGBQUAD{grey, grey, grey, 0};
    }

    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return TWRC_FAILURE;
    auto writeAt = [file](int64_t offset, const void* data, DWORD size) {
        LARGE_INTEGER at;
        at.QuadPart = offset;
        DWORD done = 0;
        return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && WriteFile(file, data, size, &done, nullptr) &&
               done == size;
    };
    bool ok = writeAt(0, header.data(), static_cast<DWORD>(header.size()));

    std::vector<uint8_t> buffer(length);
    std::vector<uint8_t> row;
    int calls = 0;
    TW_UINT16 result = TWRC_FAILURE;
    for (;;) {
        TW_IMAGEMEMXFER xfer = {};
        xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        xfer.Memory.Length = length;
        xfer.Memory.TheMem = buffer.data();
        const TW_UINT16 rc = host.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
        if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) {
            result = rc;
            break;
        }
        ++calls;
        if (xfer.BytesPerRow != bpr || xfer.YOffset + xfer.Rows > static_cast<uint32_t>(info.ImageLength)) {
            printf("twscan: strip %d does not fit the page (%u bytes a row, rows %u from %u)\n", calls,
                   static_cast<unsigned>(xfer.BytesPerRow), static_cast<unsigned>(xfer.Rows),
                   static_cast<unsigned>(xfer.YOffset));
            break;
        }
        {
            // Strips come top-down in red, green, blue; a DIB is bottom-up in
            // blue, green, red, so a strip's rows are one run of the file.
            // The strip is turned over in the buffer itself: no second copy.
            CHostWork work;
            row.resize(bpr);
            for (uint32_t i = 0; i < xfer.Rows / 2; ++i) {
                uint8_t* a = buffer.data() + static_cast<size_t>(i) * bpr;
                uint8_t* b = buffer.data() + static_cast<size_t>(xfer.Rows - 1 - i) * bpr;
                memcpy(row.data(), a, bpr);
                memcpy(a, b, bpr);
                memcpy(b, row.data(), bpr);
            }
            if (bits == 24) {
                for (uint32_t i = 0; i < xfer.Rows; ++i) {
                    uint8_t* p = buffer.data() + static_cast<size_t>(i) * bpr;
                    for (int32_t x = 0; x < info.ImageWidth; ++x)
                        std::swap(p[3 * x], p[3 * x + 2]);
                }
            }
            const int64_t firstRow = info.ImageLength - static_cast<int64_t>(xfer.YOffset) - xfer.Rows;
            ok = ok && writeAt(static_cast<int64_t>(header.size()) + firstRow * bpr, buffer.data(),
                               static_cast<DWORD>(xfer.Rows) * bpr);
        }
        if (rc == TWRC_XFERDONE) {
            printf("twscan: %d strips of at most %u rows\n", calls, static_cast<unsigned>(length / bpr));
            result = rc;
            break;
        }
    }
    // A page that ended short still has the file's full length.
    LARGE_INTEGER size;
    size.QuadPart = fileSize;
    ok = ok && SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    *written = CloseHandle(file) != 0 && ok && result == TWRC_XFERDONE;
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    CTwainHost host;
    Options o;
    if (!ParseOptions(argc, argv, &o, &host)) {
        fprintf(stderr,
                "usage: twscan [--driver PATH] [--source PATH] [--product NAME] [--host NAME]\n"
                "              [--mode gray|bw|halftone|color] [--dpi N]\n"
                "              [--frame LEFT,TOP,RIGHT,BOTTOM | --paper NAME]\n"
                "              [--mech native|file|memory] [--buffer BYTES] [--ui] [--interactive]\n"
                "              [--out PATH] [--empty] [--session CPU_MS,PEAK_KIB]\n");
        return 2;
    }

    // The installer's part: the scan folder holds the source's profile.
    const std::string folder = ScanFolder();
    CreateDirectoryA((folder.substr(0, 2) + "\\dravik").c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string profile = folder + "VX_210.INI";
    if (o.driver.empty() && FileExists(CTwainHost::ProgramDir() + "VX_310sim.dll"))
        o.driver = CTwainHost::ProgramDir() + "VX_310sim.dll";
    if (!o.driver.empty()) {
        WritePrivateProfileStringA("Drivers", "Driver00", o.driver.c_str(), profile.c_str());
        printf("twscan: device library %s (profile %s)\n", o.driver.c_str(), profile.c_str());
    } else {
        char current[MAX_PATH] = "";
        GetPrivateProfileStringA("Drivers", "Driver00", "", current, sizeof(current), profile.c_str());
        printf("twscan: no device library given; the profile %s names \"%s\"\n", profile.c_str(), current);
    }
    {
        char section[64] = "";
        GetPrivateProfileStringA("Scan Settings", "Current Setting", "Untitle", section, sizeof(section),
                                 profile.c_str());
        WritePrivateProfileStringA((std::string(section) + "_SET").c_str(), "scan mode",
                                   std::to_string(o.mode).c_str(), profile.c_str());
    }

    CSimulatedScanner feeder;
    if (!o.interactive && !o.driver.empty() && feeder.Attach(o.driver))
        printf("twscan: the simulated scanner's feeder is served by this command\n");
    auto insert = [&feeder](bool chart) {
        if (feeder.IsAttached())
            printf("twscan: %s %s into the simulated scanner\n",
                   (chart ? feeder.InsertChart() : feeder.InsertCalibrationSheet()) ? "put" : "could not put",
                   chart ? "the test chart" : "the calibration sheet");
    };

    CDialogScript boxes;
    boxes.SetEcho(true);
    int calibrations = 0;
    if (!o.interactive) {
        // The progress dialog runs by itself; the calibration dialog gets the
        // calibration sheet and its Calibrate button.
        boxes.OnDialog([&calibrations, &insert](HWND dialog) {
            if (GetDlgItem(dialog, IDC_PROGRESS_BAR))
                return true;
            if (!GetDlgItem(dialog, IDC_CALIBRATE))
                return false;
            printf("twscan: the source asks for calibration\n");
            if (++calibrations > 2) {
                printf("twscan: the scanner cannot be calibrated; giving up\n");
                PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                return true;
            }
            insert(false);
            PostMessageA(GetDlgItem(dialog, IDC_CALIBRATE), BM_CLICK, 0, 0);
            return true;
        });
        // The calibration sheet leaves with the calibration's end; the page
        // goes in as its box is answered.
        boxes.OnDialog([&insert](HWND dialog) {
            char caption[32] = "";
            GetWindowTextA(dialog, caption, sizeof(caption));
            if (std::strcmp(caption, "Calibration Page") != 0 || !GetDlgItem(dialog, IDOK))
                return false;
            printf("twscan: the calibration ended\n");
            insert(true);
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        });
        // The paper prompt (its caption is empty) gets the page.
        boxes.OnDialog([&insert](HWND dialog) {
            char caption[8] = "x";
            GetWindowTextA(dialog, caption, sizeof(caption));
            if (caption[0] || !GetDlgItem(dialog, IDCANCEL))
                return false;
            printf("twscan: the source asks for the page\n");
            insert(true);
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        });
        boxes.Always(nullptr, IDOK);
    }
    insert(true);

    if (!host.Load(o.source)) {
        printf("twscan: cannot load %s\n", o.source.empty() ? (CTwainHost::ProgramDir() + "PELTRADS.ds").c_str()
                                                            : o.source.c_str());
        return 1;
    }
    TW_IDENTITY id = {};
    host.GetIdentity(&id);
    printf("twscan: data source \"%s\" by %s (%s), version %u.%u \"%s\", TWAIN %u.%u\n", id.ProductName,
           id.Manufacturer, id.ProductFamily, id.Version.MajorNum, id.Version.MinorNum, id.Version.Info,
           id.ProtocolMajor, id.ProtocolMinor);

    TW_UINT16 rc = host.OpenDS();
    if (rc != TWRC_SUCCESS) {
        printf("twscan: open failed: %s, %s\n", ReturnCodeName(rc), ConditionName(host.ConditionCode()));
        host.CloseDS();
        return 1;
    }
    printf("twscan: session opened (state 4)\n");

    {
        TW_FIX32 dpi = ToFix32(o.dpi);
        TW_UINT32 item = 0;
        memcpy(&item, &dpi, sizeof(dpi));
        SetCapability(host, ICAP_XRESOLUTION, "ICAP_XRESOLUTION", TWTY_FIX32, item);
        SetCapability(host, ICAP_YRESOLUTION, "ICAP_YRESOLUTION", TWTY_FIX32, item);
    }
    SetCapability(host, ICAP_XFERMECH, "ICAP_XFERMECH", TWTY_UINT16, o.mech);
    {
        TW_IMAGELAYOUT layout = {};
        layout.Frame = {ToFix32(o.left), ToFix32(o.top), ToFix32(o.right), ToFix32(o.bottom)};
        rc = host.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
        if (rc != TWRC_SUCCESS)
            printf("twscan: frame refused: %s, %s\n", ReturnCodeName(rc), ConditionName(host.ConditionCode()));
    }

    int result = 1;
    long long imageBytes = 0;
    CTransferClock clock;
    HWND window = host.CreateHostWindow("TwscanHost");
    rc = host.EnableDS(o.ui ? TRUE : FALSE, window);
    bool ready = false;
    // The notice is among the first messages; a source that sends none
    // must not keep the command waiting.
    for (int round = 0; round < 50 && rc == TWRC_SUCCESS; ++round) {
        bool answered = false;
        host.Pump(true, 1000, [&](const CTwainHost::Event& e) {
            ready = e.twMessage == MSG_XFERREADY;
            answered = ready || e.twMessage == MSG_CLOSEDSREQ;
            return answered;
        });
        if (answered)
            break;
        Sleep(20);
    }
    if (!ready) {
        printf("twscan: no transfer: %s\n", rc == TWRC_SUCCESS ? "the source asks to be closed"
                                                                 : ConditionName(host.ConditionCode()));
    } else if (o.empty) {
        TW_PENDINGXFERS pending = {};
        rc = host.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
        printf("twscan: the page is not transferred: %s\n", ReturnCodeName(rc));
        result = rc == TWRC_SUCCESS ? 0 : 1;
    } else {
        TW_IMAGEINFO info = {};
        host.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
        TW_IMAGELAYOUT layout = {};
        host.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout);
        printf("twscan: image %d x %d pixels, %d bits per pixel (%d samples of %d bits, pixel type %d), "
               "%.2f x %.2f dpi\n",
               static_cast<int>(info.ImageWidth), static_cast<int>(info.ImageLength), info.BitsPerPixel,
               info.SamplesPerPixel, info.BitsPerSample[0], info.PixelType, FromFix32(info.XResolution),
               FromFix32(info.YResolution));
        printf("twscan: frame %.2f, %.2f to %.2f, %.2f inches\n", FromFix32(layout.Frame.Left),
               FromFix32(layout.Frame.Top), FromFix32(layout.Frame.Right), FromFix32(layout.Frame.Bottom));

        imageBytes = (static_cast<long long>(info.ImageWidth) * info.BitsPerPixel + 31) / 32 * 4 * info.ImageLength;
        MakeParentFolders(o.out);
        bool written = false;
        clock.Start();
        if (o.mech == TWSX_NATIVE) {
            TW_HANDLE dib = nullptr;
            rc = host.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
            if (rc == TWRC_XFERDONE) {
                CHostWork work;
                written = WriteBmp(o.out, GlobalLock(dib), GlobalSize(dib));
                GlobalUnlock(dib);
                GlobalFree(dib);
            }
        } else if (o.mech == TWSX_FILE) {
            TW_SETUPFILEXFER setup = {};
            strcpy(setup.FileName, "twscan.bmp");
            setup.Format = TWFF_BMP;
            host.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup);
            rc = host.Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
            if (rc == TWRC_XFERDONE) {
                CHostWork work;
                written = CopyOut(folder + setup.FileName, o.out);
                DeleteFileA((folder + setup.FileName).c_str());
            }
        } else {
            TW_SETUPMEMXFER setup = {};
            host.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
            const TW_UINT32 length = o.buffer ? o.buffer : setup.Preferred;
            printf("twscan: memory buffers of %u bytes (the source prefers %u)\n", static_cast<unsigned>(length),
                   static_cast<unsigned>(setup.Preferred));
            rc = MemoryTransfer(host, info, length, o.out, &written);
        }
        clock.Stop();
        const char* mech = o.mech == TWSX_NATIVE ? "native" : o.mech == TWSX_FILE ? "file" : "memory";
        if (rc != TWRC_XFERDONE) {
            printf("twscan: %s transfer ended with %s, %s\n", mech, ReturnCodeName(rc),
                   ConditionName(host.ConditionCode()));
        } else if (!written) {
            printf("twscan: %s transfer done, but %s could not be written\n", mech, o.out.c_str());
        } else {
            printf("twscan: %s transfer done; wrote %s (%ld bytes)\n", mech, o.out.c_str(), FileLength(o.out));
            result = 0;
        }
        TW_PENDINGXFERS pending = {};
        host.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        if (pending.Count != 0)
            host.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
    }
    host.DisableDS(window);
    host.CloseDS();
    printf("twscan: session closed\n");
    host.Unload();
    if (result == 0 && !o.empty)
        PrintPageCosts(o, imageBytes, clock);
    else
        PrintCosts();
    return result;
}
