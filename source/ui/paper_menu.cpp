/*
 * Reads paper-size names from the current language's menu resource, loading the menu for one
 * lookup and destroying it afterwards.
 */
#include "paper_menu.h"

#include "../../framework/afxwin.h"
#include "../core/paper_sizes.h"
#include "localized_text.h"

HMENU LoadPaperMenu()
{
    return LoadMenuA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(GetCurrentLanguage() - kPaperMenuOffset));
}

int GetPaperName(int paper, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // Emptied first, so the failing paths below leave a valid empty string.
    buffer[0] = '\0';
    if (!IsPaperSize(paper))
        return 0;
    HMENU menu = LoadPaperMenu();
    if (!menu)
        return 0;
    int length = 0;
    if (HMENU popup = GetSubMenu(menu, 0))
        length = GetMenuStringA(popup, paper - PAPER_LETTER, buffer, size, MF_BYPOSITION);
    DestroyMenu(menu);
    return length;
}
