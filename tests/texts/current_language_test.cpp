// The language in use: the profile's choice when it names one of the nine
// languages, else the one the system's default language gives.
#include <windows.h>

#include <gtest/gtest.h>

#include "source/core/system_language.h"
#include "source/ui/localized_text.h"
#include "tests/settings/temp_profile.h"

namespace {

LANGID g_SystemLanguage = 0x0409;
LANGID TestSystemLanguage()
{
    return g_SystemLanguage;
}

class CurrentLanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pfnSaved = g_pfnSystemDefaultLangID;
        g_pfnSystemDefaultLangID = TestSystemLanguage;
    }
    void TearDown() override { g_pfnSystemDefaultLangID = m_pfnSaved; }

    // stored: the profile's MAIN/"Language" text, or nullptr for no key.
    int LanguageFor(const char* stored, LANGID system)
    {
        m_Profile.Clear();
        if (stored)
            m_Profile.Write("MAIN", "Language", stored);
        g_SystemLanguage = system;
        return GetCurrentLanguage();
    }

    CTempProfile m_Profile;
    LANGID (*m_pfnSaved)();
};

TEST_F(CurrentLanguageTest, ProfileChoiceElseSystemLanguage)
{
    struct Case {
        const char* stored;
        LANGID system;
        int expected;
    };
    const Case cases[] = {
        // Not chosen: only the Chinese systems give their language.
        {nullptr, 0x0409, LangEnglish},
        {"0", 0x0404, LangChineseTraditional},
        {nullptr, 0x0C04, LangChineseTraditional},
        {nullptr, 0x1004, LangChineseTraditional},
        {nullptr, 0x0804, LangChineseSimplified},
        {nullptr, 0x1404, LangEnglish},
        {nullptr, 0x0807, LangEnglish},
        {nullptr, 0x040C, LangEnglish},
        {nullptr, 0x0411, LangEnglish},
        // A stored language wins over the system's.
        {"1214", 0x0411, LangGerman},
        {"1210", 0x0804, LangEnglish},
        {"1218", 0x0404, LangDutch},
        {"1215", 0x0409, LangChineseTraditional},
        // Ids outside the nine count as not chosen.
        {"1209", 0x0C04, LangChineseTraditional},
        {"1219", 0x0804, LangChineseSimplified},
        {"-1", 0x0409, LangEnglish},
        {"66746", 0x0409, LangEnglish},  // 1210 in its low 16 bits
        {"99999", 0x0404, LangChineseTraditional},
        {"German", 0x0804, LangChineseSimplified},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, LanguageFor(c.stored, c.system))
            << (c.stored ? c.stored : "(none)") << " on 0x" << std::hex << c.system;
}

TEST_F(CurrentLanguageTest, TextsFollowTheLanguageOfTheMoment)
{
    EXPECT_EQ(LangEnglish, LanguageFor(nullptr, 0x0409));
    EXPECT_STREQ("Cancel", GetText(TextCancel));

    m_Profile.Write("MAIN", "Language", "1211");
    EXPECT_STREQ("Annuler", GetText(TextCancel));
    m_Profile.Write("MAIN", "Language", "1212");
    EXPECT_STREQ(TextCancel.text[LangSpanish - kFirstLanguage], GetText(TextCancel));
    m_Profile.Write("MAIN", "Language", "1218");
    EXPECT_STREQ(TextCancel.text[LangDutch - kFirstLanguage], GetText(TextCancel));

    // Out of range: the system's language, never an index past the table.
    LanguageFor("4000", 0x0804);
    EXPECT_STREQ(TextCancel.text[LangChineseSimplified - kFirstLanguage], GetText(TextCancel));
    LanguageFor("-5000", 0x0409);
    EXPECT_STREQ("Cancel", GetText(TextCancel));
}

}  // namespace
