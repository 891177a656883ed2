// What every page of the property sheet shares: a cancel that ends the whole
// sheet, and the title the sheet gives it.
#pragma once

#include "../../framework/afxwin.h"

class CSheetPage : public CPropertyPage {
public:
    explicit CSheetPage(UINT templateId) : CPropertyPage(templateId) {}

    // The title shown on the page's tab; the text stays the caller's.
    void SetTitle(const char* title)
    {
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = title;
    }

protected:
    // The sheet's control calls this when the sheet is dismissed.
    void OnCancel() override { GetParent()->SendMessage(WM_COMMAND, IDCANCEL); }
};
