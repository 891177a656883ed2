#pragma once

#include <windows.h>

// The system's default language identifier. Tests that link the core point
// this at a value of their own.
extern LANGID (*g_pfnSystemDefaultLangID)();

// The LanguageId the identity query stores for a system language: by its
// primary language, Chinese split into Traditional and Simplified.
int LanguageForSystem(LANGID langId);
