/*
 * Keeps the data source's session state: one application object, theApp, holding scan settings,
 * the device function table and the identities, plus process-wide transfer variables behind plain
 * get and set functions. The variables start with defaults and hold whatever was stored last. The
 * path methods swap the framework's help and profile names for the source's own and back again, so
 * RestorePaths has an effect only after InstallPaths. File names pass in and out of their fixed
 * buffer through CopyText.
 */
#include "data_source_app.h"

#include "../../shared/module_runtime.h"

#include <cstring>

const char kModelId[] = "Norvl 210";
const char kHelpFileName[] = "VX_210.hlp";
const char kProfileFileName[] = "VX_210.INI";

int32_t g_XferCount = -1;
// Non-zero counts as pending under STATE_END_XFER, so the starting -1 does too.
int16_t g_PendingXfers = -1;
int32_t g_XferMech = TWSX_MEMORY;
int16_t g_FileXferFormat = TWFF_BMP;
char g_FileXferName[MAX_PATH] = "TWAIN.BMP";
int32_t g_Indicators = 1;
int32_t g_ImageWidth = 0;
int32_t g_ImageHeight = 0;
HANDLE g_hMutex = nullptr;
int32_t g_AutoFeed = 1;

CDataSourceApp theApp;

CDataSourceApp::CDataSourceApp()
    : CWinApp(nullptr),
      m_ScanSettings(),
      m_hParent(nullptr),
      m_ConditionCode(0),
      m_StatusReserved(0),
      m_TwainState(0),
      m_hDeviceLib(nullptr),
      m_szHelpPath(),
      m_szIniPath(),
      m_bPathsInstalled(false),
      m_DeviceFunctions(),
      m_DsIdentity(),
      m_AppIdentity()
{
    // The device library's debug log from an earlier run.
    DeleteFileA("c:\\vevazuz.txt");
}

// The application object is the data source's last static object.
CDataSourceApp::~CDataSourceApp() { ReleaseModuleRuntime(); }

bool CDataSourceApp::IsHost(const char* productName) const
{
    return lstrcmpiA(m_AppIdentity.ProductName, productName) == 0;
}

void CDataSourceApp::InstallPaths()
{
    // Saving again on a second call would record the source's own paths as the framework's, and
    // RestorePaths could no longer bring those back.
    if (!m_bPathsInstalled) {
        m_strSavedHelpPath = GetHelpFilePath();
        m_strSavedProfileName = GetProfileName();
        m_bPathsInstalled = true;
    }
    SetHelpFilePath(m_szHelpPath);
    SetProfileName(m_szIniPath);
}

void CDataSourceApp::RestorePaths()
{
    if (!m_bPathsInstalled)
        return;
    SetHelpFilePath(m_strSavedHelpPath.c_str());
    SetProfileName(m_strSavedProfileName.c_str());
    // Lets the next InstallPaths save the framework's names afresh.
    m_bPathsInstalled = false;
}

// Both gray modes report TWPT_GRAY; a mode not listed here counts as black and white.
TW_INT16 CDataSourceApp::GetPixelType() const
{
    switch (m_ScanSettings.scanMode) {
    case SCANMODE_COLOR:
        return TWPT_RGB;
    case SCANMODE_GRAY:
    case SCANMODE_GRAY8:
        return TWPT_GRAY;
    default:
        return TWPT_BW;
    }
}

void CDataSourceApp::IgnorePixelType(TW_INT16 /*pixelType*/) const
{
}

void CDataSourceApp::SetBrightness(TW_INT16 value)
{
    // Integer division drops the fraction toward zero: 250 gives 2, -250 gives -2, and -99 to 99
    // give 0.
    m_ScanSettings.tone[0].bright = static_cast<int16_t>(value / 100);
}

void CDataSourceApp::SetResolution(TW_INT16 value)
{
    // Clamps to 50 through 600: 30 becomes 50, 300 stays, 1200 becomes 600.
    m_ScanSettings.res = value <= 50 ? 50 : value > 600 ? 600 : value;
}

int32_t GetXferCount()
{
    return g_XferCount;
}

void SetXferCount(int16_t count)
{
    g_XferCount = count;
}

int16_t GetPendingXfers()
{
    return g_PendingXfers;
}

void SetPendingXfers(int16_t count)
{
    g_PendingXfers = count;
}

int32_t GetXferMech()
{
    return g_XferMech;
}

void SetXferMech(int16_t mech)
{
    g_XferMech = mech;
}

int16_t GetFileXferFormat()
{
    return g_FileXferFormat;
}

void SetFileXferFormat(int16_t format)
{
    g_FileXferFormat = format;
}

void GetFileXferName(char* name, size_t size)
{
    CopyText(name, size, g_FileXferName);
}

void SetFileXferName(const char* name)
{
    CopyText(g_FileXferName, sizeof(g_FileXferName), name);
}

int32_t GetIndicators()
{
    return g_Indicators;
}

void SetIndicators(int16_t indicators)
{
    g_Indicators = indicators;
}

void GetImageSize(int32_t* width, int32_t* height)
{
    *width = g_ImageWidth;
    *height = g_ImageHeight;
}

void SetImageSize(int32_t width, int32_t height)
{
    g_ImageWidth = width;
    g_ImageHeight = height;
}

void CopyText(char* dest, size_t destSize, const char* src, size_t srcSize)
{
    if (!dest || destSize == 0)
        return;
    size_t n = 0;
    if (src) {
        // The + 1 keeps a byte for the terminator, and srcSize is tested before src[n] is read, so
        // an unterminated field is not read past its end. With destSize 4, "TWAIN" stops at n = 3
        // and becomes "TWA".
        while (n + 1 < destSize && n < srcSize && src[n])
            ++n;
        memcpy(dest, src, n);
    }
    // A null src arrives with n still 0 and yields an empty string.
    dest[n] = '\0';
}
