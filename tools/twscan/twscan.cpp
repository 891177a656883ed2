// twscan: drives the data source as a TWAIN host would, without a person at
// the screen. Message boxes the source shows are answered with their default
// and printed.
//
//   twscan [--driver PATH] [--product NAME]
//
// --driver  device library to put first in the profile's "Drivers" list
//           (default: VX_310sim.dll beside this program, when it exists)
// --product product name the host asks for (default "Norvl 210")
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/twain_host.h"
#include "tests/support/ui_automation.h"

namespace {

const char* ConditionName(TW_UINT16 cc)
{
    switch (cc) {
    case TWCC_SUCCESS:
        return "TWCC_SUCCESS";
    case TWCC_BUMMER:
        return "TWCC_BUMMER";
    case TWCC_LOWMEMORY:
        return "TWCC_LOWMEMORY";
    case TWCC_NODS:
        return "TWCC_NODS (no scanner or no device library)";
    case TWCC_MAXCONNECTIONS:
        return "TWCC_MAXCONNECTIONS (another session holds the scanner)";
    case TWCC_OPERATIONERROR:
        return "TWCC_OPERATIONERROR";
    case TWCC_BADCAP:
        return "TWCC_BADCAP";
    case TWCC_BADPROTOCOL:
        return "TWCC_BADPROTOCOL";
    case TWCC_BADVALUE:
        return "TWCC_BADVALUE";
    case TWCC_SEQERROR:
        return "TWCC_SEQERROR";
    default:
        return "unknown condition";
    }
}

std::string ScanFolder()
{
    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, sizeof(windows));
    return std::string(windows, 2) + "\\dravik\\scanner\\";
}

bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string driver;
    CTwainHost host;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--driver") == 0 && i + 1 < argc) {
            driver = argv[++i];
        } else if (strcmp(argv[i], "--product") == 0 && i + 1 < argc) {
            host.SetSourceProductName(argv[++i]);
        } else {
            fprintf(stderr, "usage: twscan [--driver PATH] [--product NAME]\n");
            return 2;
        }
    }
    setvbuf(stdout, nullptr, _IONBF, 0);

    CDialogScript boxes;
    boxes.SetEcho(true);
    boxes.Always(nullptr, IDOK);

    // The installer's part: the scan folder holds the source's profile.
    const std::string folder = ScanFolder();
    CreateDirectoryA((folder.substr(0, 2) + "\\dravik").c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string profile = folder + "VX_210.INI";
    if (driver.empty() && FileExists(CTwainHost::ProgramDir() + "VX_310sim.dll"))
        driver = CTwainHost::ProgramDir() + "VX_310sim.dll";
    if (!driver.empty()) {
        WritePrivateProfileStringA("Drivers", "Driver00", driver.c_str(), profile.c_str());
        printf("twscan: device library %s (profile %s)\n", driver.c_str(), profile.c_str());
    } else {
        char current[MAX_PATH] = "";
        GetPrivateProfileStringA("Drivers", "Driver00", "", current, sizeof(current), profile.c_str());
        printf("twscan: no device library given; the profile %s names \"%s\"\n", profile.c_str(), current);
    }

    if (!host.Load()) {
        printf("twscan: cannot load %sPELTRADS.ds\n", CTwainHost::ProgramDir().c_str());
        return 1;
    }
    TW_IDENTITY id = {};
    host.GetIdentity(&id);
    printf("twscan: data source \"%s\" by %s (%s), version %u.%u \"%s\", TWAIN %u.%u\n", id.ProductName,
           id.Manufacturer, id.ProductFamily, id.Version.MajorNum, id.Version.MinorNum, id.Version.Info,
           id.ProtocolMajor, id.ProtocolMinor);

    const TW_UINT16 rc = host.OpenDS();
    int result = 0;
    if (rc == TWRC_SUCCESS) {
        printf("twscan: session opened (state 4)\n");
        printf("twscan: no page scanned: this build of the source has no image transfer yet\n");
    } else {
        const TW_UINT16 cc = host.ConditionCode();
        printf("twscan: open failed: %s, %s\n", ReturnCodeName(rc), ConditionName(cc));
        result = 1;
    }
    host.CloseDS();
    printf("twscan: session closed\n");
    host.Unload();
    return result;
}
