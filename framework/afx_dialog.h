// Dialogs from templates: modal (DoModal runs the framework's own loop, so
// EndDialog ends it with any result) and modeless (Create returns with the
// window made and initialised; such templates carry no WS_VISIBLE).
#pragma once

#include <windows.h>

#include "afx_wnd.h"

class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
};

// Attaches control to the dialog item id, once.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

// The common controls (progress bars, sliders, property sheets), registered
// once per process.
void AfxInitCommonControls();

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);

    // Modeless: the window exists, initialised, when this returns TRUE.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    virtual INT_PTR DoModal();
    // Ends the modal loop with result; a later call changes nothing.
    void EndDialog(int result);
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnOK();
    virtual void OnCancel();

    // The window from the template, owned by owner.
    BOOL CreateFromTemplate(HWND owner);

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

    DECLARE_MESSAGE_MAP()

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
};
