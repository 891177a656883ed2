/*
 * Routes calls for the settings sheet through one replaceable function pointer, which starts as
 * RunLumoPro and is never null.
 */
#include "settings_sheet.h"

#include "../ui/lumo_pro.h"

namespace {

SettingsSheetRunner g_pfnSheet = RunLumoPro;

}  // namespace

int RunSettingsSheet(HWND parent, const char* caption, int startPage)
{
    return g_pfnSheet(parent, caption, startPage);
}

SettingsSheetRunner SetSettingsSheetRunner(SettingsSheetRunner runner)
{
    SettingsSheetRunner previous = g_pfnSheet;
    g_pfnSheet = runner ? runner : RunLumoPro;
    return previous;
}
