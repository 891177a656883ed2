// The model catalogue on the simulator: every row's columns as the model
// reports them, the collaborators each row brings up and deletes, the ports
// opened by each row's ids, names by language, and failed allocations.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

#include "device/calibration/color_calibrator.h"
#include "device/calibration/color_sheet_calibrator.h"
#include "device/calibration/color_sheet_calibrator2.h"
#include "device/calibration/forwarding_calibrator.h"
#include "device/calibration/four_channel_calibrator.h"
#include "device/calibration/gray_calibrator.h"
#include "device/calibration/gray_sheet_calibrator.h"
#include "device/chip/device_globals.h"
#include "device/chip/scan_control.h"
#include "device/control/chip_scan_control.h"
#include "device/control/cmdlib_port.h"
#include "device/control/cmdlib_scan_control.h"
#include "device/models/model_collaborators.h"
#include "device/models/model_factory.h"
#include "device/models/scan_ui.h"
#include "device/models/scanner_models.h"
#include "device/models/sensor_profiles.h"
#include "device/transport/usb_scan_port.h"
#include "sensor_expectations.h"
#include "sim/scansim.h"

// Fails the nothrow allocations of one size while armed, so a test can make
// exactly one of the model's objects unobtainable.
namespace {
// Zero means disarmed. Tests set it to the sizeof of one class just before CreateModel and back to
// 0 afterwards. Size is the only thing matched, so a test must first make sure that no other
// object it expects to see has the same size.
size_t g_FailSize = 0;
}

// Replaces the global nothrow form for the whole test program. When it returns null, a new
// (std::nothrow) expression skips the constructor and yields null, which is the path these tests
// want to reach. Plain new does not pass through here, so test objects made with it are unaffected
// by g_FailSize.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // The first operand keeps a zero-byte request from matching the disarmed value 0.
    if (g_FailSize && size == g_FailSize)
        return nullptr;
    // malloc(0) may return null, which the caller would read as a failed allocation, so an empty
    // request asks for one byte.
    return std::malloc(size ? size : 1);
}

namespace {

// Values of the ownVendorId column. OWN means that the row's vendor id equals kFamilyVendorId;
// OTHER is used by rows 14 and 25.
enum { OTHER, OWN };

// One catalogue row as literals, so that a wrong edit in kModelRows disagrees with a second
// source. The first test compares the kinds and the folder style with the row itself and the
// numeric columns with what the built model's getters return.
struct ExpectedRow {
    // Counts from 1, so the matching catalogue entry is kModelRows[number - 1].
    int number;
    int identifiers;
    int ownVendorId;
    DataFolderStyle folder;
    short mirror, polarity;
    // linePeriodCap is 0 except in rows 13 (3000) and 14 (2500).
    int motorDpi, maxLinePeriod, linePeriodCap, fastStep, resolutionMode;
    SensorProfileKind profile;
    CalibratorKind calibrator;
    PortKind port;
    ControlKind control;
    // 1 expects the name stored for the row, 0 the family-wide name. Row 1 (0, 1) reports
    // kFamilyVendorName with its own product name; rows 22 and 31 (0, 0) report both family names.
    int ownVendorName, ownProductName;
};

// The catalogue's columns; resolution mode 0 for the row that writes none.
const ExpectedRow kExpectedRows[] = {
    {1, 1, OWN, FOLDER_SCAN, 0, 0, 738, 10000, 0, 700, 2, SENSOR_PROFILE_E, CALIBRATOR_COLOR_SHEET, PORT_USB, CONTROL_CHIP, 0, 1},
    {2, 1, OWN, FOLDER_SCAN, 0, 0, 738, 10000, 0, 700, 2, SENSOR_PROFILE_E, CALIBRATOR_COLOR_SHEET, PORT_USB, CONTROL_CHIP, 0, 1},
    {3, 1, OWN, FOLDER_SCAN, 0, 0, 738, 10000, 0, 700, 2, SENSOR_PROFILE_E, CALIBRATOR_COLOR_SHEET, PORT_USB, CONTROL_CHIP, 0, 1},
    {4, 1, OWN, FOLDER_SCAN, 0, 0, 738, 10000, 0, 600, 2, SENSOR_PROFILE_G, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, 0, 1},
    {5, 1, OWN, FOLDER_WINDOWS, 0, 0, 738, 10000, 0, 600, 2, SENSOR_PROFILE_D, CALIBRATOR_COLOR_SHEET2, PORT_USB, CONTROL_CHIP, 0, 1},
    {6, 1, OWN, FOLDER_WINDOWS, 0, 0, 738, 10000, 0, 600, 2, SENSOR_PROFILE_G, CALIBRATOR_GRAY_SHEET, PORT_USB, CONTROL_CHIP, 0, 1},
    {7, 1, OWN, FOLDER_WINDOWS, 0, 0, 738, 10000, 0, 600, 2, SENSOR_PROFILE_G, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, 0, 1},
    {8, 3, OWN, FOLDER_SCAN, 1, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, 1, 1},
    {9, 1, OWN, FOLDER_WINDOWS, 1, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, 1, 1},
    {10, 1, OWN, FOLDER_WINDOWS, 1, 0, 600, 10000, 0, 700, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, 1, 1},
    {11, 1, OWN, FOLDER_WINDOWS, 0, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_B, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, 1, 1},
    {12, 1, OWN, FOLDER_WINDOWS, 1, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, 1, 1},
    {13, 1, OWN, FOLDER_WINDOWS, 1, 0, 618, 10000, 3000, 350, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, 1, 1},
    {14, 1, OTHER, FOLDER_WINDOWS, 1, 0, 600, 10000, 2500, 350, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, 1, 1},
    {15, 1, OWN, FOLDER_WINDOWS, 0, 0, 738, 10000, 0, 600, 2, SENSOR_PROFILE_G, CALIBRATOR_COLOR_SHEET, PORT_USB, CONTROL_CHIP, 1, 1},
    {16, 1, OWN, FOLDER_WINDOWS, 0, 0, 300, 10000, 0, 700, 1, SENSOR_PROFILE_I, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, 1, 1},
    {17, 1, OWN, FOLDER_WINDOWS, 0, 0, 738, 10000, 0, 600, 2, SENSOR_PROFILE_G, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, 1, 1},
    {18, 1, OWN, FOLDER_WINDOWS, 1, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, 1, 1},
    {19, 5, OWN, FOLDER_WINDOWS, 0, 0, 270, 10000, 0, 450, 2, SENSOR_PROFILE_H, CALIBRATOR_FOUR_CHANNEL, PORT_USB, CONTROL_CHIP, 1, 1},
    {20, 1, OWN, FOLDER_WINDOWS, 1, 0, 270, 10000, 0, 450, 2, SENSOR_PROFILE_H, CALIBRATOR_FOUR_CHANNEL, PORT_USB, CONTROL_CHIP, 0, 1},
    {21, 1, OWN, FOLDER_WINDOWS, 1, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, 1, 1},
    {22, 1, OWN, FOLDER_WINDOWS, 1, 0, 600, 10000, 0, 350, 0, SENSOR_PROFILE_F, CALIBRATOR_FORWARDING, PORT_CMDLIB, CONTROL_CMDLIB, 0, 0},
    {23, 1, OWN, FOLDER_SCAN, 1, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, 1, 1},
    {24, 1, OWN, FOLDER_WINDOWS, 1, 0, 600, 10000, 0, 350, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, 1, 1},
    {25, 2, OTHER, FOLDER_WINDOWS, 1, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, 1, 1},
    {26, 1, OWN, FOLDER_WINDOWS, 0, 0, 300, 10000, 0, 700, 1, SENSOR_PROFILE_I, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, 0, 1},
    {27, 1, OWN, FOLDER_WINDOWS, 1, 0, 600, 10000, 0, 350, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, 1, 1},
    {28, 1, OWN, FOLDER_WINDOWS, 0, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_A, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, 1, 1},
    {29, 1, OWN, FOLDER_WINDOWS, 0, 0, 300, 10000, 0, 700, 1, SENSOR_PROFILE_I, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, 1, 1},
    {30, 1, OWN, FOLDER_WINDOWS, 0, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_A, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, 1, 1},
    {31, 1, OWN, FOLDER_WINDOWS, 0, 0, 300, 10000, 0, 700, 1, SENSOR_PROFILE_I, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, 0, 0},
    {32, 1, OWN, FOLDER_WINDOWS, 1, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, 1, 1},
    {33, 1, OWN, FOLDER_WINDOWS, 0, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_C, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, 1, 1},
    {34, 1, OWN, FOLDER_WINDOWS, 0, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_A, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, 1, 1},
    {35, 1, OWN, FOLDER_WINDOWS, 0, 0, 738, 10000, 0, 600, 2, SENSOR_PROFILE_G, CALIBRATOR_GRAY_SHEET, PORT_USB, CONTROL_CHIP, 1, 1},
    {36, 1, OWN, FOLDER_WINDOWS, 0, 0, 738, 10000, 0, 600, 2, SENSOR_PROFILE_G, CALIBRATOR_COLOR, PORT_USB, CONTROL_CHIP, 1, 1},
    {37, 1, OWN, FOLDER_WINDOWS, 1, 0, 600, 10000, 0, 550, 2, SENSOR_PROFILE_F, CALIBRATOR_GRAY, PORT_USB, CONTROL_CHIP, 1, 1},
    {38, 1, OWN, FOLDER_WINDOWS, 0, 0, 738, 10000, 0, 700, 2, SENSOR_PROFILE_E, CALIBRATOR_COLOR_SHEET, PORT_USB, CONTROL_CHIP, 1, 1},
    {39, 1, OWN, FOLDER_WINDOWS, 0, 0, 738, 10000, 0, 700, 2, SENSOR_PROFILE_E, CALIBRATOR_COLOR_SHEET, PORT_USB, CONTROL_CHIP, 1, 1},
};
// A row added to the catalogue without an expectation stops the build here. This checks the count
// alone; the pairing of rows relies on the number column.
static_assert(sizeof kExpectedRows / sizeof kExpectedRows[0] == kModelCount, "one expectation per row");

// The classes behind the kinds, in the order of the enums.
const std::type_info* const kProfileClasses[] = {
    &typeid(CSensorProfileA), &typeid(CSensorProfileB), &typeid(CSensorProfileC),
    &typeid(CSensorProfileD), &typeid(CSensorProfileE), &typeid(CSensorProfileF),
    &typeid(CSensorProfileG), &typeid(CSensorProfileH), &typeid(CSensorProfileI),
};
// Indexed directly by CalibratorKind, so an enumerator inserted in the middle needs its class
// inserted at the same place here, or the later kinds are compared with the wrong class.
const std::type_info* const kCalibratorClasses[] = {
    &typeid(CColorSheetCalibrator), &typeid(CColorSheetCalibrator2), &typeid(CGraySheetCalibrator),
    &typeid(CColorCalibrator),      &typeid(CGrayCalibrator),        &typeid(CForwardingCalibrator),
    &typeid(CFourChannelCalibrator),
};
// PORT_USB must stay 0 and PORT_CMDLIB 1 for this lookup to hold.
const std::type_info* const kPortClasses[] = {&typeid(CUsbScanPort), &typeid(CCmdLibPort)};
// The same holds for CONTROL_CHIP at 0 and CONTROL_CMDLIB at 1.
const std::type_info* const kControlClasses[] = {&typeid(CChipScanControl), &typeid(CCmdLibScanControl)};

// The buffer starts zeroed, so if the call fails and writes nothing the result is an empty string
// rather than stack contents.
std::string WindowsDirectory()
{
    char dir[MAX_PATH] = {};
    GetWindowsDirectoryA(dir, MAX_PATH);
    return dir;
}

// Works out the folder without calling the library's own builder, so the two can disagree. Both
// styles end in a backslash, as the model's reported folder does.
std::string ExpectedFolder(const ModelRow& row)
{
    // The scan style keeps just the drive and its colon: from "C:\Windows" and the folder name
    // VX_210 it makes "C:\dravik\scanner\VX_210\". The other style appends "\twain_32\" and the
    // name to the whole Windows directory.
    if (row.folderStyle == FOLDER_SCAN)
        return WindowsDirectory().substr(0, 2) + "\\dravik\\scanner\\" + row.folderName + "\\";
    return WindowsDirectory() + "\\twain_32\\" + row.folderName + "\\";
}

// Gives 0 both for a path that does not exist and for a plain file. The result is exactly 0 or 1,
// so it can be compared with EXPECT_EQ.
int IsDirectory(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all its bits set, the directory bit included, so without the
    // first test a path that does not exist would count as a directory.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The collaborators live in globals that a model's constructor fills and its destructor deletes
// and clears. Tests call this before a model exists and after it is gone. EXPECT rather than
// ASSERT is used so that one run reports each pointer left behind.
void ExpectNoCollaborators()
{
    EXPECT_EQ(nullptr, pSensorProfile);
    EXPECT_EQ(nullptr, pCalibrator);
    EXPECT_EQ(nullptr, pScannerPort);
    EXPECT_EQ(nullptr, pScanUI);
    EXPECT_EQ(nullptr, pScanControl);
}

// Starts each test from the simulator's default device and with the collaborator globals empty, so
// that objects left over by an earlier test are reported here and not in some unrelated check.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // m_Sim has to be filled before SimReset is given it. It is also kept as a member because
        // the first test compares each row's ids with those of the simulated device.
        SimDefaultModel(&m_Sim);
        SimReset(&m_Sim);
        ExpectNoCollaborators();
    }
    // A failing ASSERT leaves the test body at once, possibly with g_FailSize still armed.
    // Disarming here keeps the next test's models from losing objects.
    void TearDown() override { g_FailSize = 0; }

    SimModel m_Sim;
};

// Runs each row through one full life: check the table, build the model, compare getters and
// globals, delete it and check that nothing remains. The trace names the row, since the same
// assertions run for all of them.
TEST_F(CatalogueTest, EveryRowReportsItsColumnsAndBringsUpItsObjects)
{
    for (const ExpectedRow& e : kExpectedRows) {
        SCOPED_TRACE(testing::Message() << "CModel" << e.number);
        const ModelRow& row = kModelRows[e.number - 1];
        EXPECT_EQ(e.folder, row.folderStyle);
        EXPECT_EQ(e.profile, row.profile);
        EXPECT_EQ(e.calibrator, row.calibrator);
        EXPECT_EQ(e.port, row.port);
        EXPECT_EQ(e.control, row.control);
        const std::string folder = ExpectedFolder(row);
        if (row.folderStyle == FOLDER_WINDOWS) {
            // A row of this style must not create its folder. The folder has to be absent
            // beforehand, or the check after construction could not tell whether the model made
            // it.
            ASSERT_FALSE(IsDirectory(folder)) << folder;
        }

        // Held in a unique_ptr so that an ASSERT that leaves the loop early still deletes the
        // model and, with it, the global collaborators.
        std::unique_ptr<CScannerModel> model(CreateModel(e.number));
        ASSERT_TRUE(model);
        EXPECT_EQ(row.productId, model->GetProductId());
        // Both sides are truth values: for row 14 (OTHER) the left is false, so the model's vendor
        // id must differ from kFamilyVendorId. The next line then pins the exact id.
        EXPECT_EQ(e.ownVendorId == OWN, model->GetVendorId() == kFamilyVendorId);
        EXPECT_EQ(row.vendorId, model->GetVendorId());
        EXPECT_EQ(e.mirror, model->GetMirrorFlag());
        EXPECT_EQ(e.polarity, model->GetPaperPolarity());
        EXPECT_EQ(e.motorDpi, model->GetMotorDpi());
        EXPECT_EQ(e.maxLinePeriod, model->GetMaxLinePeriod());
        EXPECT_EQ(e.linePeriodCap, model->GetLinePeriodCap());
        EXPECT_EQ(e.fastStep, model->GetFastStepSize());
        EXPECT_EQ(e.resolutionMode, model->GetResolutionMode());

        EXPECT_STREQ(folder.c_str(), model->GetDataFolder());
        // Building the model creates the folder for the scan style and leaves it absent for the
        // Windows style.
        EXPECT_EQ(row.folderStyle == FOLDER_SCAN ? 1 : 0, IsDirectory(folder)) << folder;

        EXPECT_STREQ(e.ownVendorName ? row.vendorName : kFamilyVendorName, model->GetVendorName());
        // The expected name is looked up with the machine's own language, because row 13 has names
        // by language and would otherwise fail on a Traditional Chinese or Japanese system.
        EXPECT_STREQ(e.ownProductName ? ModelProductName(row, GetSystemDefaultLangID()) : kFamilyProductName,
                     model->GetProductName());

        // The profile class of the row, with its 600-dpi set loaded.
        const ExpectedProfile& profile = kExpectedProfiles[e.profile];
        // kExpectedProfiles is indexed by the enum value. If its order ever drifts from the enum,
        // this stops the test before the values below are compared with another sensor's.
        ASSERT_EQ(e.profile, profile.kind);
        ASSERT_NE(nullptr, pSensorProfile);
        EXPECT_EQ(profile.set600.dpi, pSensorProfile->GetDpi());
        EXPECT_EQ(profile.set600.startPixel, pSensorProfile->GetStartPixel());
        EXPECT_EQ(profile.set600.pixels, pSensorProfile->GetPixelsPerLine());
        // The six values run R, G, B with start before end, so index 5 is the end of B, for
        // instance 1600 for profile E and 3190 for profile I.
        EXPECT_EQ(profile.windows.gray[5], pSensorProfile->GetGrayEndB());

        // The classes of the row's five objects.
        EXPECT_TRUE(typeid(*pSensorProfile) == *kProfileClasses[e.profile]);
        // typeid on a dereferenced null pointer of a polymorphic class throws std::bad_typeid, so
        // each pointer is asserted before its class is read.
        ASSERT_NE(nullptr, pCalibrator);
        // typeid compares the exact dynamic class, so a class derived from the expected one would
        // fail too. The name is printed because the type_info comparison alone says nothing
        // useful.
        EXPECT_TRUE(typeid(*pCalibrator) == *kCalibratorClasses[e.calibrator]) << typeid(*pCalibrator).name();
        ASSERT_NE(nullptr, pScannerPort);
        EXPECT_TRUE(typeid(*pScannerPort) == *kPortClasses[e.port]);
        ASSERT_NE(nullptr, pScanUI);
        EXPECT_NE(nullptr, pScanUI->pS);
        ASSERT_NE(nullptr, pScanControl);
        EXPECT_TRUE(typeid(*pScanControl) == *kControlClasses[e.control]);

        // The simulator holds its default device here, so the port of a USB row is open just when
        // both ids match that device. For the others, and for the command-driven row, the expected
        // value is 0.
        const int simulated =
            e.port == PORT_USB && row.vendorId == m_Sim.vendorId && row.productId == m_Sim.productId;
        EXPECT_EQ(simulated, pScannerPort->IsOpen());
        // The command-driven port has no device to hold yet.
        if (e.port == PORT_CMDLIB) {
            EXPECT_EQ(kNoCmdLibDevice, g_hDevice);
        }

        // Deleted inside the loop body because the next row's model fills the same globals.
        model.reset();
        ExpectNoCollaborators();
        // An open port's handle must be closed by deleting the model; a leftover would add up from
        // row to row.
        EXPECT_EQ(0, SimOpenHandleCount());
    }
}

// Gives each USB row three simulated devices in turn: its own ids, a changed product id and a
// changed vendor id. The two near misses show that both ids take part in the match.
TEST_F(CatalogueTest, EachUsbRowOpensOnlyTheDeviceWithItsIds)
{
    for (const ModelRow& row : kModelRows) {
        // The command-driven row has a different port class, which opens no simulated device.
        if (row.port != PORT_USB)
            continue;
        SCOPED_TRACE(testing::Message() << "CModel" << row.number);
        const struct {
            unsigned short vendorId, productId;
            int found;
        } devices[] = {
            {row.vendorId, row.productId, 1},
            {row.vendorId, static_cast<unsigned short>(row.productId ^ 0x8000), 0},
            {static_cast<unsigned short>(row.vendorId ^ 0x0100), row.productId, 0},
        };
        // Flipping one bit with XOR always gives a different id, whatever the row holds: product
        // 0x1234 becomes 0x9234 and vendor 0x1234 becomes 0x1334. The casts are needed because XOR
        // promotes to int, which braces would not narrow back.
        for (const auto& device : devices) {
            // The device must be in place before CreateModel, since the port looks for it while
            // the model is being constructed.
            SimSetDevice(0, device.vendorId, device.productId);
            std::unique_ptr<CScannerModel> model(CreateModel(row.number));
            ASSERT_TRUE(model);
            ASSERT_NE(nullptr, pScannerPort);
            EXPECT_EQ(device.found, pScannerPort->IsOpen())
                << std::hex << device.vendorId << ":" << device.productId;
            // The explicit reset lets the handle count be read after deletion and empties the
            // globals for the next device.
            model.reset();
            EXPECT_EQ(0, SimOpenHandleCount());
        }
    }
}

// Follows the path from identifier text to number to open device, and compares with literal
// strings. The first test takes names from the row and would accept a wrong edit there.
TEST_F(CatalogueTest, TheDataSourceModelFindsTheSimulatedScanner)
{
    // An unknown identifier gives number 0, for which CreateModel returns null, so the assertion
    // below covers both steps.
    std::unique_ptr<CScannerModel> model(CreateModel(FindModelNumber(kDataSourceModelId)));
    ASSERT_TRUE(model);
    EXPECT_STREQ(L"Norvale 210", model->GetProductName());
    EXPECT_STREQ((WindowsDirectory().substr(0, 2) + "\\dravik\\scanner\\VX_210\\").c_str(), model->GetDataFolder());
    ASSERT_NE(nullptr, pScannerPort);
    EXPECT_EQ(1, pScannerPort->IsOpen());
    // Exactly one handle: neither the model nor its other collaborators may open the device a
    // second time.
    EXPECT_EQ(1, SimOpenHandleCount());
    model.reset();
    EXPECT_EQ(0, SimOpenHandleCount());
}

// Needs neither the fixture nor a model, because ModelProductName takes the language as an
// argument. The result therefore does not depend on the machine running the test.
TEST(ModelNameTest, Model13NamesItselfByTheSystemLanguage)
{
    // Index 12 is model 13, as numbers start at 1.
    const ModelRow& row = kModelRows[12];
    const wchar_t* stored = row.productName;
    ASSERT_NE(nullptr, stored);
    // 0x0404 is the Windows language id for Traditional Chinese (Taiwan), 0x0411 the one for
    // Japanese.
    const wchar_t* chinese = ModelProductName(row, 0x0404);
    const wchar_t* japanese = ModelProductName(row, 0x0411);
    // The last four characters of the stored name. Both translated names must be two characters of
    // their own followed by these four, six in all. A stored name shorter than four would make
    // substr throw.
    const std::wstring latin = std::wstring(stored).substr(std::wcslen(stored) - 4);
    for (const wchar_t* name : {chinese, japanese}) {
        ASSERT_NE(nullptr, name);
        EXPECT_EQ(6u, std::wcslen(name));
        EXPECT_EQ(latin, std::wstring(name + 2));
        EXPECT_STRNE(stored, name);
    }
    // Equal prefixes would mean that one translation is returned for both languages.
    EXPECT_NE(std::wstring(chinese, 2), std::wstring(japanese, 2));
    // The whole language id decides, not the primary language in its low bits: 0x0804 and 0x0C04
    // are Chinese as well, with the same low part 0x04 as 0x0404, yet they get the stored name.
    for (unsigned short other : {0x0804, 0x0409, 0x0407, 0x0000, 0x0C04}) {
        SCOPED_TRACE(testing::Message() << std::hex << other);
        EXPECT_STREQ(stored, ModelProductName(row, other));
    }
    // Other rows have no names by language.
    EXPECT_STREQ(kModelRows[1].productName, ModelProductName(kModelRows[1], 0x0411));
    // Model 31 stores no product name. The lookup passes the null on, and the model itself then
    // reports kFamilyProductName.
    EXPECT_EQ(nullptr, ModelProductName(kModelRows[30], 0x0404));
}

// Deletion of a model: the scan control first, the sensor profile last,
// each exactly once, empty pointers skipped.
std::vector<std::string> g_Deleted;

// The logging classes stand in for the library's collaborators. Each adds one word to g_Deleted
// when destroyed, so the log holds both the order and the number of deletions.
class CLoggedProfile : public CSensorProfile {
public:
    // The override makes the build fail if the base destructor stops being virtual, in which case
    // a delete through the base pointer would never reach this body.
    ~CLoggedProfile() override { g_Deleted.push_back("profile"); }
};

class CLoggedCalibrator : public CCalibrator {
public:
    ~CLoggedCalibrator() override { g_Deleted.push_back("calibrator"); }
};

class CLoggedPort : public CScannerPort {
public:
    ~CLoggedPort() override { g_Deleted.push_back("port"); }
};

class CLoggedScanUI : public CScanUI {
public:
    // Logged as "settings", the word that the cases below use for pScanUI.
    ~CLoggedScanUI() override { g_Deleted.push_back("settings"); }
};

// The test merely creates and deletes this object, so the overrides do nothing or return 0.
class CLoggedControl : public CScanControl {
public:
    ~CLoggedControl() override { g_Deleted.push_back("control"); }
    int IsPaperOn() override { return 0; }
    int IsPaperOn2() override { return 0; }
    int GetSensorState() override { return 0; }
    int IsButtonOn() override { return 0; }
    short IsButtonDown() override { return 0; }
    int IsPaperRaw() override { return 0; }
    void InitColorRegisters() override {}
    void InitSingleLightRegisters() override {}
};

// Swaps a global collaborator for a logged one, or for null when present is 0. The pointer is
// taken by reference because the model's destructor reads the global itself. Callers must spell
// out Logged, which cannot be deduced from the arguments.
template <class Base, class Logged>
void Replace(Base*& pointer, int present)
{
    // The library's object goes first; once the pointer is overwritten, nothing would delete it.
    delete pointer;
    pointer = present ? new Logged : nullptr;
}

// Builds a real model, swaps its collaborators for logged ones, then deletes it and compares the
// log. Each case names which pointers are present; the profile always is, so it must close each
// list.
TEST_F(CatalogueTest, DeletingAModelDeletesItsObjectsInReverseOrder)
{
    struct Case {
        // 1 puts a logged object in place, 0 leaves a null pointer that the destructor has to pass
        // over. {1, 0, 1, 0} must therefore log control, port, profile.
        int control, settings, port, calibrator;
        std::vector<std::string> deleted;
    };
    const Case cases[] = {
        {1, 1, 1, 1, {"control", "settings", "port", "calibrator", "profile"}},
        {0, 1, 1, 1, {"settings", "port", "calibrator", "profile"}},
        {1, 0, 1, 0, {"control", "port", "profile"}},
        {1, 1, 0, 1, {"control", "settings", "calibrator", "profile"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << c.control << " settings " << c.settings << " port "
                                        << c.port << " calibrator " << c.calibrator);
        std::unique_ptr<CScannerModel> model(CreateModel(2));
        ASSERT_TRUE(model);
        Replace<CSensorProfile, CLoggedProfile>(pSensorProfile, 1);
        Replace<CCalibrator, CLoggedCalibrator>(pCalibrator, c.calibrator);
        Replace<CScannerPort, CLoggedPort>(pScannerPort, c.port);
        Replace<CScanUI, CLoggedScanUI>(pScanUI, c.settings);
        Replace<CScanControl, CLoggedControl>(pScanControl, c.control);
        // Drops the entries left by the previous case. Nothing logged is deleted during the swaps,
        // as the objects replaced are the library's own.
        g_Deleted.clear();
        model.reset();
        // Comparing whole vectors also catches a double deletion, which would show as an extra
        // entry.
        EXPECT_EQ(c.deleted, g_Deleted);
        ExpectNoCollaborators();
    }
}

// Makes one allocation fail at a time while model 2 is built: first the model itself, then its
// profile, its port and its settings holder. After each, the remaining objects must work and
// deletion must cope with the null pointer.
TEST_F(CatalogueTest, AFailedAllocationLeavesOnlyItsObjectMissing)
{
    g_FailSize = sizeof(CModel02);
    // With no memory for the model its constructor never runs, so no collaborator is made and no
    // handle opened.
    EXPECT_EQ(nullptr, CreateModel(2));
    ExpectNoCollaborators();
    EXPECT_EQ(0, SimOpenHandleCount());

    // If the two classes had equal sizes, the port would fail along with the profile and the
    // checks below would mislead.
    ASSERT_NE(sizeof(CSensorProfileE), sizeof(CUsbScanPort));
    g_FailSize = sizeof(CSensorProfileE);
    std::unique_ptr<CScannerModel> model(CreateModel(2));
    // Disarmed straight after construction, so that nothing in the checks can fail by matching the
    // size.
    g_FailSize = 0;
    ASSERT_TRUE(model);
    // Losing the profile must not stop the constructor: the port behind it is still created and
    // finds its device.
    EXPECT_EQ(nullptr, pSensorProfile);
    ASSERT_NE(nullptr, pScannerPort);
    EXPECT_EQ(1, pScannerPort->IsOpen());
    EXPECT_STREQ(L"Norvale 210", model->GetProductName());
    model.reset();
    ExpectNoCollaborators();

    g_FailSize = sizeof(CUsbScanPort);
    // The old model was deleted above, and that order matters. reset evaluates its argument first
    // and deletes the old model afterwards, so a model still alive here would take the new one's
    // global collaborators with it.
    model.reset(CreateModel(2));
    g_FailSize = 0;
    ASSERT_TRUE(model);
    EXPECT_EQ(nullptr, pScannerPort);
    ASSERT_NE(nullptr, pSensorProfile);
    // The profile was built and loaded its 600-dpi set although there is no port.
    EXPECT_EQ(600, pSensorProfile->GetDpi());
    model.reset();
    ExpectNoCollaborators();
    EXPECT_EQ(0, SimOpenHandleCount());

    // The settings holder: the other four objects are there.
    for (size_t other : {sizeof(CModel02), sizeof(CSensorProfileE), sizeof(CColorSheetCalibrator),
                         sizeof(CUsbScanPort), sizeof(CChipScanControl), sizeof(ScanSettings)})
        ASSERT_NE(sizeof(CScanUI), other);
    // The loop above has ruled out that any listed class shares this size, so just pScanUI can
    // come out null.
    g_FailSize = sizeof(CScanUI);
    model.reset(CreateModel(2));
    g_FailSize = 0;
    ASSERT_TRUE(model);
    EXPECT_EQ(nullptr, pScanUI);
    EXPECT_NE(nullptr, pSensorProfile);
    EXPECT_NE(nullptr, pCalibrator);
    ASSERT_NE(nullptr, pScannerPort);
    EXPECT_EQ(1, pScannerPort->IsOpen());
    // The scan control is created even though pScanUI is null.
    EXPECT_NE(nullptr, pScanControl);
    model.reset();
    ExpectNoCollaborators();
    EXPECT_EQ(0, SimOpenHandleCount());
}

}  // namespace
