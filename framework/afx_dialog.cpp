/*
 * Creates dialogs from templates and runs modal ones on the framework's own loop. Create and
 * DoModal share CreateFromTemplate, where a creation hook ties the object to its window before
 * WM_INITDIALOG calls OnInitDialog. Data moves both ways through DoDataExchange: to the controls
 * at initialisation, and back from them in OnOK before the dialog ends. OnCancel ends it without
 * saving.
 */
#include "afx_dialog.h"

#include <commctrl.h>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

void DDX_Control(CDataExchange* pDX, int id, CWnd& control)
{
    // DoDataExchange runs again at each UpdateData, so a control that already has its window is
    // left alone.
    if (!control.m_hWnd)
        control.SubclassDlgItem(static_cast<UINT>(id), pDX->m_pDlgWnd);
}

void AfxInitCommonControls()
{
    static bool done = false;
    if (done)
        return;
    INITCOMMONCONTROLSEX init = {sizeof(init), ICC_WIN95_CLASSES};
    // Set only on success, so a failed registration is tried again by the next dialog.
    done = InitCommonControlsEx(&init) != FALSE;
}

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    return CreateFromTemplate(parent ? parent->m_hWnd : nullptr);
}

INT_PTR CDialog::DoModal()
{
    HWND owner = AfxGetSafeOwner(m_pParentWnd);
    // Remembers whether this call disabled the owner; one that was already disabled must not be
    // counted as its doing.
    const bool disableOwner = owner && ::IsWindowEnabled(owner);
    if (disableOwner)
        ::EnableWindow(owner, FALSE);

    // Set before the window exists, because OnInitDialog runs inside CreateFromTemplate and may
    // call EndDialog there. Setting them afterwards would undo that.
    m_nModalResult = -1;
    m_nFlags |= WF_CONTINUEMODAL;
    if (CreateFromTemplate(owner)) {
        // OnInitDialog may already have ended the dialog.
        if (ContinueModal()) {
            ShowWindow(SW_SHOWNORMAL);
            RunModalLoop();
        }
    }
    return FinishModal(owner, disableOwner);
}

void CDialog::EndDialog(int result)
{
    EndModalLoop(result);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // The dialog's keys: Tab, Enter (IDOK), Escape (IDCANCEL), mnemonics.
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    return ::IsDialogMessageA(m_hWnd, pMsg);
}

void CDialog::DoDataExchange(CDataExchange* /*pDX*/) {}

void CDialog::OnOK()
{
    UpdateData(TRUE);
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::CreateFromTemplate(HWND owner)
{
    // An object holds one window at a time; a second creation is refused.
    if (m_hWnd)
        return FALSE;
    HINSTANCE instance = AfxGetResourceHandle();
    HRSRC resource = FindResourceA(instance, MAKEINTRESOURCEA(m_nIDTemplate), reinterpret_cast<LPCSTR>(RT_DIALOG));
    HGLOBAL loaded = resource ? LoadResource(instance, resource) : nullptr;
    const DLGTEMPLATE* dialogTemplate = loaded ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
    if (!dialogTemplate)
        return FALSE;

    // The control classes must be registered first, or a template that uses one of them cannot be
    // created.
    AfxInitCommonControls();
    // The hook surrounds just this creation, so that the new window finds its object and later
    // windows are not caught by it.
    AfxHookWindowCreate(this);
    HWND hWnd = CreateDialogIndirectParamA(instance, dialogTemplate, owner, DialogProc, reinterpret_cast<LPARAM>(this));
    AfxUnhookWindowCreate();
    if (!hWnd || m_hWnd != hWnd)
        return FALSE;
    m_bCreatedHere = true;
    return TRUE;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM /*wParam*/, LPARAM lParam)
{
    // FALSE leaves the message to the system's default dialog handling.
    if (message != WM_INITDIALOG)
        return FALSE;
    // The creation hook has attached the object; should it have missed the
    // window, the object passed with the template takes it now.
    CDialog* dialog = static_cast<CDialog*>(CWnd::FromHandlePermanent(hWnd));
    if (!dialog) {
        dialog = reinterpret_cast<CDialog*>(lParam);
        dialog->SubclassWindow(hWnd);
    }
    // TRUE from OnInitDialog lets the system set the initial focus; an override that sets the
    // focus itself returns FALSE.
    return dialog->OnInitDialog();
}
