// A small application framework in the shape of the MFC classes the data
// source is written against, over the real Win32 API.
#pragma once

#include <windows.h>

#include <string>

class CWinApp {
public:
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();

    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // The profile file and help file. The framework owns both strings, so
    // installing a caller's value and restoring an earlier one never frees
    // memory that belongs to somebody else.
    const char* GetProfileName() const { return m_strProfileName.c_str(); }
    void SetProfileName(const char* name) { m_strProfileName = name ? name : ""; }
    const char* GetHelpFilePath() const { return m_strHelpFilePath.c_str(); }
    void SetHelpFilePath(const char* path) { m_strHelpFilePath = path ? path : ""; }
    const char* GetAppName() const { return m_strAppName.c_str(); }

    // Profile access. A bare profile name is looked for in the Windows
    // directory, as the INI functions do. Integers are signed.
    int GetProfileInt(const char* section, const char* entry, int defaultValue) const;
    BOOL WriteProfileInt(const char* section, const char* entry, int value) const;
    std::string GetProfileString(const char* section, const char* entry, const char* defaultValue = "") const;
    BOOL WriteProfileString(const char* section, const char* entry, const char* value) const;

    // Shows a topic of the application's help file.
    void WinHelp(DWORD_PTR data, UINT command = HELP_CONTEXT);

    // Cursors: one of the module's resources, or one of the system's (IDC_).
    HCURSOR LoadCursor(UINT id) const;
    HCURSOR LoadStandardCursor(LPCSTR name) const;

    // Called by the library entry glue.
    void SetInstanceHandle(HINSTANCE instance);
    HINSTANCE m_hInstance;

private:
    std::string m_strAppName;
    std::string m_strProfileName;
    std::string m_strHelpFilePath;
};

// The one application object of this module.
CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();

// Help requests go to the help viewer unless a handler is installed (a test
// records them instead). Returns the handler it replaces; null restores the
// viewer.
typedef BOOL (*AFX_HELP_HANDLER)(HWND owner, const char* helpFile, UINT command, DWORD_PTR data);
AFX_HELP_HANDLER AfxSetHelpHandler(AFX_HELP_HANDLER handler);

// The application's own message box: owned by the active window, captioned
// with the application's name.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);

// The window layer: windows, dialogs, property sheets, controls, drawing,
// menus and files.
#include "afx_ctrl.h"
#include "afx_dialog.h"
#include "afx_file.h"
#include "afx_gdi.h"
#include "afx_menu.h"
#include "afx_sheet.h"
#include "afx_wnd.h"
