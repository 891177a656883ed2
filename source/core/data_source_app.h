// The data source's application object and its session variables.
#pragma once

#include <windows.h>

#include <string>

#include "../../framework/afxwin.h"
#include "../../shared/scan_settings.h"
#include "../../shared/twain_types.h"
#include "device_library.h"

// The data source's own identity and names.
extern const char kModelId[];         // "Norvl 210": product name, mutex name, IO_HasScanner's argument
extern const char kHelpFileName[];    // "VX_210.hlp"
extern const char kProfileFileName[]; // "VX_210.INI"

class CDataSourceApp : public CWinApp {
public:
    CDataSourceApp();
    ~CDataSourceApp() override;

    ScanSettings m_ScanSettings;
    HWND m_hParent;
    TW_UINT16 m_ConditionCode;
    TW_UINT16 m_StatusReserved;
    TW_INT16 m_TwainState;
    HMODULE m_hDeviceLib;
    char m_szHelpPath[MAX_PATH];
    char m_szIniPath[MAX_PATH];
    std::string m_strModelId;
    // The framework's names from before the source installed its own; held
    // only while m_bPathsInstalled is set.
    std::string m_strSavedHelpPath;
    std::string m_strSavedProfileName;
    bool m_bPathsInstalled;
    DeviceFunctionTable m_DeviceFunctions;
    TW_IDENTITY m_DsIdentity;
    TW_IDENTITY m_AppIdentity;

    // Every failure sets the condition code together with a zero Reserved.
    void SetConditionCode(TW_UINT16 code)
    {
        m_ConditionCode = code;
        m_StatusReserved = 0;
    }
    TW_UINT16 Fail(TW_UINT16 code)
    {
        SetConditionCode(code);
        return TWRC_FAILURE;
    }

    // The host's product name as copied at the last open, compared without
    // regard to case.
    bool IsHost(const char* productName) const;

    // Installs the source's help and profile paths, keeping the framework's
    // own the first time; RestorePaths puts those back.
    void InstallPaths();
    void RestorePaths();

    TW_INT16 GetPixelType() const;
    void IgnorePixelType(TW_INT16 pixelType) const;
    void SetBrightness(TW_INT16 value);
    void SetResolution(TW_INT16 value);
};

extern CDataSourceApp theApp;

// Session variables, one each for the whole process.
extern int32_t g_XferCount;
extern int16_t g_PendingXfers;
extern int32_t g_XferMech;
extern int16_t g_FileXferFormat;
extern char g_FileXferName[MAX_PATH];
extern int32_t g_Indicators;
extern int32_t g_ImageWidth;
extern int32_t g_ImageHeight;
extern HANDLE g_hMutex;
extern int32_t g_AutoFeed;

int32_t GetXferCount();
void SetXferCount(int16_t count);
int16_t GetPendingXfers();
void SetPendingXfers(int16_t count);
int32_t GetXferMech();
void SetXferMech(int16_t mech);
int16_t GetFileXferFormat();
void SetFileXferFormat(int16_t format);
void GetFileXferName(char* name, size_t size);
void SetFileXferName(const char* name);
int32_t GetIndicators();
void SetIndicators(int16_t indicators);
void GetImageSize(int32_t* width, int32_t* height);
void SetImageSize(int32_t width, int32_t height);

// Bounded copy that always terminates the destination.
void CopyText(char* dest, size_t destSize, const char* src, size_t srcSize = static_cast<size_t>(-1));
