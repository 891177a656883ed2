/*
 * Drives the simulator DLL found in the device library's folder, through function pointers looked
 * up at run time. Attach has to succeed first: it loads the DLL and fills the pointers, and
 * IsAttached, which tests the insert pointer alone, gates the later calls into the simulator. The
 * public insert methods all end in Insert, which empties the feeder before it fills it.
 * SeedNeutralCalibration stands apart: it is static, needs no simulator and only changes files on
 * disk.
 */
#include "simulated_scanner.h"

#include <cstdio>
#include <vector>

#include "sim/scansim.h"

namespace {

typedef int (*InsertSheetProc)(const SimSheetSpec*);
typedef void (*SheetStateProc)(SimSheetState*);
typedef void (*RemoveSheetProc)();
typedef void (*InjectFaultProc)(int, int);
typedef void (*DefaultModelProc)(SimModel*);
typedef void (*SetDeviceProc)(int, unsigned short, unsigned short);

void WriteWhole(const std::string& path, const std::vector<unsigned char>& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (f) {
        fwrite(bytes.data(), bytes.size(), 1, f);
        fclose(f);
    }
}

}  // namespace

CSimulatedScanner::CSimulatedScanner() : m_hSim(nullptr), m_pfnInsert(nullptr), m_pfnState(nullptr), m_pfnRemove(nullptr), m_pfnFault(nullptr)
{
}

CSimulatedScanner::~CSimulatedScanner()
{
    if (m_hSim)
        FreeLibrary(m_hSim);
}

bool CSimulatedScanner::Attach(const std::string& driverPath)
{
    const size_t slash = driverPath.find_last_of("\\/");
    // The slash stays with dir, so "C:\t\VX_310sim.dll" splits into "C:\t\" and "VX_310sim.dll"; a
    // path without a slash leaves dir empty.
    const std::string dir = slash == std::string::npos ? std::string() : driverPath.substr(0, slash + 1);
    const std::string name = driverPath.substr(dir.size());
    if (lstrcmpiA(name.c_str(), "VX_310sim.dll") != 0)
        return false;
    m_hSim = LoadLibraryA((dir + "scansim.dll").c_str());
    if (!m_hSim)
        return false;
    m_pfnInsert = reinterpret_cast<void*>(GetProcAddress(m_hSim, "SimInsertSheet"));
    m_pfnState = reinterpret_cast<void*>(GetProcAddress(m_hSim, "SimGetSheetState"));
    m_pfnRemove = reinterpret_cast<void*>(GetProcAddress(m_hSim, "SimRemoveSheet"));
    m_pfnFault = reinterpret_cast<void*>(GetProcAddress(m_hSim, "SimInjectFault"));
    // One missing export clears the insert pointer, so IsAttached reports false although the
    // module stays loaded until the destructor frees it.
    if (!m_pfnState || !m_pfnRemove || !m_pfnFault)
        m_pfnInsert = nullptr;
    return IsAttached();
}

bool CSimulatedScanner::InsertChart()
{
    return Insert(SIM_SHEET_CHART);
}

bool CSimulatedScanner::InsertCalibrationSheet()
{
    return Insert(SIM_SHEET_CALIBRATION);
}

bool CSimulatedScanner::InsertUniform(double reflectance)
{
    return Insert(SIM_SHEET_UNIFORM, reflectance);
}

bool CSimulatedScanner::InsertChart(double length, double jamAt)
{
    return Insert(SIM_SHEET_CHART, 0, length, jamAt);
}

bool CSimulatedScanner::InjectFault(int fault, int k)
{
    if (!IsAttached())
        return false;
    reinterpret_cast<InjectFaultProc>(m_pfnFault)(fault, k);
    return true;
}

bool CSimulatedScanner::Replug()
{
    if (!IsAttached())
        return false;
    // These two are looked up here and not in Attach, so a simulator lacking them still attaches
    // and only Replug fails.
    const auto defaultModel = reinterpret_cast<DefaultModelProc>(GetProcAddress(m_hSim, "SimDefaultModel"));
    const auto setDevice = reinterpret_cast<SetDeviceProc>(GetProcAddress(m_hSim, "SimSetDevice"));
    if (!defaultModel || !setDevice)
        return false;
    SimModel model = {};
    defaultModel(&model);
    setDevice(0, model.vendorId, model.productId);
    return true;
}

bool CSimulatedScanner::Insert(int kind, double reflectance, double length, double jamAt)
{
    if (!IsAttached())
        return false;
    SimSheetState state = {};
    // The feeder's state is asked anew each time, so a sheet that has already left is not removed
    // a second time.
    reinterpret_cast<SheetStateProc>(m_pfnState)(&state);
    if (state.present)
        reinterpret_cast<RemoveSheetProc>(m_pfnRemove)();
    SimSheetSpec spec = {};
    spec.kind = kind;
    for (double& r : spec.reflectance)
        r = reflectance;
    spec.length = length;
    spec.jamAt = jamAt;
    return reinterpret_cast<InsertSheetProc>(m_pfnInsert)(&spec) != 0;
}

std::string CSimulatedScanner::SeedNeutralCalibration()
{
    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, sizeof(windows));
    // The first two characters of the Windows folder are its drive, so "C:\Windows" puts the store
    // on "C:".
    const std::string store = std::string(windows, 2) + "\\dravik\\scanner\\VX_210\\";
    // CreateDirectoryA makes one level at a time, hence parents first; a folder that exists
    // already makes the call fail, which does no harm here.
    CreateDirectoryA((store.substr(0, 2) + "\\dravik").c_str(), nullptr);
    CreateDirectoryA((store.substr(0, 2) + "\\dravik\\scanner").c_str(), nullptr);
    CreateDirectoryA(store.c_str(), nullptr);
    // Big-endian 16-bit entries, more than any sensor line holds.
    const std::vector<unsigned char> dark(40000, 0);
    std::vector<unsigned char> gain(40000, 0);
    // Even indexes hold the high byte, so each of the 20000 entries reads 0x4000, the gain of 1.0.
    for (size_t i = 0; i < gain.size(); i += 2)
        gain[i] = 0x40;
    // What an earlier calibration stored (AFE keys, grey and fourth-light
    // rows) would otherwise still shape the page.
    DeleteFileA((store + "vevazuz.ini").c_str());
    // Two digits times four offset and four gain names make sixteen files.
    for (const char* digit : {"3", "6"}) {
        for (const char* name : {"PixOff", "PixOffG", "PixOffF", "PxOffGF"})
            WriteWhole(store + name + digit + ".dat", dark);
        for (const char* name : {"PixGan", "PixGanG", "PixGanF", "PxGanGF"})
            WriteWhole(store + name + digit + ".dat", gain);
    }
    return store;
}
