// The property sheet that MSG_ENABLEDS runs modally when the host shows the
// user interface. Its result: 1000 scan with the custom settings, 1001 to
// 1005 scan with a preset, 1210 to 1218 the user chose that language (the
// sheet opens again on its language page), below 500 cancelled.
#pragma once

#include <windows.h>

const int kSheetPresetPage = 0;
const int kSheetLanguagePage = 3;

typedef int (*SettingsSheetRunner)(HWND parent, const char* caption, int startPage);

// Runs the installed sheet. Until the property sheet installs itself, a
// shown user interface is a cancelled sheet: the host gets a close request.
int RunSettingsSheet(HWND parent, const char* caption, int startPage);

// Installs the sheet (null: the cancelled sheet again); returns the one it
// replaces.
SettingsSheetRunner SetSettingsSheetRunner(SettingsSheetRunner runner);
