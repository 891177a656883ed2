// The property sheet that MSG_ENABLEDS runs modally when the host shows the
// user interface. Its result: 1000 scan with the custom settings, 1001 to
// 1005 scan with a preset, 1210 to 1218 the user chose that language (the
// sheet opens again on its language page), below 500 cancelled.
#pragma once

#include <windows.h>

const int kSheetPresetPage = 0;
const int kSheetLanguagePage = 3;

typedef int (*SettingsSheetRunner)(HWND parent, const char* caption, int startPage);

// Runs the installed sheet: the property sheet, unless a test replaced it.
int RunSettingsSheet(HWND parent, const char* caption, int startPage);

// Installs a sheet (null: the property sheet again); returns the one it
// replaces.
SettingsSheetRunner SetSettingsSheetRunner(SettingsSheetRunner runner);
