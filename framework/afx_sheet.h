// Property sheets. The sheet is created modeless and runs the framework's
// modal loop, so EndDialog can end it with any result, and the first result
// given wins over the cancel notifications that come while it closes.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "afx_dialog.h"

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    explicit CPropertyPage(UINT templateId);

    // The page's header as the sheet will use it; a title goes in pszTitle
    // with PSP_USETITLE, its text kept alive by the caller.
    PROPSHEETPAGEA m_psp;

    // The sheet's notifications: PSN_SETACTIVE, PSN_KILLACTIVE, PSN_APPLY,
    // PSN_RESET and PSN_QUERYCANCEL.
    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    virtual BOOL OnApply();
    virtual void OnReset();
    virtual BOOL OnQueryCancel();

    // The sheet translates the keys of all its pages.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    // A page ends nothing by itself; OnApply and OnReset call these.
    void OnOK() override;
    void OnCancel() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    static INT_PTR CALLBACK PageDialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    static UINT CALLBACK PageCallback(HWND hWnd, UINT message, LPPROPSHEETPAGEA page);
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    explicit CPropertySheet(LPCSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);

    // Pages stay the caller's; the sheet only shows them.
    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetActiveIndex() const;
    CPropertyPage* GetActivePage() const { return GetPage(GetActiveIndex()); }
    BOOL SetActivePage(int index);

    // The result given to EndDialog; when the sheet closes by itself (its
    // own buttons, the close box) IDOK or IDCANCEL; -1 when it cannot open.
    virtual INT_PTR DoModal();
    void EndDialog(int result);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL ContinueModal() override;

    PROPSHEETHEADERA m_psh;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CString m_strCaption;
    CWnd* m_pParentWnd;

private:
    std::vector<CPropertyPage*> m_pages;
    std::vector<PROPSHEETPAGEA> m_pageHeaders;  // copies handed to the control
    int m_nButtonResult;
};
