// A host in a Wine prefix laid out as the README's "Installing on Windows"
// says (install_test.sh makes it; each test here needs its own layout). It
// loads the source from its twain_32 folder by full path, as a source
// manager does, from a current folder of its own, and runs a session on the
// simulated scanner: calibration when the scanner asks, then one page by
// native transfer.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/scansim.h"
#include "source/ui/calibration_res.h"
#include "source/ui/scan_progress_res.h"
#include "tools/host/twain_host.h"
#include "tools/host/ui_automation.h"

namespace {

std::string WindowsDir()
{
    char dir[MAX_PATH] = "";
    GetWindowsDirectoryA(dir, sizeof(dir));
    return dir;
}

// The system folder as a 32-bit program names it, and on 64-bit Windows the
// folder that name leads to.
std::vector<std::string> SystemDirs()
{
    std::vector<std::string> dirs;
    char dir[MAX_PATH] = "";
    if (GetSystemDirectoryA(dir, sizeof(dir)))
        dirs.push_back(dir);
    if (GetSystemWow64DirectoryA(dir, sizeof(dir)))
        dirs.push_back(dir);
    return dirs;
}

std::string SourceFolder()
{
    return WindowsDir() + "\\twain_32\\Norvale";
}

std::string ModulePath(const char* name)
{
    HMODULE module = GetModuleHandleA(name);
    char path[MAX_PATH] = "";
    if (module)
        GetModuleFileNameA(module, path, sizeof(path));
    return path;
}

bool SameFile(const std::string& a, const std::string& b)
{
    return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

bool InSystemFolder(const std::string& path, const char* name)
{
    for (const std::string& dir : SystemDirs()) {
        if (SameFile(dir + "\\" + name, path))
            return true;
    }
    return false;
}

// The simulator's feeder, through the simulator DLL that the device library
// has loaded.
bool InsertSheet(int kind)
{
    HMODULE sim = GetModuleHandleA("scansim.dll");
    auto state = reinterpret_cast<void (*)(SimSheetState*)>(GetProcAddress(sim, "SimGetSheetState"));
    auto remove = reinterpret_cast<void (*)()>(GetProcAddress(sim, "SimRemoveSheet"));
    auto insert = reinterpret_cast<int (*)(const SimSheetSpec*)>(GetProcAddress(sim, "SimInsertSheet"));
    if (!sim || !state || !remove || !insert)
        return false;
    SimSheetState now = {};
    state(&now);
    if (now.present)
        remove();
    SimSheetSpec spec = {};
    spec.kind = kind;
    return insert(&spec) != 0;
}

TW_FIX32 Inches(double v)
{
    const int32_t raw = static_cast<int32_t>(v * 65536.0 + 0.5);
    return TW_FIX32{static_cast<TW_INT16>(raw >> 16), static_cast<TW_UINT16>(raw & 0xffff)};
}

class InstalledSource : public testing::Test {
protected:
    void SetUp() override
    {
        // A source manager loads sources from where it keeps them, and the
        // current folder is the host's own.
        char current[MAX_PATH] = "";
        GetCurrentDirectoryA(sizeof(current), current);
        ASSERT_FALSE(SameFile(current, SourceFolder())) << current;
        for (const std::string& dir : SystemDirs())
            ASSERT_FALSE(SameFile(current, dir)) << current;
        ASSERT_TRUE(m_Host.Load(SourceFolder() + "\\PELTRADS.ds")) << "cannot load " << SourceFolder() << "\\PELTRADS.ds";
        m_hWindow = m_Host.CreateHostWindow("InstalledSourceHost");
    }
    void TearDown() override
    {
        m_Host.CloseDS();
        m_Host.Unload();
    }

    // The calibration dialog gets the calibration sheet and its Calibrate
    // button; the box at its end, and a paper prompt, get the chart. The
    // progress dialog runs by itself.
    void ServeTheScanner()
    {
        m_Boxes.OnDialog([](HWND dialog) { return GetDlgItem(dialog, IDC_PROGRESS_BAR) != nullptr; });
        m_Boxes.OnDialog([this](HWND dialog) {
            if (!GetDlgItem(dialog, IDC_CALIBRATE))
                return false;
            ++m_Calibrations;
            EXPECT_TRUE(InsertSheet(SIM_SHEET_CALIBRATION));
            PostMessageA(GetDlgItem(dialog, IDC_CALIBRATE), BM_CLICK, 0, 0);
            return true;
        });
        m_Boxes.OnDialog([](HWND dialog) {
            char caption[32] = "";
            GetWindowTextA(dialog, caption, sizeof(caption));
            if (strcmp(caption, "Calibration Page") != 0 && (caption[0] || !GetDlgItem(dialog, IDCANCEL)))
                return false;
            EXPECT_TRUE(InsertSheet(SIM_SHEET_CHART));
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        });
    }

    // A page of the simulator's chart by native transfer, from a session
    // that is open.
    void ScanAPage()
    {
        TW_IMAGELAYOUT layout = {};
        layout.Frame = {Inches(0), Inches(0), Inches(6.5), Inches(2.2)};
        ASSERT_EQ(TWRC_SUCCESS, m_Host.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout));
        ASSERT_TRUE(InsertSheet(SIM_SHEET_CHART)) << "no simulator loaded with the device library";
        ASSERT_EQ(TWRC_SUCCESS, m_Host.EnableDS(FALSE, m_hWindow));
        bool ready = false;
        m_Host.Pump(true, 100, [&](const CTwainHost::Event& e) {
            ready = e.twMessage == MSG_XFERREADY;
            return e.twMessage == MSG_XFERREADY || e.twMessage == MSG_CLOSEDSREQ;
        });
        ASSERT_TRUE(ready) << "no MSG_XFERREADY; " << m_Boxes.Describe();
        TW_IMAGEINFO info = {};
        ASSERT_EQ(TWRC_SUCCESS, m_Host.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info));

        TW_HANDLE dib = nullptr;
        ASSERT_EQ(TWRC_XFERDONE, m_Host.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib)) << m_Boxes.Describe();
        const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
        ASSERT_NE(nullptr, header);
        EXPECT_EQ(sizeof(BITMAPINFOHEADER), header->biSize);
        EXPECT_EQ(info.ImageWidth, header->biWidth);
        EXPECT_EQ(info.ImageLength, header->biHeight);
        EXPECT_EQ(info.BitsPerPixel, header->biBitCount);
        // 6.5 by 2.2 inches at the source's resolution; the device cuts a
        // row to whole 32-bit words of pixels (4 of them, 32 at 1 bit).
        const int dpi = info.XResolution.Whole;
        const int align = info.BitsPerPixel == 1 ? 32 : 4;
        EXPECT_EQ(dpi * 650 / 100 / align * align, header->biWidth);
        EXPECT_EQ(dpi * 220 / 100, header->biHeight);
        GlobalUnlock(dib);
        GlobalFree(dib);

        TW_PENDINGXFERS pending = {};
        EXPECT_EQ(TWRC_SUCCESS, m_Host.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending));
        EXPECT_EQ(0, pending.Count);
        EXPECT_EQ(TWRC_SUCCESS, m_Host.DisableDS(m_hWindow));
        EXPECT_EQ(TWRC_SUCCESS, m_Host.CloseDS());
        // A never calibrated scanner asks once.
        EXPECT_EQ(1, m_Calibrations);
        EXPECT_EQ(0, m_Boxes.UnexpectedCount()) << m_Boxes.Describe();
    }

    CDialogScript m_Boxes;
    CTwainHost m_Host;
    HWND m_hWindow = nullptr;
    int m_Calibrations = 0;
};

TEST_F(InstalledSource, ScansWithTheLibraryInTheSystemFolder)
{
    ServeTheScanner();
    ASSERT_EQ(TWRC_SUCCESS, m_Host.OpenDS()) << m_Boxes.Describe();
    EXPECT_TRUE(InSystemFolder(ModulePath("VX_210.dll"), "VX_210.dll")) << ModulePath("VX_210.dll");
    EXPECT_TRUE(InSystemFolder(ModulePath("scansim.dll"), "scansim.dll")) << ModulePath("scansim.dll");
    ScanAPage();
}

TEST_F(InstalledSource, ScansWithTheLibraryTheProfileNames)
{
    ServeTheScanner();
    ASSERT_EQ(TWRC_SUCCESS, m_Host.OpenDS()) << m_Boxes.Describe();
    const std::string library = SourceFolder() + "\\VX_310sim.dll";
    EXPECT_TRUE(SameFile(library, ModulePath("VX_310sim.dll"))) << ModulePath("VX_310sim.dll");
    EXPECT_EQ(nullptr, GetModuleHandleA("VX_210.dll"));
    ScanAPage();
}

TEST_F(InstalledSource, ALibraryBesideTheSourceIsNotFound)
{
    m_Boxes.Expect("load dll failure!", IDOK);
    m_Boxes.Expect("OpenDS", IDOK);
    EXPECT_EQ(TWRC_FAILURE, m_Host.OpenDS());
    EXPECT_EQ(TWCC_NODS, m_Host.ConditionCode());
    EXPECT_EQ(nullptr, GetModuleHandleA("VX_210.dll"));
    const auto& seen = m_Boxes.Seen();
    ASSERT_EQ(2u, seen.size()) << m_Boxes.Describe();
    // Without a "Drivers" section the box names what the profile holds.
    EXPECT_EQ("load dll failure!", seen[0].caption);
    EXPECT_EQ("NODRIVER", seen[0].text);
    EXPECT_EQ("OpenDS", seen[1].caption);
    EXPECT_EQ(0u, seen[1].text.find("Scanning is aborted due to scanner either not powered on")) << seen[1].text;
    EXPECT_EQ(0, m_Boxes.UnexpectedCount()) << m_Boxes.Describe();
}

}  // namespace
