// The custom settings page's place in the property sheet: an empty page on
// its template, with the two calls the sheet makes on it. Its controls come
// with the page itself.
#pragma once

#include "sheet_page.h"

class CCustomSettingsPage : public CSheetPage {
public:
    explicit CCustomSettingsPage(UINT templateId) : CSheetPage(templateId) {}

    // Copies the page's controls into the scan settings; the page has none yet.
    void SaveControls() {}
    // Refreshes the free disk space text; the page has none yet.
    void UpdateDiskSpace() {}
};
