// The information page: what the device library reports of the scanner,
// and the version and date of the library file.
#pragma once

#include "sheet_page.h"

class CInfoPage : public CSheetPage {
public:
    explicit CInfoPage(UINT templateId) : CSheetPage(templateId) {}

    // Asks the library again and fills the device and file texts.
    void UpdateInfo();

protected:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    afx_msg BOOL OnHelpInfo(HELPINFO* info);

    DECLARE_MESSAGE_MAP()

private:
    // The version and date texts of the library file; unchanged when the
    // file or its version cannot be read.
    void ShowFileInfo();
};
