// The simulator build of the device library as the data source meets it:
// loaded by name, its exports bound by name, unloaded with the scanner
// powered down.
#include <windows.h>

#include <vector>

#include "shared/io_functions.h"
#include "tests/device/sim_fixture.h"

namespace {

const char kLibrary[] = "VX_310sim.dll";

// Every export, under its exported name.
const char* const kExportNames[] = {
    "IO_HasScanner", "IO_QEMScanner", "IO_StartUp", "IO_CalibrateScanner", "IO_CalibrateScanner2",
    "IO_IsCalibrationNeeded", "IO_IsCapableOf", "IO_IsADFAttached", "IO_IsTransA5Attathed",
    "IO_IsTransA4Attathed", "IO_IsSlideAttathed", "IO_GetPaperNames", "IO_GetFilterNames",
    "IO_GetPreviewResolution", "IO_StartScan", "IO_EndScan", "IO_GetPageDimension", "IO_StartScanPage",
    "IO_GetImageBlock", "IO_EndScanPage", "IO_FeedPage", "IO_FeedOn", "IO_FeedOn_S", "IO_FeedPaperBack",
    "IO_FeedBack", "IO_FeedBack_S", "IO_Clean", "IO_IsPaperOn", "IO_IsPaperOn2", "IO_SensorState",
    "IO_IsButtonOn", "IO_IsButtonDown", "IO_ReverseMotor", "IO_Step", "IO_SetLED", "IO_SetLED2",
    "IO_ResetHardware", "IO_ProcessPaperJam", "IO_ResolutionInfo", "IO_GetHalftonePattern", "IO_GetPatternData",
    "IO_GetDriverName", "IO_Beep", "IO_AdjustChannelValue", "IO_HardwareCheck", "IO_FindFirstLine",
    "IO_GetVidPid", "IO_Scan_New", "IO_Scan", "IO_AbortScan", "SetFunc",
};

// Each test loads the library itself and reaches it only through GetProcAddress, while the Sim
// functions called from the test show what the library did to the scanner.
class DeviceLibraryTest : public SimTest {
protected:
    void TearDown() override
    {
        // Frees a library that a test left loaded, for instance after a failed assertion. It must
        // happen before the base class ends the simulation, because unloading can still send
        // commands.
        if (m_Library)
            FreeLibrary(m_Library);
        SimTest::TearDown();
    }
    void Load()
    {
        m_Library = LoadLibraryA(kLibrary);
        ASSERT_NE(nullptr, m_Library);
    }
    // F has to match the signature and calling convention of the export, as the cast checks
    // neither. An unknown name gives null, which must not be called.
    template <class F>
    F Bind(const char* name)
    {
        return reinterpret_cast<F>(GetProcAddress(m_Library, name));
    }
    void Unload()
    {
        FreeLibrary(m_Library);
        // Keeps TearDown from freeing the same handle a second time.
        m_Library = nullptr;
    }
    HMODULE m_Library = nullptr;
};

TEST_F(DeviceLibraryTest, LoadingTouchesNothingAndEveryExportIsFoundByName)
{
    Load();
    EXPECT_EQ(0, SimGetCallCount());
    for (const char* name : kExportNames)
        EXPECT_NE(nullptr, GetProcAddress(m_Library, name)) << name;
    // The exports keep their odd spelling because callers bind them by name. The regular spellings
    // must not resolve.
    for (const char* name : {"IO_IsTransA4Attached", "IO_IsTransA5Attached", "IO_IsSlideAttached"})
        EXPECT_EQ(nullptr, GetProcAddress(m_Library, name)) << name;

    // Start-up builds no model, so the calls that follow answer 0 and even the unload leaves the
    // scanner untouched.
    Bind<PFN_IO_StartUp>("IO_StartUp")();
    EXPECT_EQ(0, Bind<PFN_IO_IsTransA4Attathed>("IO_IsTransA4Attathed")());
    EXPECT_EQ(0, Bind<PFN_IO_IsPaperOn>("IO_IsPaperOn")());
    Unload();
    EXPECT_EQ(0, SimGetCallCount());
}

TEST_F(DeviceLibraryTest, UnloadingPowersTheScannerDownAndClosesIt)
{
    Load();
    ASSERT_EQ(1, Bind<PFN_IO_HasScanner>("IO_HasScanner")("Norvl 210"));
    EXPECT_EQ(0, Bind<PFN_IO_IsTransA4Attathed>("IO_IsTransA4Attathed")());
    EXPECT_EQ(1, SimOpenHandleCount());
    // From here on the logs hold only what the unload itself causes.
    SimClearLogs();

    Unload();

    // The interface object's power-down, then the scan control's final commands.
    EXPECT_EQ((std::vector<unsigned char>{0x20, 0x00, 0x10, 0x20, 0x00, 0x40}), Commands());
    EXPECT_EQ(SIM_STATUS_FINAL, SimGetRegister(0x01) & SIM_STATUS_FINAL);
    // Two objects send commands during the unload, but the device is closed just once.
    EXPECT_EQ(1u, Calls(SIM_CALL_CLOSE).size());
    EXPECT_EQ(0, SimOpenHandleCount());
    EXPECT_EQ(nullptr, GetModuleHandleA(kLibrary));
}

TEST_F(DeviceLibraryTest, AnUnpluggedScannerIsLeftAloneAtUnload)
{
    Load();
    // Unplugged after loading but before the first search, so the library builds its objects
    // without ever opening the scanner.
    SimUnplug();
    EXPECT_EQ(0, Bind<PFN_IO_HasScanner>("IO_HasScanner")("Norvl 210"));
    EXPECT_EQ(0, Bind<PFN_IO_FeedPage>("IO_FeedPage")());
    // Drops what the failed search logged, leaving the unload to be judged alone.
    SimClearLogs();
    Unload();
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(0, SimGetCallCount());
}

TEST(ModuleVersionTest, EveryModuleCarriesItsFileVersion)
{
    for (const char* module : {"VX_310.dll", kLibrary, "PELTRADS.ds"}) {
        SCOPED_TRACE(module);
        DWORD handle = 0;
        // A size of 0 means that the module was not found or has no version resource. The handle
        // is only set to zero and plays no further part.
        DWORD size = GetFileVersionInfoSizeA(module, &handle);
        ASSERT_GT(size, 0u);
        std::vector<char> info(size);
        ASSERT_TRUE(GetFileVersionInfoA(module, 0, size, info.data()));
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        // The root block is the fixed version record. The pointer leads into info, so it is valid
        // only as long as that buffer lives.
        ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
        ASSERT_NE(nullptr, fixed);
        EXPECT_EQ(0xFEEF04BDu, fixed->dwSignature);
        // The shift binds tighter than the or, giving 0x00030003. With the low half 0x00040000
        // this is version 3.3.4.0.
        EXPECT_EQ(static_cast<DWORD>(3 << 16 | 3), fixed->dwFileVersionMS);
        EXPECT_EQ(static_cast<DWORD>(4 << 16 | 0), fixed->dwFileVersionLS);
    }
}

}  // namespace
