#include "afxwin.h"

namespace {

AFX_HELP_HANDLER g_pfnHelpHandler = nullptr;

}  // namespace

AFX_HELP_HANDLER AfxSetHelpHandler(AFX_HELP_HANDLER handler)
{
    AFX_HELP_HANDLER previous = g_pfnHelpHandler;
    g_pfnHelpHandler = handler;
    return previous;
}

void CWinApp::WinHelp(DWORD_PTR data, UINT command)
{
    // The help belongs to the window the user works in.
    const HWND owner = GetActiveWindow();
    if (g_pfnHelpHandler)
        g_pfnHelpHandler(owner, m_strHelpFilePath.c_str(), command, data);
    else
        ::WinHelpA(owner, m_strHelpFilePath.c_str(), command, data);
}
