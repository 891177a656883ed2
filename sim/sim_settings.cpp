// SimLoadSettings: the scan command's small settings file.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scansim.h"

namespace {

struct SheetKindName {
    const char* name;
    int kind;  // 0: no sheet
};
const SheetKindName kSheetKinds[] = {
    {"chart", SIM_SHEET_CHART}, {"calibration", SIM_SHEET_CALIBRATION}, {"bmp", SIM_SHEET_BMP},
    {"uniform", SIM_SHEET_UNIFORM}, {"card", SIM_SHEET_CARD}, {"none", 0},
};

// The value is read as text because the profile functions offer only strings and integers. A
// missing or empty key gives the fallback, while text that is no number gives 0.
double ReadDouble(const char* file, const char* section, const char* key, double fallback)
{
    char text[64];
    GetPrivateProfileStringA(section, key, "", text, sizeof text, file);
    return text[0] ? std::atof(text) : fallback;
}

}  // namespace

extern "C" int SimLoadSettings(const char* path)
{
    char file[MAX_PATH];
    // The profile functions look for a bare file name in the Windows directory, hence the full
    // path. A missing file is refused here, as it would otherwise read as all defaults.
    if (!path || !GetFullPathNameA(path, sizeof file, file, nullptr) ||
        GetFileAttributesA(file) == INVALID_FILE_ATTRIBUTES)
        return 0;

    char kindName[32];
    GetPrivateProfileStringA("Sheet", "Kind", "chart", kindName, sizeof kindName, file);
    // Unknown names need -1, because 0 is the valid kind for no sheet.
    int kind = -1;
    for (const SheetKindName& entry : kSheetKinds)
        if (_stricmp(entry.name, kindName) == 0)
            kind = entry.kind;
    if (kind < 0)
        return 0;

    char bmp[MAX_PATH];
    GetPrivateProfileStringA("Sheet", "File", "", bmp, sizeof bmp, file);
    char reflectance[64];
    GetPrivateProfileStringA("Sheet", "Reflectance", "0.9,0.9,0.9", reflectance, sizeof reflectance, file);

    SimSheetSpec spec = {};
    spec.kind = kind;
    spec.width = ReadDouble(file, "Sheet", "Width", 0);
    spec.length = ReadDouble(file, "Sheet", "Length", 0);
    spec.bmpPath = bmp;
    spec.bmpDpi = ReadDouble(file, "Sheet", "Dpi", 0);
    spec.jamAt = ReadDouble(file, "Sheet", "JamAt", 0);
    // Checked before the old sheet is removed, so a malformed value leaves the paper as it was.
    if (std::sscanf(reflectance, "%lf,%lf,%lf", &spec.reflectance[0], &spec.reflectance[1], &spec.reflectance[2]) != 3)
        return 0;

    // The paper path refuses a second sheet, so the old one goes first. If the insertion fails,
    // the options and buttons below stay untouched.
    SimRemoveSheet();
    if (kind && !SimInsertSheet(&spec))
        return 0;
    SimSetOption(SIM_OPT_NOISE, GetPrivateProfileIntA("Simulator", "Noise", 0, file));
    SimSetOption(SIM_OPT_PATTERN, GetPrivateProfileIntA("Simulator", "Pattern", 0, file));
    SimSetButtons(GetPrivateProfileIntA("Simulator", "Buttons", 0, file));
    return 1;
}
