#include "afxwin.h"

void CWinApp::WinHelp(DWORD_PTR data, UINT command)
{
    // The help belongs to the window the user works in.
    ::WinHelpA(GetActiveWindow(), m_strHelpFilePath.c_str(), command, data);
}
