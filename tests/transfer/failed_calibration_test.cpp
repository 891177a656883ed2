// A host's first scan on a scanner that has never been calibrated, with a
// black sheet put in where the calibration paper belongs: the source's
// calibration dialog calibrates on it, tells the user it failed, and asks
// again, since the scanner still wants a calibration; cancelled, no page
// is scanned and the store holds no shading rows.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "shared/scan_settings.h"
#include "source/ui/calibration_res.h"
#include "tests/support/profile_fixture.h"
#include "tools/host/simulated_scanner.h"
#include "tools/host/twain_host.h"
#include "tools/host/ui_automation.h"

namespace {

const char kCaption[] = "Calibration Page";
const char kFailed[] =
    "The calibration process has failed.\n\nCheck if the Calibration Paper is inserted properly and the scanner is "
    "ready.";
const double kBlackPaper = 0.03;

std::string StoreFolder() { return ProfileFixture::ScanFolder() + "VX_210\\"; }

void EmptyStore() { ProfileFixture::EmptyFolder(StoreFolder()); }

TEST(FailedCalibration, ABlackSheetFailsInTheDialogAndTheScannerStillAsks)
{
    ProfileFixture::Reset();
    EmptyStore();
    const std::string driver = CTwainHost::ProgramDir() + "VX_310sim.dll";
    ASSERT_TRUE(ProfileFixture::Exists(driver)) << driver;
    CSimulatedScanner sim;
    ASSERT_TRUE(sim.Attach(driver));

    CDialogScript boxes;
    int dialogs = 0;
    // The first dialog calibrates on the black sheet; the second, shown
    // because calibration is still needed, is cancelled.
    boxes.OnDialog([&dialogs](HWND dialog) {
        if (!GetDlgItem(dialog, IDC_CALIBRATE))
            return false;
        const int button = ++dialogs == 1 ? IDC_CALIBRATE : IDCANCEL;
        PostMessageA(GetDlgItem(dialog, button), BM_CLICK, 0, 0);
        return true;
    });
    boxes.Always(kCaption, IDOK);

    CTwainHost host;
    ASSERT_TRUE(host.Load());
    HWND window = host.CreateHostWindow();
    ProfileFixture::Write("Drivers", "Driver00", driver.c_str());
    ProfileFixture::WriteInt("Untitle_SET", "scan mode", SCANMODE_GRAY);
    ProfileFixture::WriteInt("Untitle_SET", "resolution", 100);
    ASSERT_EQ(TWRC_SUCCESS, host.OpenDS());
    ASSERT_TRUE(sim.InsertUniform(kBlackPaper));
    ASSERT_EQ(TWRC_SUCCESS, host.EnableDS(FALSE, window));
    bool ready = false;
    host.Pump(true, 100, [&](const CTwainHost::Event& e) {
        ready = e.twMessage == MSG_XFERREADY;
        return e.twMessage == MSG_XFERREADY || e.twMessage == MSG_CLOSEDSREQ;
    });
    ASSERT_TRUE(ready) << "no MSG_XFERREADY";

    TW_HANDLE dib = nullptr;
    EXPECT_NE(TWRC_XFERDONE, host.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib));
    if (dib)
        GlobalFree(dib);
    EXPECT_EQ(2, dialogs) << "asked again after the failure";
    int failed = 0;
    for (const SeenDialog& seen : boxes.Seen()) {
        if (!seen.isMessageBox)
            continue;
        EXPECT_EQ(kCaption, seen.caption);
        EXPECT_EQ(kFailed, seen.text);
        ++failed;
    }
    EXPECT_EQ(1, failed) << boxes.Describe();
    for (const char* name : {"PixOff6.dat", "PixGan6.dat", "PixOffG6.dat", "PixGanG6.dat"})
        EXPECT_FALSE(ProfileFixture::Exists(StoreFolder() + name)) << name;

    host.CloseDS();
    host.Unload();
}

}  // namespace
