// Texts the user sees, one string per LanguageId, each in its language's
// code page.
#pragma once

#include "../../shared/language_id.h"

struct LocalizedText {
    const char* text[kLanguageCount];
};

// The language in use: the profile's choice, else one derived from the
// system's default language. Evaluated anew at every call.
int GetCurrentLanguage();

// The text in the current language.
const char* GetText(const LocalizedText& table);

extern const LocalizedText TextAbortNoScanner;
