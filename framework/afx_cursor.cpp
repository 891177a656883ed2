/*
 * Loads the application's cursors from its resource module and the predefined ones from the
 * system.
 */
#include "afx_wnd.h"
#include "afxwin.h"

HCURSOR CWinApp::LoadCursor(UINT id) const
{
    return ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id));
}

HCURSOR CWinApp::LoadStandardCursor(LPCSTR name) const
{
    return ::LoadCursorA(nullptr, name);
}
