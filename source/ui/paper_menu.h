// The paper-size menus: one per language, resource LanguageId - 560, whose
// pop-up at position 0 lists the paper sizes 1 to 8 in order.
#pragma once

#include <windows.h>

const int kPaperMenuOffset = 560;        // menu id = LanguageId - 560 (650 English ... 658 Dutch)
const UINT kFirstPaperCommand = 1191;    // paper size 1; 1198 is size 8

// The menu of the current language, from the data source's resources; the
// caller destroys it. Null when it cannot be loaded.
HMENU LoadPaperMenu();

// The name of paper size paper (1 to 8) in the current language, as the
// ANSI text of its menu item. Any other paper gives an empty string.
// Returns the length copied.
int GetPaperName(int paper, char* buffer, int size);
