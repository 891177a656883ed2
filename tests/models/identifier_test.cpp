// The factory's identifiers: whole, ASCII-case-blind matches in one fixed
// order, and the class each identifier selects.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>

#include "device/models/model_factory.h"
#include "device/models/scanner_models.h"

namespace {

// Works on its own copy, so the caller's string is unchanged. The cast to unsigned char is
// required: std::tolower is undefined for negative values, which a plain char can hold.
std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Identifiers per class, as the catalogue counts them.
int ExpectedIdentifierCount(int number)
{
    // The counts add up to the total checked below: 36 classes with one identifier, plus 3, 5 and
    // 2, make 46.
    switch (number) {
    case 8:
        return 3;
    case 19:
        return 5;
    case 25:
        return 2;
    default:
        return 1;
    }
}

}  // namespace

// Looks each table entry up as written, in lower and in upper case, then with small changes that
// must not match, while counting entries per class.
TEST(ModelIdentifierTest, EveryIdentifierSelectsItsClassWholeAndInAnyCase)
{
    std::map<int, int> perClass;
    std::set<std::string> seen;
    for (const ModelIdentifier& entry : kModelIdentifiers) {
        const std::string id = entry.identifier;
        SCOPED_TRACE(id);
        // A case-blind lookup could not tell two such entries apart.
        EXPECT_TRUE(seen.insert(Lower(id)).second) << "identifiers differ only in case";
        ++perClass[entry.number];

        EXPECT_EQ(entry.number, FindModelNumber(id.c_str()));
        EXPECT_EQ(entry.number, FindModelNumber(Lower(id).c_str()));
        EXPECT_EQ(entry.number, FindModelNumber(Upper(id).c_str()));

        // For "Norvl 210" these include "Norvl 21", "orvl 210" and "Norvl 2100". A new identifier
        // that equals another one shortened or extended in this way would fail here.
        const std::string misses[] = {id.substr(0, id.size() - 1), id.substr(1), id + "0", id + " ", " " + id,
                                      id + "\t"};
        for (const std::string& miss : misses)
            EXPECT_EQ(0, FindModelNumber(miss.c_str())) << "'" << miss << "'";
    }
    EXPECT_EQ(46u, seen.size());
    // Asserted before the loop because perClass[n] inserts a zero for an absent class and would
    // change the size.
    ASSERT_EQ(39u, perClass.size());
    for (int n = 1; n <= kModelCount; ++n)
        EXPECT_EQ(ExpectedIdentifierCount(n), perClass[n]) << "CModel" << n;
}

// Spells the expected numbers out. The doubled space shows that blanks are not collapsed, and
// "Norvl" that a prefix is not enough.
TEST(ModelIdentifierTest, FixedIdentifiersAndNonMatches)
{
    const struct {
        const char* id;
        int number;
    } cases[] = {
        {"Norvl 210", 2},  {"norvl 210", 2}, {"NORVL 210", 2}, {"Norvl QEM", 26}, {"norvl qem", 26},
        {"Norvl 21", 0},   {"Norvl 2100", 0}, {"Norvl  210", 0}, {"", 0},          {"Norvl", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.number, FindModelNumber(c.id)) << "'" << c.id << "'";
    // Null is treated like an unknown identifier.
    EXPECT_EQ(0, FindModelNumber(nullptr));
    EXPECT_STREQ("Norvl 210", kDataSourceModelId);
    EXPECT_STREQ("Norvl QEM", kQemModelId);
}

// 0 is what a failed lookup returns, and 40 is the first number past the 39 rows.
TEST(ModelIdentifierTest, CreateModelRefusesNumbersOutsideTheCatalogue)
{
    EXPECT_EQ(nullptr, CreateModel(0));
    EXPECT_EQ(nullptr, CreateModel(40));
    EXPECT_EQ(nullptr, CreateModel(-1));
}

// Folders differ from row to row, except that CModel10 and CModel12 share one.
TEST(ModelIdentifierTest, OnlyModels10And12ShareAFolder)
{
    for (int a = 1; a <= kModelCount; ++a) {
        for (int b = a + 1; b <= kModelCount; ++b) {
            // Folder names are compared without case, as Windows paths are. The style counts too,
            // since one name under two styles gives two directories.
            const bool shared = Lower(kModelRows[a - 1].folderName) == Lower(kModelRows[b - 1].folderName) &&
                                kModelRows[a - 1].folderStyle == kModelRows[b - 1].folderStyle;
            EXPECT_EQ(a == 10 && b == 12, shared) << "CModel" << a << " and CModel" << b;
        }
    }
}
