// DAT_IDENTITY: who the source is, opening and closing a session.
#include <cstdio>
#include <cstring>

#include "../ui/localized_text.h"
#include "data_source_app.h"
#include "handlers.h"
#include "memory_xfer.h"
#include "scan_folder.h"
#include "scan_settings_profile.h"
#include "system_language.h"

namespace {

void BuildPath(char* dest, const char* fileName)
{
    char folder[MAX_PATH];
    GetScanFolder(folder);
    snprintf(dest, MAX_PATH, "%s%s", folder, fileName);
}

// The OEM profile: the host's product name, cut to eight characters, made
// safe as a file name in the Windows directory.
void BuildOemProfileName(char* dest, const char* productName)
{
    char stem[9];
    CopyText(stem, sizeof(stem), productName);
    for (char* p = stem; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == ' ' || c < 0x20 || c == 0x7f || strchr("\\/:*?\"<>|", c))
            *p = '_';
    }
    snprintf(dest, MAX_PATH, "%s.INI", stem);
}

void ReleaseSessionMutex()
{
    if (g_hMutex) {
        ReleaseMutex(g_hMutex);
        CloseHandle(g_hMutex);
        g_hMutex = nullptr;
    }
}

}  // namespace

TW_UINT16 IdentityGet(TW_MEMREF pData)
{
    auto* id = static_cast<TW_IDENTITY*>(pData);
    memset(id, 0, sizeof(*id));
    id->Id = 0;
    id->Version.MajorNum = 3;
    id->Version.MinorNum = 3;
    id->Version.Language = TWLG_USA;
    id->Version.Country = TWCY_USA;
    CopyText(id->Version.Info, sizeof(id->Version.Info), "1.00");
    id->ProtocolMajor = 1;
    id->ProtocolMinor = 5;
    id->SupportedGroups = DG_CONTROL | DG_IMAGE;
    CopyText(id->Manufacturer, sizeof(id->Manufacturer), "Dravik Inc.");
    CopyText(id->ProductFamily, sizeof(id->ProductFamily), "Norvale");
    CopyText(id->ProductName, sizeof(id->ProductName), kModelId);

    // A language for the user interface, chosen once from the system's. The
    // path and the saved name are local, so an open session keeps its own.
    char iniPath[MAX_PATH];
    BuildPath(iniPath, kProfileFileName);
    const std::string saved = theApp.GetProfileName();
    theApp.SetProfileName(iniPath);
    if (theApp.GetProfileInt("MAIN", "Language", 0) == 0)
        theApp.WriteProfileInt("MAIN", "Language", LanguageForSystem(g_pfnSystemDefaultLangID()));
    theApp.SetProfileName(saved.c_str());
    return TWRC_SUCCESS;
}

TW_UINT16 IdentityOpenDS(TW_MEMREF pData)
{
    // A memory transfer page the host left open ends with its session.
    EndMemoryXferPage();
    // One session at a time: a second open changes nothing of the first.
    if (theApp.m_TwainState >= 4)
        return theApp.Fail(TWCC_MAXCONNECTIONS);

    theApp.m_TwainState = 3;

    bool mutexExists = false;
    bool libraryLoaded = false;
    bool scannerFound = false;

    HANDLE mutex = CreateMutexA(nullptr, TRUE, kModelId);
    if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        // Somebody else's session: the handle gives no ownership, so it is
        // only closed.
        CloseHandle(mutex);
        mutexExists = true;
    } else if (theApp.m_hDeviceLib) {
        if (mutex) {
            ReleaseMutex(mutex);
            CloseHandle(mutex);
        }
        libraryLoaded = true;
    } else {
        g_hMutex = mutex;
        theApp.m_strModelId = kModelId;
        BuildPath(theApp.m_szHelpPath, kHelpFileName);
        // The profile shares the help file's name with "INI" for its extension.
        CopyText(theApp.m_szIniPath, sizeof(theApp.m_szIniPath), theApp.m_szHelpPath);
        size_t len = strlen(theApp.m_szIniPath);
        if (len >= 3)
            memcpy(theApp.m_szIniPath + len - 3, "INI", 3);
        theApp.InstallPaths();

        if (FindDeviceLibrary()) {
            BindDeviceFunctions();
            scannerFound = DeviceHasScanner(kModelId) != 0;
        }
        if (!scannerFound)
            MessageBoxA(nullptr, GetText(TextAbortNoScanner), "OpenDS", MB_OK);
    }

    if (!mutexExists && !libraryLoaded && static_cast<short>(theApp.GetProfileInt("Scan Settings", "OEM", 0)) == 1) {
        BuildOemProfileName(theApp.m_szIniPath, theApp.m_AppIdentity.ProductName);
        theApp.SetProfileName(theApp.m_szIniPath);
    }

    LoadScanSettings(nullptr);

    g_XferCount = -1;
    g_PendingXfers = -1;
    g_XferMech = TWSX_MEMORY;

    const auto* requested = static_cast<const TW_IDENTITY*>(pData);
    if (scannerFound && lstrcmpiA(theApp.m_DsIdentity.ProductName, kModelId) == 0 && requested) {
        theApp.m_TwainState = 4;
        return TWRC_SUCCESS;
    }

    if (!mutexExists && !libraryLoaded) {
        // A failed open must not lock out the next one.
        ReleaseSessionMutex();
        FreeDeviceLibrary();
    }
    return theApp.Fail(mutexExists ? TWCC_MAXCONNECTIONS : TWCC_NODS);
}

TW_UINT16 IdentityCloseDS(TW_MEMREF)
{
    EndMemoryXferPage();
    ReleaseSessionMutex();
    FreeDeviceLibrary();
    theApp.m_TwainState = 3;
    theApp.RestorePaths();
    return TWRC_SUCCESS;
}
