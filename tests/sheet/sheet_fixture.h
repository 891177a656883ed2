// The source opened in-process on a device library (the simulator's build
// or a fake), enabled with its user interface and driven by steps that run
// inside the sheet's modal loop.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "sheet_automation.h"
#include "tests/core/inprocess_fixture.h"
#include "tests/support/dialog_driver.h"

struct HelpRequest {
    UINT command;
    DWORD_PTR context;
};

class SheetFixture : public InProcessTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the source on bin/VX_310sim.dll, or on a fake of bin/fakes/.
    void OpenOnSimulator();
    void OpenOnFake();

    // MSG_ENABLEDS with ShowUI TRUE while the steps run; the sheets'
    // results in the order they ended.
    std::vector<int> EnableWithSheet(CSheetSteps& steps);
    // The notices posted to the host window since the last call
    // ("XFERREADY", "CLOSEDSREQ"), removed from the queue.
    std::vector<std::string> Notices();

    // MSG_DISABLEDS for the host window: the source back in state 4.
    void DisableSource();

    // Steps: wait for a sheet on the page with that index; a key to it.
    void WaitForSheet(CSheetSteps& steps, int page);
    void Key(CSheetSteps& steps, UINT key);

    HWND m_hHost = nullptr;
    CDialogDriver m_Driver{m_Boxes};
    static std::vector<HelpRequest> s_Help;
    static std::vector<int> s_Results;

private:
    static BOOL RecordHelp(HWND, const char*, UINT command, DWORD_PTR data);
    static int RecordingSheet(HWND parent, const char* caption, int startPage);
    void Open(const std::string& driver);
};

// The simulator's own controls, from scansim.dll beside the test.
class CSimPaper {
public:
    CSimPaper();
    ~CSimPaper();
    bool Loaded() const { return m_hSim != nullptr; }
    void Insert();
    void Remove();
    void KeepFeederEmpty();  // no new sheet when the feeder runs empty
    // The sheet nudges (the chip's run-forward command) since the last clear.
    int Nudges() const;
    void ClearLog();

private:
    HMODULE m_hSim;
};
