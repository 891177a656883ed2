/*
 * Writes a profile that names the simulated scanner's library, then plays the host's side of TWAIN
 * sessions against the data source. The constructor does the one-time setup and stops at the first
 * step that fails, leaving the reason in m_Problem. OpenAndEnable, Native and Close must follow in
 * that order, and Session chains them. The window from the constructor serves each session, even
 * when the source is reloaded between them.
 */
#include "session_driver.h"

#include "shared/scan_settings.h"
#include "source/ui/scan_progress_res.h"
#include "tests/support/profile_fixture.h"

CSessionDriver::CSessionDriver(int dpi, int inches) : m_hWindow(nullptr), m_Dpi(dpi), m_Inches(inches)
{
    ProfileFixture::Reset();
    m_Driver = CTwainHost::ProgramDir() + "VX_310sim.dll";
    if (!ProfileFixture::Exists(m_Driver)) {
        m_Problem = m_Driver + " is not built";
        return;
    }
    if (!m_Sim.Attach(m_Driver)) {
        m_Problem = "no simulator beside " + m_Driver;
        return;
    }
    CSimulatedScanner::SeedNeutralCalibration();
    if (!m_Host.Load()) {
        m_Problem = "PELTRADS.ds does not load";
        return;
    }
    m_hWindow = m_Host.CreateHostWindow();
    // The progress dialog is let be.
    m_Boxes.OnDialog([](HWND dialog) { return GetDlgItem(dialog, IDC_PROGRESS_BAR) != nullptr; });
    ProfileFixture::Write("Drivers", "Driver00", m_Driver.c_str());
    ProfileFixture::WriteInt("Untitle_SET", "scan mode", SCANMODE_COLOR);
    ProfileFixture::WriteInt("Untitle_SET", "resolution", m_Dpi);
    ProfileFixture::WriteInt("Untitle_SET", "Top", 0);
    ProfileFixture::WriteInt("Untitle_SET", "Left", 0);
    // The frame is in hundredths of an inch: 2 inches gives 200, whatever the dpi.
    ProfileFixture::WriteInt("Untitle_SET", "Right", 100 * m_Inches);
    ProfileFixture::WriteInt("Untitle_SET", "Bottom", 100 * m_Inches);
}

CSessionDriver::~CSessionDriver()
{
    // The source is not loaded if the constructor stopped early or a reloading Session has freed
    // it.
    if (m_Host.IsLoaded()) {
        Close();
        m_Host.DestroyHostWindows();
        m_Host.Unload();
    }
}

// After false the source may still be open, so Close is due either way.
bool CSessionDriver::OpenAndEnable()
{
    if (m_Host.OpenDS() != TWRC_SUCCESS)
        return false;
    m_Sim.InsertChart();
    if (m_Host.EnableDS(FALSE, m_hWindow) != TWRC_SUCCESS)
        return false;
    bool ready = false;
    // A close request ends the wait too, but leaves ready false.
    m_Host.Pump(true, 100, [&](const CTwainHost::Event& e) {
        ready = e.twMessage == MSG_XFERREADY;
        return e.twMessage == MSG_XFERREADY || e.twMessage == MSG_CLOSEDSREQ;
    });
    CTwainHost::TakeQueuedMessages();
    return ready;
}

TW_UINT16 CSessionDriver::Native(DibImage* image, bool* handed)
{
    TW_HANDLE dib = nullptr;
    const TW_UINT16 rc = m_Host.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
    *image = DibImage();
    if (handed)
        *handed = dib != nullptr;
    // The host owns the handle and frees it even when the transfer failed or the bitmap cannot be
    // read; image is then empty.
    if (dib) {
        if (rc != TWRC_XFERDONE || !ReadPackedDib(GlobalLock(dib), GlobalSize(dib), image))
            *image = DibImage();
        GlobalUnlock(dib);
        GlobalFree(dib);
    }
    CTwainHost::TakeQueuedMessages();
    return rc;
}

void CSessionDriver::Close()
{
    TW_PENDINGXFERS pending = {};
    m_Host.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    m_Host.DisableDS(m_hWindow);
    m_Host.CloseDS();
    CTwainHost::TakeQueuedMessages();
}

bool CSessionDriver::Session(DibImage* image, bool reloadSource)
{
    // The constructor leaves the source loaded, so the first reloading session skips Load and
    // later ones need it.
    if (reloadSource && !m_Host.IsLoaded() && !m_Host.Load())
        return false;
    const bool done = OpenAndEnable() && Native(image) == TWRC_XFERDONE;
    Close();
    if (reloadSource)
        m_Host.Unload();
    return done;
}
