#include <windows.h>

#include "../../framework/afxwin.h"
#include "../core/system_language.h"
#include "localized_text.h"

int GetCurrentLanguage()
{
    const CWinApp* app = AfxGetApp();
    const int stored = app ? app->GetProfileInt("MAIN", "Language", 0) : 0;
    // A value outside the nine languages, written by hand or by an old
    // version, counts as not chosen: it must never index a table.
    if (IsLanguageId(stored))
        return stored;
    switch (g_pfnSystemDefaultLangID()) {
    case 0x0404:
    case 0x0C04:
    case 0x1004:
        return LangChineseTraditional;
    case 0x0804:
        return LangChineseSimplified;
    default:
        return LangEnglish;
    }
}

const char* GetText(const LocalizedText& table)
{
    return table.text[GetCurrentLanguage() - kFirstLanguage];
}
