/*
 * Connects page and sheet objects to the windows that the common control creates for them. Each
 * page header carries its object's address, through which the callbacks find the page;
 * notifications then become virtual calls whose answers go back in the form the control expects.
 * DoModal copies the headers, hooks the creation of the sheet's window, and runs the loop until a
 * result is set by EndDialog or by the control closing itself.
 */
#include "afx_sheet.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

CPropertyPage::CPropertyPage(UINT templateId) : CDialog(templateId), m_psp()
{
    m_psp.dwSize = sizeof(m_psp);
    m_psp.dwFlags = PSP_USECALLBACK;
    m_psp.hInstance = AfxGetResourceHandle();
    m_psp.pszTemplate = MAKEINTRESOURCEA(templateId);
    m_psp.pfnDlgProc = PageDialogProc;
    // PageCallback and PageDialogProc get the object back from this value, so the page must not
    // move or die while the sheet is open.
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
    m_psp.pfnCallback = PageCallback;
}

BOOL CPropertyPage::OnSetActive()
{
    return TRUE;
}

BOOL CPropertyPage::OnKillActive()
{
    return TRUE;
}

BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset()
{
    OnCancel();
}

BOOL CPropertyPage::OnQueryCancel()
{
    return TRUE;
}

BOOL CPropertyPage::PreTranslateMessage(MSG* /*pMsg*/)
{
    return FALSE;
}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    switch (header->code) {
    // A result of -1 refuses the activation.
    case PSN_SETACTIVE:
        *pResult = OnSetActive() ? 0 : -1;
        break;
    // Here a nonzero result keeps the page active, so the answer is inverted; PSN_QUERYCANCEL
    // works the same way.
    case PSN_KILLACTIVE:
        *pResult = !OnKillActive();
        break;
    // The refusal keeps the sheet open with the current page showing.
    case PSN_APPLY:
        *pResult = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        break;
    case PSN_RESET:
        OnReset();
        *pResult = 0;
        break;
    case PSN_QUERYCANCEL:
        *pResult = !OnQueryCancel();
        break;
    default:
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
    // A dialog answers a notification through its message result.
    SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, *pResult);
    return TRUE;
}

UINT CALLBACK CPropertyPage::PageCallback(HWND /*hWnd*/, UINT message, LPPROPSHEETPAGEA page)
{
    // The page's window is made next: the object takes it from its start.
    if (message == PSPCB_CREATE)
        AfxHookWindowCreate(reinterpret_cast<CPropertyPage*>(page->lParam));
    // For PSPCB_CREATE a zero result would stop the page from being created.
    return TRUE;
}

INT_PTR CALLBACK CPropertyPage::PageDialogProc(HWND hWnd, UINT message, WPARAM /*wParam*/, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    // Ends the hook set in PageCallback before OnInitDialog runs, since that may create windows of
    // its own.
    AfxUnhookWindowCreate();
    CPropertyPage* page = static_cast<CPropertyPage*>(CWnd::FromHandlePermanent(hWnd));
    // If the hook has not tied the window to its object, the page comes from the header that
    // lParam points to in WM_INITDIALOG.
    if (!page) {
        page = reinterpret_cast<CPropertyPage*>(reinterpret_cast<const PROPSHEETPAGEA*>(lParam)->lParam);
        page->SubclassWindow(hWnd);
    }
    return page->OnInitDialog();
}

CPropertySheet::CPropertySheet(LPCSTR caption, CWnd* parent, UINT selectPage)
    : m_psh(), m_strCaption(caption), m_pParentWnd(parent), m_nButtonResult(IDCANCEL)
{
    m_psh.dwSize = sizeof(m_psh);
    m_psh.dwFlags = PSH_PROPSHEETPAGE;
    m_psh.nStartPage = selectPage;
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    m_pages.push_back(page);
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    // An index outside the range gives null, so GetActivePage can pass on the -1 of
    // GetActiveIndex.
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetActiveIndex() const
{
    if (!m_hWnd)
        return static_cast<int>(m_psh.nStartPage);
    HWND current = reinterpret_cast<HWND>(SendMessage(PSM_GETCURRENTPAGEHWND));
    for (int i = 0; i < GetPageCount(); ++i) {
        // The control creates page windows only when they are first shown. Unvisited pages have a
        // null handle, and the test of current keeps them from matching a null answer.
        if (current && m_pages[static_cast<size_t>(i)]->m_hWnd == current)
            return i;
    }
    return -1;
}

BOOL CPropertySheet::SetActivePage(int index)
{
    if (!m_hWnd) {
        m_psh.nStartPage = static_cast<UINT>(index);
        return TRUE;
    }
    return static_cast<BOOL>(SendMessage(PSM_SETCURSEL, static_cast<WPARAM>(index)));
}

INT_PTR CPropertySheet::DoModal()
{
    if (m_hWnd || m_pages.empty())
        return -1;
    // Rebuilt for each run. The copies still carry the addresses of the original pages, and ppsp
    // points into this vector, so it must not change while the sheet is being created.
    m_pageHeaders.clear();
    for (CPropertyPage* page : m_pages)
        m_pageHeaders.push_back(page->m_psp);

    HWND owner = AfxGetSafeOwner(m_pParentWnd);
    m_psh.dwFlags |= PSH_PROPSHEETPAGE | PSH_MODELESS;
    m_psh.hwndParent = owner;
    m_psh.hInstance = AfxGetResourceHandle();
    m_psh.pszCaption = m_strCaption;
    m_psh.nPages = static_cast<UINT>(m_pageHeaders.size());
    m_psh.ppsp = m_pageHeaders.data();

    // An owner that was already disabled is left as it is, and FinishModal is told whether this
    // call disabled it.
    const bool disableOwner = owner && ::IsWindowEnabled(owner);
    if (disableOwner)
        ::EnableWindow(owner, FALSE);

    AfxInitCommonControls();
    m_nModalResult = -1;
    m_nButtonResult = IDCANCEL;
    m_nFlags |= WF_CONTINUEMODAL;
    // Must come before PropertySheetA, which creates the window inside the call.
    AfxHookWindowCreate(this);
    HWND hWnd = reinterpret_cast<HWND>(PropertySheetA(&m_psh));
    AfxUnhookWindowCreate();
    // PropertySheetA returns -1 on failure, which is not null; comparing with m_hWnd rejects that
    // too.
    if (hWnd && hWnd == m_hWnd) {
        m_bCreatedHere = true;
        // A page may already have ended the sheet during its initialization; the window is then
        // neither shown nor given a loop.
        if (ContinueModal()) {
            if (!IsWindowVisible())
                ShowWindow(SW_SHOWNORMAL);
            RunModalLoop();
        }
    }
    return FinishModal(owner, disableOwner);
}

void CPropertySheet::EndDialog(int result)
{
    EndModalLoop(result);
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    return static_cast<BOOL>(SendMessage(PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(pMsg)));
}

BOOL CPropertySheet::ContinueModal()
{
    // The base is asked first, so a result already given by EndDialog is not replaced by the
    // button's.
    if (!CWnd::ContinueModal())
        return FALSE;
    // The control has no page left once its own OK or Cancel closed it.
    if (!SendMessage(PSM_GETCURRENTPAGEHWND)) {
        EndModalLoop(m_nButtonResult);
        return FALSE;
    }
    return TRUE;
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    // The sheet's own buttons go to the control, which closes the sheet;
    // the button decides the result then.
    const UINT id = LOWORD(wParam);
    // Only notes the button. The FALSE below still lets the control handle the click, and a page
    // can refuse it there.
    if (HIWORD(wParam) == BN_CLICKED && (id == IDOK || id == IDCANCEL))
        m_nButtonResult = static_cast<int>(id);
    return FALSE;
}
