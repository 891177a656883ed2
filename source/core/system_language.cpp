/*
 * Maps a Windows language identifier to one of the program's own language ids, and reads the
 * system's identifier through a function pointer that can be replaced.
 */
#include "system_language.h"

#include "../../shared/language_id.h"

namespace {

LANGID WINAPI_SystemDefaultLangID()
{
    return GetSystemDefaultLangID();
}

}  // namespace

LANGID (*g_pfnSystemDefaultLangID)() = WINAPI_SystemDefaultLangID;

int LanguageForSystem(LANGID langId)
{
    // Only the low byte is compared, so 0x0407 and 0x0807 both give 0x07, German.
    switch (langId & 0xff) {
    case 0x04:
        return langId == 0x0404 || langId == 0x0C04 || langId == 0x1004 ? LangChineseTraditional
                                                                           : LangChineseSimplified;
    case 0x07:
        return LangGerman;
    case 0x0A:
        return LangSpanish;
    case 0x0C:
        return LangFrench;
    case 0x10:
        return LangItalian;
    case 0x11:
        return LangJapanese;
    case 0x13:
        return LangDutch;
    default:
        return LangEnglish;
    }
}
