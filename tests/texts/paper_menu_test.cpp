// The nine paper-size menus, in the test program's resources and in the data
// source's, and the paper names read from them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "source/core/system_language.h"
#include "source/ui/localized_text.h"
#include "source/ui/paper_menu.h"
#include "tests/settings/temp_profile.h"
#include "text_master.h"

namespace {

// Row 0 is paper number 1. The menu tests compare these as wide text and the name tests as bytes,
// both character for character, so the double space in the photo size counts.
const char* const kEnglishPapers[8] = {
    "Letter size (8.5\" x 11.0\")", "Legal size (8.5\" x 14.0\")", "A4 size (8.3\" x 11.7\")",
    "A5 Size (5.8\" x 8.3\")",      "B5 size (7.2\" x 10.1\")",    "Business card (2.2\" x 3.5\")",
    "Photo (3.5\"  x 5.0\")",       "Large Photo (4.0\" x 6.0\")",
};

// Same order as the English rows, and compared just as exactly, punctuation included.
const char* const kDutchPapers[8] = {
    "US Letter formaat (8.5\" x 11.0\")", "US Legal formaat (8.5\" x 14.0\")", "A4 (8.3\" x 11.7\")",
    "A5 (5.8\" x 8.3\")",                 "B5 (7.2\" x 10.1\")",               "Visitekaartje (2.2\" x 3.5\")",
    "Foto (normaal) (3.5\"  x 5.0\")",    "Foto (groot)4.0\" x 6.0\")",
};

// Copies each char to one wchar_t without a code page, which is right for ASCII alone.
std::wstring Widen(const char* ascii)
{
    return std::wstring(ascii, ascii + strlen(ascii));
}

// The items of pop-up 0 of menu id in module, read with the wide call;
// empty when the menu is missing or shaped otherwise. ids gets the
// command identifiers.
std::vector<std::wstring> MenuItems(HMODULE module, int id, std::vector<UINT>* ids)
{
    std::vector<std::wstring> items;
    HMENU menu = LoadMenuW(module, MAKEINTRESOURCEW(id));
    if (!menu)
        return items;
    HMENU popup = GetSubMenu(menu, 0);
    wchar_t name[64] = L"";
    // The pop-up's own name is the only item of the menu bar.
    if (popup && GetMenuItemCount(menu) == 1 && GetMenuStringW(menu, 0, name, 64, MF_BYPOSITION) &&
        std::wstring(name) == L"paperSize") {
        for (int i = 0; i < GetMenuItemCount(popup); ++i) {
            wchar_t text[256] = L"";
            GetMenuStringW(popup, i, text, 256, MF_BYPOSITION);
            items.push_back(text);
            ids->push_back(GetMenuItemID(popup, i));
        }
    }
    // Destroying the menu bar also destroys its pop-up, so popup needs no call of its own.
    DestroyMenu(menu);
    return items;
}

// A failed ASSERT leaves this function but not the calling test: the remaining languages go
// unchecked, while the caller still reaches its FreeLibrary.
void CheckMenus(HMODULE module)
{
    for (int language = 0; language < kLanguageCount; ++language) {
        // Menu identifiers are consecutive and follow the language order, a fixed offset below the
        // language ids.
        const int id = kFirstLanguage + language - kPaperMenuOffset;
        SCOPED_TRACE("menu " + std::to_string(id));
        std::vector<UINT> ids;
        const std::vector<std::wstring> items = MenuItems(module, id, &ids);
        // Must stop here on a wrong count, since the loop indexes both vectors up to 7; ids grows
        // in step with items, so one check covers both.
        ASSERT_EQ(8u, items.size());
        for (int paper = 0; paper < 8; ++paper) {
            // Command identifiers run on without gaps, from kFirstPaperCommand for the first paper
            // to kFirstPaperCommand + 7 for the eighth.
            EXPECT_EQ(kFirstPaperCommand + paper, ids[paper]);
            EXPECT_TRUE(items[paper] == kMasterPaperMenu[language][paper]) << "item " << paper + 1;
            // Dutch has its own wording and seven languages share the English one. Traditional
            // Chinese is compared with the master alone here; its wording has a separate test
            // below.
            const LanguageId lang = static_cast<LanguageId>(kFirstLanguage + language);
            if (lang == LangDutch) {
                EXPECT_TRUE(items[paper] == Widen(kDutchPapers[paper])) << kDutchPapers[paper];
            } else if (lang != LangChineseTraditional) {
                EXPECT_TRUE(items[paper] == Widen(kEnglishPapers[paper])) << kEnglishPapers[paper];
            }
        }
    }
}

TEST(PaperMenus, NineMenusOfEightSizes)
{
    CheckMenus(GetModuleHandleA(nullptr));
}

TEST(PaperMenus, TheDataSourceCarriesThem)
{
    // Loading as a data file maps the module for its resources without running its entry point,
    // which is enough to read menus.
    HMODULE ds = LoadLibraryExA("PELTRADS.ds", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, ds);
    CheckMenus(ds);
    FreeLibrary(ds);
}

TEST(PaperMenus, TraditionalChineseWritesTheWordForInch)
{
    std::vector<UINT> ids;
    const std::vector<std::wstring> items = MenuItems(GetModuleHandleA(nullptr), 655, &ids);
    ASSERT_EQ(8u, items.size());
    // Letter, 8.5 x 11.0 inches; business card, photo, large photo in Chinese.
    EXPECT_TRUE(items[0] == L"Letter size (8.5 x 11.0 \u82F1\u540B)");
    EXPECT_TRUE(items[5] == L"\u540D\u7247 (2.2 x 3.5 \u82F1\u540B)");
    EXPECT_TRUE(items[6] == L"\u76F8\u7247 (3.5 x 5.0 \u82F1\u540B)");
    EXPECT_TRUE(items[7] == L"\u5927\u76F8\u7247 (4.0 x 6.0 \u82F1\u540B)");
    // The inch mark is a double quote in the English and Dutch rows; here the word replaces it, so
    // no item may hold one.
    for (const std::wstring& item : items)
        EXPECT_EQ(std::wstring::npos, item.find(L'"'));
}

// Points theApp.m_hInstance at the test program while a test runs and restores the earlier handle
// afterwards, so the change does not reach other tests.
class PaperNameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_hSavedInstance = theApp.m_hInstance;
        theApp.m_hInstance = GetModuleHandleA(nullptr);
    }
    void TearDown() override { theApp.m_hInstance = m_hSavedInstance; }

    std::string Name(int paper)
    {
        char buffer[256];
        // The fill leaves no stray zero byte behind, so a name written without its terminator
        // cannot pass as a terminated one.
        memset(buffer, 'x', sizeof(buffer));
        const int length = GetPaperName(paper, buffer, sizeof(buffer));
        // The returned length must leave out the terminator.
        EXPECT_EQ(strlen(buffer), static_cast<size_t>(length));
        return buffer;
    }

    CTempProfile m_Profile;
    HINSTANCE m_hSavedInstance;
};

TEST_F(PaperNameTest, NamesInTheCurrentLanguage)
{
    // The language changes between calls for the same paper, so a name remembered from the
    // previous language would fail. German expects the English names.
    for (int paper = 1; paper <= 8; ++paper) {
        m_Profile.Write("MAIN", "Language", "1210");
        EXPECT_EQ(kEnglishPapers[paper - 1], Name(paper));
        m_Profile.Write("MAIN", "Language", "1214");
        EXPECT_EQ(kEnglishPapers[paper - 1], Name(paper));
        m_Profile.Write("MAIN", "Language", "1218");
        EXPECT_EQ(kDutchPapers[paper - 1], Name(paper));
    }
}

TEST_F(PaperNameTest, NoNameOutsideTheTable)
{
    m_Profile.Write("MAIN", "Language", "1218");
    // Paper numbers run from 1 to 8: 0 and 9 are the nearest values outside, and -1 and 1000 lie
    // further off.
    for (int paper : {0, 9, -1, 1000})
        EXPECT_EQ("", Name(paper)) << paper;
    // One byte has room for the terminator alone; starting from 'x' shows that it really is
    // written.
    char small[1] = {'x'};
    EXPECT_EQ(0, GetPaperName(0, small, 1));
    EXPECT_EQ('\0', small[0]);
}

}  // namespace
