#include "afxwin.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

CWinApp* g_pApp = nullptr;

// What a profile read returns for a missing key: no real value holds it.
const char kMissingKey[] = "\x01missing\x01";

}  // namespace

CWinApp::CWinApp(const char* appName) : m_hInstance(nullptr)
{
    if (appName)
        m_strAppName = appName;
    g_pApp = this;
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
        g_pApp = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

void CWinApp::SetInstanceHandle(HINSTANCE instance)
{
    m_hInstance = instance;
    // Without a name of its own the application is called after its module,
    // and its profile after that name, as the framework has always done.
    char path[MAX_PATH] = "";
    if (!GetModuleFileNameA(instance, path, sizeof(path)))
        return;
    const char* base = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':')
            base = p + 1;
    }
    std::string stem(base);
    size_t dot = stem.rfind('.');
    if (dot != std::string::npos)
        stem.erase(dot);
    if (m_strAppName.empty())
        m_strAppName = stem;
    if (m_strProfileName.empty())
        m_strProfileName = m_strAppName + ".INI";
}

int CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) const
{
    char text[64];
    GetPrivateProfileStringA(section, entry, kMissingKey, text, sizeof(text), m_strProfileName.c_str());
    if (strcmp(text, kMissingKey) == 0 || text[0] == '\0')
        return defaultValue;
    // Decimal with an optional sign, like the INI functions; text that is no
    // number reads as 0, and values are clamped to the int range.
    errno = 0;
    long long value = strtoll(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value) const
{
    char text[16];
    wsprintfA(text, "%d", value);
    return WritePrivateProfileStringA(section, entry, text, m_strProfileName.c_str());
}

std::string CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) const
{
    std::vector<char> text(4096);
    GetPrivateProfileStringA(section, entry, defaultValue ? defaultValue : "", text.data(),
                             static_cast<DWORD>(text.size()), m_strProfileName.c_str());
    return std::string(text.data());
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) const
{
    return WritePrivateProfileStringA(section, entry, value, m_strProfileName.c_str());
}

CWinApp* AfxGetApp()
{
    return g_pApp;
}

HINSTANCE AfxGetInstanceHandle()
{
    return g_pApp ? g_pApp->m_hInstance : nullptr;
}

int AfxMessageBox(const char* text, UINT type, UINT /*helpId*/)
{
    CWinApp* app = AfxGetApp();
    HWND owner = GetActiveWindow();
    return MessageBoxA(owner, text, app ? app->GetAppName() : "", type);
}
