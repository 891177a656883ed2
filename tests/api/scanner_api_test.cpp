// The scanner interface object on the simulated scanner: what each
// operation sends, its waits on the virtual clock, its port check, the
// calibration-needed test and its construction and destruction.
#include <windows.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "api_fixture.h"
#include "device/chip/device_globals.h"
#include "device/control/scanner_api.h"
#include "device/models/scan_ui.h"
#include "device/models/sensor_profile.h"

namespace {

// Works on the interface object of a freshly built model, with the writes of its construction
// cleared from the logs. The settings store is an ini file in the test's own folder, the same path
// that the library keeps in g_IniPath.
class ScannerApiTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        Build();
        SimClearLogs();
    }
    CScannerApi& Api() { return *pScannerApi; }
    std::string Store() const { return m_Folder + "vevazuz.ini"; }
    // Tests change the store after the object is built and expect the next call to follow the new
    // value, so the library must not keep an earlier one.
    void WriteStore(const char* section, const char* key, const char* value)
    {
        WritePrivateProfileStringA(section, key, value, Store().c_str());
    }
};

// The 600 ms are the wait of the scan control's FeedEnd; the 500 ms come before it in a page feed.
const std::vector<unsigned> kFeedEnd = {500, 600};

// Builds the waits expected from FeedPage: one second for each round that still senses paper, 300
// ms more if the sensor cleared, then the feed's end. Thirty rounds without clearing make 30000 +
// 500 + 600 = 31100 ms.
std::vector<unsigned> FeedSleeps(int paperRounds, bool cleared)
{
    std::vector<unsigned> sleeps(paperRounds, 1000);
    if (cleared)
        sleeps.push_back(300);
    sleeps.insert(sleeps.end(), kFeedEnd.begin(), kFeedEnd.end());
    return sleeps;
}

// FeedPage starts the motor, asks sensor 1 before each second of running and gives up after 30
// rounds. It answers 1 and stops the motor in each of these cases, even when the sheet stays or
// the sensor cannot be read.
TEST_F(ScannerApiTest, FeedPageRunsTheMotorWhileTheSheetIsSensed)
{
    struct Case {
        const char* name;
        bool sheet;
        double jamAt;
        bool unreadable;
    };
    const Case cases[] = {
        {"sheet that leaves", true, 0, false},
        {"sheet sensed throughout", true, 0.1, false},
        {"no sheet", false, 0, false},
        // The scanner is gone: no half-minute of polling.
        {"sensor byte unreadable", true, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The jammed sheet of an earlier case is still in the feeder and has to go first.
        SimRemoveSheet();
        if (c.sheet)
            Insert(c.jamAt);
        if (c.unreadable)
            SimInjectFault(SIM_FAULT_READ_FAILS, 1);
        SimClearLogs();
        // Event times are absolute on the virtual clock, so the rounds are counted from here.
        const double start = SimGetTime();

        EXPECT_EQ(1, Api().FeedPage());

        std::vector<unsigned> sleeps = Sleeps();
        ASSERT_GE(sleeps.size(), 2u);
        // The paper path says in which wait the sheet's tail left sensor 1
        // (its events carry the wait's start); the sensor is asked before
        // each round of a second, so that wait is the last round.
        double sensorOff = -1;
        // Keeps the first event that reports sensor 1 off; a later one must not move the result.
        for (int i = 0; i < SimGetPaperEventCount(); ++i) {
            SimPaperEvent event;
            if (SimGetPaperEvent(i, &event) && event.kind == SIM_PAPER_SENSOR1_OFF && sensorOff < 0)
                sensorOff = event.time;
        }
        // An event stamped 3000 ms after the start belongs to the fourth wait: 3000 / 1000 + 1 =
        // 4. With no such event the value is -1, which the assertion below turns into a clear
        // failure.
        const int rounds = sensorOff < 0 ? -1 : static_cast<int>(std::floor((sensorOff - start) / 1000)) + 1;
        if (c.jamAt > 0) {
            EXPECT_EQ(FeedSleeps(30, false), sleeps);
            EXPECT_EQ(31100, SimGetTime() - start);
            EXPECT_EQ(1, Sheet().present);
        } else if (c.sheet && !c.unreadable) {
            ASSERT_GT(rounds, 0) << "the sheet never left sensor 1";
            // Fewer than 30 rounds shows that the sensor ended the loop and not the limit.
            EXPECT_LT(rounds, 30);
            EXPECT_EQ(FeedSleeps(rounds, true), sleeps);
            EXPECT_EQ(1, Sheet().ejected);
        } else {
            // An unreadable sensor byte gives the same waits as an empty feeder: no rounds, then
            // the 300 ms and the feed's end.
            EXPECT_EQ(FeedSleeps(0, true), sleeps);
        }
        const std::vector<unsigned char> motor = {0x01, 0x00};
        EXPECT_EQ(motor, Commands());
    }
}

// Clean first asks for a sheet and answers 0 without touching the motor if there is none.
// Otherwise it runs the cleaning and then feeds the sheet out.
TEST_F(ScannerApiTest, CleanNeedsASheetAndEjectsIt)
{
    EXPECT_EQ(0, Api().Clean());
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(Sleeps().empty());

    Insert();
    SimClearLogs();
    EXPECT_EQ(1, Api().Clean());
    std::vector<unsigned> sleeps = Sleeps();
    ASSERT_GT(sleeps.size(), 21u);
    // The first 21 waits belong to the scan control's cleaning, 1 + 5 x 4 of them; whatever
    // follows is the ejecting feed.
    EXPECT_EQ(7000u, [&] {
        unsigned cleaning = 0;
        for (size_t i = 0; i < 21; ++i)
            cleaning += sleeps[i];
        return cleaning;
    }());
    EXPECT_EQ(1, Sheet().ejected);

    Insert();
    // A sheet lies in the feeder, but a failed read must not count as one: the motor stays off.
    SimInjectFault(SIM_FAULT_READ_FAILS, 1);
    SimClearLogs();
    EXPECT_EQ(0, Api().Clean());
    EXPECT_TRUE(Commands().empty());
}

// Compares the exact writes of operations that set a few registers. Step takes its direction from
// the sign and writes the magnitude to both 0x4A/0x4B and 0x4C/0x4D, so -0x0123 gives 0x01, 0x23
// twice and the backward command 0x06.
TEST_F(ScannerApiTest, SingleRegisterOperations)
{
    struct Case {
        const char* name;
        std::function<int(CScannerApi&)> call;
        std::vector<RegisterWrite> writes;
    };
    // SetLED sets bit 0x80 of 0x5A for a first argument of exactly 1, so 2 gives the same 0x16 as
    // 0. SetLED2 works the other way round: its first argument sets that bit when it is 0. The
    // first four writes of the scan end are those of the scan control's own EndScan.
    const Case cases[] = {
        {"step backward", [](CScannerApi& a) { return a.Step(-0x0123, 0x0226); },
         {{0x48, 0x02, true}, {0x49, 0x26, true}, {0x4A, 0x01, true}, {0x4B, 0x23, true}, {0x4C, 0x01, true},
          {0x4D, 0x23, true}, {0x07, 0x06, true}}},
        {"step forward", [](CScannerApi& a) { return a.Step(5, 0x0300); },
         {{0x48, 0x03, true}, {0x49, 0x00, true}, {0x4A, 0x00, true}, {0x4B, 0x05, true}, {0x4C, 0x00, true},
          {0x4D, 0x05, true}, {0x07, 0x05, true}}},
        {"LED 1 1", [](CScannerApi& a) { return a.SetLED(1, 1); }, {{0x5A, 0x96, true}, {0x5B, 0x09, true}}},
        {"LED 0 0", [](CScannerApi& a) { return a.SetLED(0, 0); }, {{0x5A, 0x16, true}, {0x5B, 0x01, true}}},
        {"LED 2 1", [](CScannerApi& a) { return a.SetLED(2, 1); }, {{0x5A, 0x16, true}, {0x5B, 0x09, true}}},
        {"LED2 1 1", [](CScannerApi& a) { return a.SetLED2(1, 1); }, {{0x5A, 0x16, true}, {0x5B, 0x11, true}}},
        {"LED2 0 0", [](CScannerApi& a) { return a.SetLED2(0, 0); }, {{0x5A, 0x96, true}, {0x5B, 0x91, true}}},
        {"LED2 0 1", [](CScannerApi& a) { return a.SetLED2(0, 1); }, {{0x5A, 0x96, true}, {0x5B, 0x11, true}}},
        {"motor normal", [](CScannerApi& a) { return a.ReverseMotor(1); }, {{0x45, 0x13, true}}},
        {"motor reversed", [](CScannerApi& a) { return a.ReverseMotor(0); }, {{0x45, 0x33, true}}},
        {"motor reversed by any other value", [](CScannerApi& a) { return a.ReverseMotor(2); }, {{0x45, 0x33, true}}},
        {"scan start", [](CScannerApi& a) { return a.StartScan(); }, {{0x5B, 0x11, true}}},
        {"page end", [](CScannerApi& a) { return a.EndScanPage(); }, {{0x5A, 0x96, true}, {0x5B, 0x09, true}}},
        {"scan end", [](CScannerApi& a) { return a.EndScan(); },
         {{0x07, 0x00, true}, {0x29, 0x00, true}, {0x07, 0x20, true}, {0x07, 0x00, true}, {0x5B, 0x19, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimClearLogs();
        EXPECT_EQ(1, c.call(Api()));
        EXPECT_EQ(c.writes, Writes());
    }
}

TEST_F(ScannerApiTest, ScanStartFailsForAMissingCommandDrivenDevice)
{
    g_hDevice = kNoCmdLibDevice;
    EXPECT_EQ(0, Api().StartScan());
    // The handle is a global that outlives this test, so it is put back before anything else uses
    // it.
    g_hDevice = 0;
    EXPECT_TRUE(Writes().empty());
}

// StartScan takes no resolution; it relies on the one left by the last GetPageDimension. Mode 3
// picks the sensor set by the page, 300 for 300 dpi and 600 for 400 dpi, while mode 2 stays at 600
// and mode 1 at 300 whatever the page asks for.
TEST_F(ScannerApiTest, ScanStartChoosesTheSensorSetByTheLastPage)
{
    const struct {
        int resolutionMode;
        int16_t res;
        int dpi;
    } cases[] = {{3, 300, 300}, {3, 400, 600}, {2, 300, 600}, {1, 600, 300}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.resolutionMode << " at " << c.res);
        // A copy, because the shared specification must keep its mode for the other tests.
        ApiModelSpec spec = kColourSheetModel;
        spec.resolutionMode = c.resolutionMode;
        Build(spec);
        ScanSettings page = {};
        page.scanMode = 4;
        page.res = c.res;
        page.bottom = 1100;
        page.right = 850;
        int width, height;
        ASSERT_EQ(1, pScannerApi->GetPageDimension(&page, &width, &height));
        EXPECT_EQ(1, pScannerApi->StartScan());
        EXPECT_EQ(c.dpi, pSensorProfile->GetDpi());
    }
}

// The test looks for the file of the model's own resolution, PixOff6.dat or PixOff3.dat, and
// accepts it from 100 bytes upward. The content does not matter here.
TEST_F(ScannerApiTest, CalibrationIsNeededWithoutAFullShadingFile)
{
    struct Case {
        const char* name;
        const ApiModelSpec* model;
        const char* file;
        int size;  // -1: no file
        bool readOnly;
        int needed;
    };
    const Case cases[] = {
        {"missing", &kColourSheetModel, "PixOff6.dat", -1, false, 1},
        {"99 bytes", &kColourSheetModel, "PixOff6.dat", 99, false, 1},
        {"100 bytes", &kColourSheetModel, "PixOff6.dat", 100, false, 0},
        {"read-only", &kColourSheetModel, "PixOff6.dat", 100, true, 0},
        {"the 300-dpi file of a 600-dpi model", &kColourSheetModel, "PixOff3.dat", 100, false, 1},
        {"300-dpi model", &kCompactModel, "PixOff3.dat", 100, false, 0},
        {"300-dpi model with a 600-dpi file", &kCompactModel, "PixOff6.dat", 100, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_Folder + c.file;
        // Built before the file exists, so the answer must come from the disk at the time of the
        // call.
        Build(*c.model);
        if (c.size >= 0)
            WriteFileOfSize(path, c.size);
        if (c.readOnly)
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
        EXPECT_EQ(c.needed, pScannerApi->IsCalibrationNeeded());
        // A read-only file cannot be deleted. Left behind, the 100-byte PixOff6.dat would make the
        // next case answer 0 instead of 1.
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
    }
}

TEST_F(ScannerApiTest, FixedAnswers)
{
    char names[120];
    // The filler shows how far the call writes: 22 bytes of names, zeros up to byte 99, and byte
    // 100 untouched.
    std::memset(names, 0xCC, sizeof names);
    EXPECT_EQ(1, Api().GetFilterNames(names));
    // Three names, each with its own terminator: 9 + 8 + 5 = 22 bytes.
    EXPECT_EQ(0, std::memcmp("Descreen\0Sharpen\0Blur\0", names, 22));
    for (int i = 22; i < 100; ++i)
        EXPECT_EQ(0, names[i]) << "byte " << i;
    EXPECT_EQ(static_cast<char>(0xCC), names[100]);

    for (short code : {1000, 1001, 1005, 1101})
        EXPECT_EQ(1, Api().IsCapableOf(code)) << code;
    for (short code : {0, 999, 1002, 1100, 1102, -1000})
        EXPECT_EQ(0, Api().IsCapableOf(code)) << code;

    short first = 0, second = 0, third = 0;
    EXPECT_EQ(1, Api().ResolutionInfo(&first, &second, &third));
    EXPECT_EQ(9600, first);
    EXPECT_EQ(100, second);
    EXPECT_EQ(50, third);

    int vendor = 0, product = 0;
    EXPECT_EQ(m_Model.vendorId, Api().GetVidPid(&vendor, &product));
    EXPECT_EQ(m_Model.vendorId, vendor);
    EXPECT_EQ(m_Model.productId, product);

    // Joined with a bitwise or, so that all four are called; a logical or would stop at the first
    // that answers non-zero.
    EXPECT_EQ(0, Api().IsADFAttached() | Api().IsTransA4Attathed() | Api().IsTransA5Attathed() |
                     Api().IsSlideAttathed());
    EXPECT_EQ(1, Api().GetPaperNames(names));
    EXPECT_EQ(1, Api().Beep());
    EXPECT_EQ(1, Api().GetPatternData(nullptr, nullptr, nullptr, nullptr));
    // None of these answers may come from the scanner, so the port's call log has to be empty.
    EXPECT_TRUE(Calls().empty());
}

// The calibration part compares waits. It records both forms without a sheet, sets the store's
// test switch, and expects the same lists without the paper feed at their end.
TEST_F(ScannerApiTest, TheStoreNamesThePreviewResolutionAndTheFeedAfterCalibration)
{
    EXPECT_STREQ(Store().c_str(), g_IniPath);
    EXPECT_EQ(75, Api().GetPreviewResolution(0));
    WriteStore("Main", "Preview Res", "150");
    EXPECT_EQ(150, Api().GetPreviewResolution(0));

    // A calibration on the calibration sheet; the sheet goes after it.
    SimSheetSpec sheet = {};
    sheet.kind = SIM_SHEET_CALIBRATION;
    ASSERT_EQ(1, SimInsertSheet(&sheet));
    SimClearLogs();
    EXPECT_EQ(1, Api().CalibrateScanner(0));
    const std::vector<unsigned> sleeps = Sleeps();
    ASSERT_GE(sleeps.size(), 2u);
    // The last two waits are those of a finished page feed, so the sheet was fed out after the
    // calibration and not by it.
    EXPECT_EQ(kFeedEnd, std::vector<unsigned>(sleeps.end() - 2, sleeps.end()));
    EXPECT_EQ(1, Sheet().ejected);

    // Without a sheet the second form still feeds back.
    SimClearLogs();
    Api().CalibrateScanner(0);
    std::vector<unsigned> ejecting = Sleeps();
    SimClearLogs();
    Api().CalibrateScanner2(0);
    std::vector<unsigned> feedingBack = Sleeps();
    ASSERT_FALSE(feedingBack.empty());
    // CalibrateScanner2 ends by feeding back for 2000 ms where the first form ejects.
    EXPECT_EQ(2000u, feedingBack.back());

    // The store's test switch leaves the sheet where the calibration did:
    // the same waits, less the feed's.
    WriteStore("Test", "Calib", "1");
    const std::vector<unsigned> feed = FeedSleeps(0, true);
    ASSERT_GE(ejecting.size(), feed.size());
    EXPECT_EQ(feed, std::vector<unsigned>(ejecting.end() - feed.size(), ejecting.end()));
    // Cutting off the feed's 300, 500 and 600 ms leaves the waits of the calibration alone.
    ejecting.resize(ejecting.size() - feed.size());
    feedingBack.pop_back();
    SimClearLogs();
    Api().CalibrateScanner(0);
    EXPECT_EQ(ejecting, Sleeps());
    SimClearLogs();
    Api().CalibrateScanner2(0);
    EXPECT_EQ(feedingBack, Sleeps());
}

// With the port closed these operations must answer 0 before they reach the port, which the empty
// call log proves. GetPageDimension just calculates and still answers 1.
TEST_F(ScannerApiTest, PortCheckedOperationsLeaveAMissingDeviceAlone)
{
    SimRemoveDevice(0);
    Build();
    // If the port were open the rest of the test would prove nothing, so it stops here.
    ASSERT_EQ(0, pScannerPort->IsOpen());
    ScanSettings page = {};
    page.scanMode = 4;
    page.res = 300;
    page.bottom = 1100;
    page.right = 850;
    int width, height;
    const struct {
        const char* name;
        std::function<int(CScannerApi&)> call;
    } cases[] = {
        {"CalibrateScanner", [](CScannerApi& a) { return a.CalibrateScanner(0); }},
        {"CalibrateScanner2", [](CScannerApi& a) { return a.CalibrateScanner2(0); }},
        {"IsPaperOn", [](CScannerApi& a) { return a.IsPaperOn(); }},
        {"IsPaperOn2", [](CScannerApi& a) { return a.IsPaperOn2(); }},
        {"SensorState", [](CScannerApi& a) { return a.SensorState(); }},
        {"FeedPage", [](CScannerApi& a) { return a.FeedPage(); }},
        {"FeedPaperBack", [](CScannerApi& a) { return a.FeedPaperBack(500); }},
        {"FeedBack", [](CScannerApi& a) { return a.FeedBack(500, 400); }},
        {"FeedBack_S", [](CScannerApi& a) { return a.FeedBack_S(100); }},
        {"BeforeCalibrate", [](CScannerApi& a) { return a.BeforeCalibrate(); }},
        {"ReverseMotor", [](CScannerApi& a) { return a.ReverseMotor(1); }},
        {"Step", [](CScannerApi& a) { return a.Step(100, 400); }},
        {"Clean", [](CScannerApi& a) { return a.Clean(); }},
        {"StartScanPage", [&](CScannerApi& a) { return a.StartScanPage(&page, &width, &height); }},
        {"EndScanPage", [](CScannerApi& a) { return a.EndScanPage(); }},
    };
    for (const auto& c : cases) {
        SimClearLogs();
        EXPECT_EQ(0, c.call(*pScannerApi)) << c.name;
        EXPECT_TRUE(Calls().empty()) << c.name;
    }
    EXPECT_EQ(1, pScannerApi->GetPageDimension(&page, &width, &height));
}

TEST_F(ScannerApiTest, ConstructionDeletesTheOldDebugLogs)
{
    for (const char* log : {"c:\\vevazuz.txt", "c:\\usbgan.txt"})
        WriteFileOfSize(log, 10);
    Build();
    for (const char* log : {"c:\\vevazuz.txt", "c:\\usbgan.txt"})
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(log)) << log;
}

// Destruction resets the lamps and outputs, then powers the chip down; the last three writes are
// those of PowerDown(1). With a closed port it must not make a single call.
TEST_F(ScannerApiTest, DestructionPowersAnOpenScannerDown)
{
    SimClearLogs();
    delete pScannerApi;
    // The global would otherwise still point to the deleted object when Build or the teardown
    // comes to it.
    pScannerApi = nullptr;
    const std::vector<RegisterWrite> expected = {
        {0x5A, 0x96, true}, {0x5B, 0x09, true}, {0x5A, 0x96, true}, {0x5B, 0x11, true},
        {0x5B, 0x19, true},  // the output register read back, low half 9
        {0x07, 0x20, true}, {0x07, 0x00, true}, {0x07, 0x10, true},
    };
    EXPECT_EQ(expected, Writes());
    EXPECT_EQ(1u, Calls(SIM_CALL_READ).size());
    EXPECT_EQ(SIM_STATUS_POWER_DOWN, SimGetRegister(0x01) & SIM_STATUS_POWER_DOWN);

    SimRemoveDevice(0);
    Build();
    SimClearLogs();
    delete pScannerApi;
    pScannerApi = nullptr;
    EXPECT_TRUE(Calls().empty());
}

}  // namespace
