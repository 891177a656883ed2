#include "settings_sheet.h"

namespace {

int CancelledSheet(HWND, const char*, int)
{
    return -1;
}

SettingsSheetRunner g_pfnSheet = CancelledSheet;

}  // namespace

int RunSettingsSheet(HWND parent, const char* caption, int startPage)
{
    return g_pfnSheet(parent, caption, startPage);
}

SettingsSheetRunner SetSettingsSheetRunner(SettingsSheetRunner runner)
{
    SettingsSheetRunner previous = g_pfnSheet;
    g_pfnSheet = runner ? runner : CancelledSheet;
    return previous;
}
