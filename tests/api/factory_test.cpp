// The model factory and the exports, linked in-process on the simulated
// scanner: building, rebuilding and losing a model, and exports that find
// no model or a missing object.
#define IO_DECLARE_EXPORTS
#include "shared/io_functions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "device/chip/device_globals.h"
#include "device/chip/scan_control.h"
#include "device/control/scanner_api.h"
#include "device/models/calibrator.h"
#include "device/models/model_catalogue.h"
#include "device/models/scan_ui.h"
#include "device/models/scanner_model.h"
#include "device/models/sensor_profile.h"
#include "device/transport/debug_log.h"
#include "device/transport/scanner_port.h"
#include "tests/device/sim_fixture.h"

// Fails the k-th nothrow allocation after arming, to take away one object.
namespace {
// Number of the allocation to fail, counted from 1. Zero means disarmed, and nothing is counted
// then.
int g_FailAt = 0;
int g_Allocations = 0;
}  // namespace

// Replaces the nothrow form for the whole test program, so it also serves the factory linked in
// here. Plain new does not pass through it. The memory comes from malloc, so the operator delete
// in use has to release it with free.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // The count runs on after the failure, so exactly one allocation fails: with 3 armed, the
    // first two succeed, the third returns null and the fourth succeeds again.
    if (g_FailAt && ++g_Allocations == g_FailAt)
        return nullptr;
    // A request for zero bytes must still give a pointer that is not null, or it would look like a
    // failure.
    return std::malloc(size ? size : 1);
}

namespace {

// Returns the first identifier listed for the model number, or null if there is none.
// IO_HasScanner would treat that null as an unknown identifier.
const char* IdentifierOf(int number)
{
    for (const ModelIdentifier& entry : kModelIdentifiers) {
        if (entry.number == number)
            return entry.identifier;
    }
    return nullptr;
}

// The factory keeps its objects in globals, so they outlive a test unless they are deleted here.
// Each test thus begins without a model or an interface object.
class FactoryTest : public SimTest {
protected:
    void TearDown() override
    {
        // Disarmed first, so that a failure a test never reached cannot hit the clean-up or the
        // next test.
        g_FailAt = 0;
        // The interface object goes before the model, the same order in which the library unload
        // sends its power-down ahead of the scan control's final commands.
        delete pScannerApi;
        pScannerApi = nullptr;
        delete pScannerModel;
        pScannerModel = nullptr;
        SimTest::TearDown();
    }
    // Arms the failure of the k-th nothrow allocation from now.
    void FailAllocation(int k)
    {
        // Without this reset, allocations counted under an earlier arming would bring the failure
        // forward.
        g_Allocations = 0;
        g_FailAt = k;
    }
};

// Edges are in hundredths of an inch: 850 by 1100 is 8.5 by 11 inches, or 2550 by 3300 pixels at
// 300 dpi before any rounding of the width.
ScanSettings LetterPage()
{
    ScanSettings s = {};
    s.scanMode = 4;
    s.res = 300;
    s.bottom = 1100;
    s.right = 850;
    return s;
}

// Exports that must leave the device alone without a model or an object.
struct ExportCall {
    const char* name;
    // Wrapping each export in a call without arguments lets one loop run them all. Results of
    // other types are cast to int, and 0 stands for refusal throughout.
    std::function<int()> call;
};

std::vector<ExportCall> ExportsThatNeedTheirObjects()
{
    // The lambdas run after this function has returned. Static variables still exist then and need
    // no capture, whereas ordinary locals would be gone.
    static ScanSettings page = LetterPage();
    static int width, height, vendor, product;
    static char names[100];
    return {
        {"IO_StartScan", [] { return IO_StartScan(); }},
        {"IO_EndScan", [] { return IO_EndScan(); }},
        {"IO_IsPaperOn", [] { return IO_IsPaperOn(); }},
        {"IO_IsPaperOn2", [] { return IO_IsPaperOn2(); }},
        {"IO_SensorState", [] { return IO_SensorState(); }},
        {"IO_IsButtonOn", [] { return IO_IsButtonOn(); }},
        {"IO_IsButtonDown", [] { return static_cast<int>(IO_IsButtonDown()); }},
        {"IO_FeedOn", [] { return IO_FeedOn(); }},
        {"IO_FeedOn_S", [] { return IO_FeedOn_S(100); }},
        {"IO_FeedPage", [] { return IO_FeedPage(); }},
        {"IO_FeedBack", [] { return IO_FeedBack(100, 400); }},
        {"IO_FeedPaperBack", [] { return IO_FeedPaperBack(100); }},
        {"IO_FeedBack_S", [] { return IO_FeedBack_S(100); }},
        {"IO_Clean", [] { return IO_Clean(); }},
        {"IO_SetLED", [] { return IO_SetLED(1, 1); }},
        {"IO_SetLED2", [] { return IO_SetLED2(1, 1); }},
        {"IO_Step", [] { return IO_Step(10, 400); }},
        {"IO_ReverseMotor", [] { return IO_ReverseMotor(1); }},
        {"IO_CalibrateScanner", [] { return IO_CalibrateScanner(0); }},
        {"IO_CalibrateScanner2", [] { return IO_CalibrateScanner2(0); }},
        {"IO_IsCalibrationNeeded", [] { return IO_IsCalibrationNeeded(); }},
        {"IO_GetPageDimension", [] { return IO_GetPageDimension(&page, &width, &height); }},
        {"IO_StartScanPage", [] { return IO_StartScanPage(&page, &width, &height); }},
        {"IO_EndScanPage", [] { return IO_EndScanPage(); }},
        {"IO_GetImageBlock", [] { return static_cast<int>(IO_GetImageBlock(names, 1, &page, 8, 1)); }},
        {"IO_GetVidPid", [] { return IO_GetVidPid(&vendor, &product); }},
        {"IO_FindFirstLine", [] { return IO_FindFirstLine(); }},
    };
}

// An export passes only if it returns 0 and the simulator sees no call at all, not even an attempt
// to open the device.
void ExpectExportsLeaveTheDeviceAlone()
{
    for (const ExportCall& e : ExportsThatNeedTheirObjects()) {
        // Cleared for each export, so that a call is charged to the export that made it.
        SimClearLogs();
        EXPECT_EQ(0, e.call()) << e.name;
        EXPECT_EQ(0, SimGetCallCount()) << e.name;
    }
}

// Covers three groups: exports that return 0 for want of an object, queries that answer 0, and
// calls without a result, which must simply return. None of them may create the interface object
// on the way.
TEST_F(FactoryTest, BeforeAnyModelExportsDoNothing)
{
    IO_StartUp();
    ExpectExportsLeaveTheDeviceAlone();
    char names[100];
    short a = 0, b = 0, c = 0;
    EXPECT_EQ(0, IO_GetFilterNames(names));
    EXPECT_EQ(0, IO_ResolutionInfo(&a, &b, &c));
    EXPECT_EQ(0, IO_IsCapableOf(1000));
    IO_AbortScan();
    IO_ResetHardware();
    SetFunc(nullptr);
    EXPECT_EQ(0, SimGetCallCount());
    EXPECT_EQ(nullptr, pScannerApi);
}

TEST_F(FactoryTest, AKnownIdentifierBuildsTheModelAndFindsItsScanner)
{
    // A value no build leaves behind, so the 1 expected below shows that a successful build resets
    // the factor.
    g_ReplicationFactor = 7;
    // The second spelling differs only in case and must find the same model. It also runs against
    // the model of the first pass, so the single open handle shows that the old one was closed.
    for (const char* id : {"Norvl 210", "nORVL 210"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(1, IO_HasScanner(id));
        ASSERT_NE(nullptr, pScannerModel);
        EXPECT_EQ(kModelRows[1].productId, pScannerModel->GetProductId());
        EXPECT_NE(nullptr, pScannerApi);
        EXPECT_EQ(1, g_ReplicationFactor);
        EXPECT_EQ(600, g_ScanDpi);
        EXPECT_EQ(std::string(pScannerModel->GetDataFolder()) + "vevazuz.ini", g_IniPath);
        EXPECT_EQ(1, SimOpenHandleCount());
    }
    EXPECT_EQ(1, IO_IsCapableOf(1000));
    EXPECT_EQ(0, IO_IsPaperOn());  // an empty feeder
    int vendor = 0, product = 0;
    // The vendor number is the return value, while the product number is read from the second
    // argument.
    EXPECT_EQ(kFamilyVendorId, IO_GetVidPid(&vendor, &product));
    EXPECT_EQ(kModelRows[1].productId, product);
}

// Replaces a model that is in use by the same one. The old scan control is destroyed and the new
// one starts the chip, but the interface object stays, so its power-down command 0x10 must be
// absent from the list.
TEST_F(FactoryTest, ARebuildInitialisesTheChipAgainWithoutPoweringItDown)
{
    ASSERT_EQ(1, IO_HasScanner("Norvl 210"));
    // Remembered to show that the rebuild keeps this very object and does not create another.
    CScannerApi* api = pScannerApi;
    SimClearLogs();
    ASSERT_EQ(1, IO_HasScanner("Norvl 210"));

    // The old scan control's final commands, then the new chip initialisation.
    EXPECT_EQ((std::vector<unsigned char>{0x20, 0x00, 0x40, 0x00, 0x20, 0x00, 0x20, 0x00}), Commands());
    EXPECT_EQ(1u, Calls(SIM_CALL_CLOSE).size());
    EXPECT_EQ(1, SimOpenHandleCount());
    EXPECT_EQ(api, pScannerApi);
    EXPECT_EQ(0, SimGetRegister(0x01) & SIM_STATUS_POWER_DOWN);
}

// A result of 0 does not mean that nothing was built. All objects exist here, only the port is not
// open, so the exports have to check the port as well as the pointers.
TEST_F(FactoryTest, WithTheScannerUnpluggedTheObjectsExistButLeaveItAlone)
{
    SimUnplug();
    EXPECT_EQ(0, IO_HasScanner("Norvl 210"));
    EXPECT_NE(nullptr, pScannerModel);
    EXPECT_NE(nullptr, pScannerApi);
    EXPECT_NE(nullptr, pSensorProfile);
    EXPECT_NE(nullptr, pCalibrator);
    EXPECT_NE(nullptr, pScanUI);
    EXPECT_NE(nullptr, pScanControl);
    ASSERT_NE(nullptr, pScannerPort);
    EXPECT_EQ(0, pScannerPort->IsOpen());
    const std::vector<std::function<int()>> checked = {
        [] { return IO_IsPaperOn(); }, [] { return IO_FeedPage(); },  [] { return IO_Clean(); },
        [] { return IO_Step(10, 400); }, [] { return IO_CalibrateScanner(0); }, [] { return IO_EndScanPage(); },
    };
    for (size_t i = 0; i < checked.size(); ++i) {
        SimClearLogs();
        EXPECT_EQ(0, checked[i]()) << i;
        EXPECT_EQ(0, SimGetCallCount()) << i;
    }
}

// Starts with a working model, so the first unknown identifier has to remove it, while the later
// ones run with no model installed. The interface object is kept in both situations.
TEST_F(FactoryTest, AnUnknownIdentifierLeavesNoModel)
{
    ASSERT_EQ(1, IO_HasScanner("Norvl 210"));
    // One character too many, one too few, empty and null: the name has to match in full, not by
    // its beginning. The cast gives all four entries the same type, which the list needs.
    for (const char* id : {"Norvl 2100", "Norvl 21", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(id ? id : "null");
        // The factor must survive a failed lookup, unlike a successful build, which sets it to 1.
        g_ReplicationFactor = 3;
        EXPECT_EQ(0, IO_HasScanner(id));
        EXPECT_EQ(nullptr, pScannerModel);
        EXPECT_EQ(nullptr, pSensorProfile);
        EXPECT_EQ(nullptr, pCalibrator);
        EXPECT_EQ(nullptr, pScannerPort);
        EXPECT_EQ(nullptr, pScanUI);
        EXPECT_EQ(nullptr, pScanControl);
        EXPECT_NE(nullptr, pScannerApi);
        EXPECT_EQ(3, g_ReplicationFactor);
        EXPECT_EQ(0, SimOpenHandleCount());
        ExpectExportsLeaveTheDeviceAlone();
    }
    // A failed lookup is not final: the next known identifier builds a full model and opens the
    // scanner again.
    EXPECT_EQ(1, IO_HasScanner("Norvl 210"));
    EXPECT_NE(nullptr, pScannerModel);
    EXPECT_EQ(1, SimOpenHandleCount());
}

TEST_F(FactoryTest, TheQemIdentifierAndTheCommandDrivenModelFindNoScannerHere)
{
    EXPECT_EQ(0, IO_QEMScanner());
    // The search fails but the model is built, which is why its product number can still be read
    // below.
    ASSERT_NE(nullptr, pScannerModel);
    int vendor = 0, product = 0;
    IO_GetVidPid(&vendor, &product);
    EXPECT_EQ(kModelRows[25].productId, product);

    EXPECT_EQ(0, IO_HasScanner(IdentifierOf(22)));
    // The mark left when the command-driven device is not found. The next build of a
    // register-level model sets it back to 0, and IO_StartScan works again.
    EXPECT_EQ(kNoCmdLibDevice, g_hDevice);
    EXPECT_EQ(0, IO_StartScan());
    // A register-level model has no command-driven device to miss.
    EXPECT_EQ(1, IO_HasScanner("Norvl 210"));
    EXPECT_EQ(0, g_hDevice);
    EXPECT_EQ(1, IO_StartScan());
}

TEST_F(FactoryTest, TheDebugLogIsDeletedByEveryBuild)
{
    // Static because a class defined inside a function can use its static variables but not its
    // ordinary ones.
    static int deleted = 0;
    class CCountedLog : public CDebugLog {
    public:
        ~CCountedLog() override { ++deleted; }
    };
    // The factory takes over the log and deletes it, so the test must not. Plain new is used,
    // which leaves the nothrow count alone.
    pDebugLog = new CCountedLog;
    EXPECT_EQ(1, IO_HasScanner("Norvl 210"));
    EXPECT_EQ(nullptr, pDebugLog);
    EXPECT_EQ(1, deleted);
    pDebugLog = new CCountedLog;
    // The log goes even when the identifier is unknown, so its deletion does not depend on a model
    // being found.
    EXPECT_EQ(0, IO_HasScanner("no such scanner"));
    EXPECT_EQ(nullptr, pDebugLog);
    EXPECT_EQ(2, deleted);
}

// Fails each allocation of a build in turn. Every pass checks that the factory reports failure,
// that the object is missing, and that the exports depending on it refuse without touching the
// device.
TEST_F(FactoryTest, AMissingObjectMakesTheFactoryFail)
{
    static ScanSettings page = LetterPage();
    static int width, height;
    // The nothrow allocations of a first build, in order, and exports that
    // need the missing object.
    struct Case {
        const char* name;
        // Position among the nothrow allocations of the build. Adding, removing or moving one in
        // the factory shifts the numbers that follow it.
        int allocation;
        std::function<bool()> missing;
        std::vector<std::function<int()>> refused;
    };
    // Allocations 5 and 6 both end with pScanUI null: a settings holder that cannot get its record
    // is not kept.
    const Case cases[] = {
        {"model", 1, [] { return !pScannerModel && !pScannerPort; }, {[] { return IO_IsPaperOn(); }}},
        {"sensor profile", 2, [] { return !pSensorProfile; },
         {[] { return IO_GetPageDimension(&page, &width, &height); }, [] { return IO_IsCalibrationNeeded(); },
          [] { return IO_StartScan(); }}},
        {"calibrator", 3, [] { return !pCalibrator; },
         {[] { return IO_CalibrateScanner(0); }, [] { return IO_CalibrateScanner2(0); },
          [] { return IO_FindFirstLine(); }}},
        {"port", 4, [] { return !pScannerPort; },
         {[] { return IO_IsPaperOn(); }, [] { return IO_SetLED(1, 1); }, [] { return IO_FeedPage(); }}},
        {"settings holder", 5, [] { return !pScanUI; },
         {[] { return IO_GetPageDimension(&page, &width, &height); }, [] { return IO_StartScan(); }}},
        {"settings record", 6, [] { return !pScanUI; },
         {[] { return IO_StartScanPage(&page, &width, &height); }}},
        {"scan control", 7, [] { return !pScanControl; },
         {[] { return IO_FeedOn(); }, [] { return IO_EndScan(); }, [] { return IO_IsPaperOn(); },
          [] { return static_cast<int>(IO_IsButtonDown()); }}},
        {"interface object", 8, [] { return !pScannerApi; },
         {[] { return IO_IsPaperOn(); }, [] { return IO_StartScan(); }, [] { return IO_IsCapableOf(1000); }}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An existing interface object would be reused and not allocated, so the eighth allocation
        // would never come. The old model may stay, as the build replaces it.
        delete pScannerApi;
        pScannerApi = nullptr;
        FailAllocation(c.allocation);
        EXPECT_EQ(0, IO_HasScanner("Norvl 210"));
        // Disarmed before the exports run, so they are refused for the missing object and not for
        // a failing allocation of their own.
        g_FailAt = 0;
        EXPECT_TRUE(c.missing());
        // The rest of the model stays installed.
        EXPECT_EQ(c.allocation != 1, pScannerModel != nullptr);
        for (size_t i = 0; i < c.refused.size(); ++i) {
            SimClearLogs();
            EXPECT_EQ(0, c.refused[i]()) << "export " << i;
            EXPECT_EQ(0, SimGetCallCount()) << "export " << i;
        }
    }
    // A last build without a failure shows that the incomplete models leave nothing behind that
    // blocks a complete one.
    EXPECT_EQ(1, IO_HasScanner("Norvl 210"));
    EXPECT_EQ(1, IO_IsCapableOf(1000));
}

}  // namespace
