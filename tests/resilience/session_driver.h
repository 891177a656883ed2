// One TWAIN session after another on the simulated scanner, as a host runs
// them: open, enable without user interface, one native transfer, close.
#pragma once

#include <windows.h>

#include <string>

#include "tools/host/twain_host.h"
#include "tools/host/ui_automation.h"
#include "tools/host/simulated_scanner.h"
#include "tests/transfer/transfer_support.h"

class CSessionDriver {
public:
    // The simulator's device library as the profile's only driver, a
    // neutral calibration, and a colour page of `dpi` over a frame of
    // `inches` square. Check Ready() before driving it.
    CSessionDriver(int dpi, int inches);
    ~CSessionDriver();
    CSessionDriver(const CSessionDriver&) = delete;
    CSessionDriver& operator=(const CSessionDriver&) = delete;

    // Why the driver cannot run, or "".
    const std::string& Problem() const { return m_Problem; }

    // Open and enable with the chart in the feeder, up to the host's notice.
    bool OpenAndEnable();
    // DAT_IMAGENATIVEXFER; the image when the transfer was done. handed:
    // whether the source gave the host a handle at all.
    TW_UINT16 Native(DibImage* image, bool* handed = nullptr);
    TW_UINT16 ConditionCode() { return m_Host.ConditionCode(); }
    // End of transfer, disable and close: back to state 3.
    void Close();
    // A whole session; false when a step of it failed. reloadSource: the
    // data source is loaded before and freed after it, as a Source Manager
    // does.
    bool Session(DibImage* image, bool reloadSource = false);



private:
    std::string m_Problem;
    std::string m_Driver;
    CSimulatedScanner m_Sim;
    CDialogScript m_Boxes;
    CTwainHost m_Host;
    HWND m_hWindow;
    int m_Dpi;
    int m_Inches;
};
