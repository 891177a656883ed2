// Languages of the user interface.
#pragma once

// Numbers the interface languages as one unbroken run from 1210 to 1218, so that two comparisons
// in IsLanguageId can tell whether a plain int names a language and subtracting kFirstLanguage
// gives an index from zero.
enum LanguageId : int {
    LangEnglish = 1210,
    LangFrench = 1211,
    LangSpanish = 1212,
    LangItalian = 1213,
    LangGerman = 1214,
    LangChineseTraditional = 1215,
    LangChineseSimplified = 1216,
    LangJapanese = 1217,
    LangDutch = 1218,
};

// Base for turning an id into an index: LangGerman gives 1214 - 1210 = 4.
const int kFirstLanguage = LangEnglish;
// Kept by hand and equal to LangDutch - LangEnglish + 1 = 9; a new language changes this count
// too.
const int kLanguageCount = 9;

inline bool IsLanguageId(int id)
{
    // Both ends count as languages, while 0, 1209 and 1219 do not. A language added after
    // LangDutch is refused until this upper bound moves with it.
    return id >= LangEnglish && id <= LangDutch;
}
