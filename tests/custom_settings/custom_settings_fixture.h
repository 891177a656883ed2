// The custom settings page as a TWAIN application's user meets it: the
// sheet through MSG_ENABLEDS with its user interface, switched to the page,
// its controls driven by keys, clicks and the messages controls send.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shared/scan_settings.h"
#include "shared/language_id.h"
#include "tests/bitmap/bmp_maker.h"
#include "tests/custom_page/custom_page_ids.h"
#include "tests/sheet/sheet_fixture.h"

class CustomSettingsTest : public SheetFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the source on a fake of bin/fakes/ (its scripts set first).
    void OpenOn(const char* fake);
    // Closes the open session and opens one on another fake.
    void Reopen(const char* fake);

    // A record the page can show as it stands: grey, Letter, 100 dpi,
    // neutral tones in all four sets.
    static ScanSettings Plain();
    static void Plant(const ScanSettings& s) { theApp.m_ScanSettings = s; }

    // Steps: the sheet opened, then its custom settings page shown.
    void ShowCustomPage(CSheetSteps& steps);
    // Steps: a key to a control that first gets the focus.
    static void KeyTo(CSheetSteps& steps, int id, UINT key);
    // Steps: an entry of a drop-down list chosen, as the list tells the page.
    static void Choose(CSheetSteps& steps, int id, int index);
    // A step that waits until cond holds, or ms at most (the checks after
    // it then tell what is missing).
    static void WaitUntil(CSheetSteps& steps, std::function<bool()> cond, DWORD ms);
    // Steps: the sheet cancelled.
    static void Close(CSheetSteps& steps);

    // MSG_ENABLEDS while the steps run; the sheets' results. The notices it
    // posted go to m_Notices and the session is back in state 4.
    std::vector<int> Run(CSheetSteps& steps);

    std::vector<std::string> m_Notices;

public:
    // The page and its controls, on the open sheet.
    static HWND Page();
    static HWND Item(int id);
    // A click on a check box or radio button, on its box.
    static void ClickBox(int id);
    static std::string Text(int id) { return ItemText(Page(), id); }
    static std::vector<std::string> Entries(int id);
    static int Selection(int id);
    static bool Checked(int id);
    static int SliderPos(int id);

    // A file of the scan folder.
    static std::string ScanFile(const char* name);
    // A preview file: a grey picture of 2 x 2 inches at 100 dpi.
    static std::vector<uint8_t> GreyPicture(uint8_t level);
    static std::vector<uint8_t> FileBytes(const std::string& path);
};
