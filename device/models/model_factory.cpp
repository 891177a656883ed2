/*
 * Resolves a model in two steps: an identifier becomes a number, and the number picks a function
 * that constructs the matching class. The value 0 links the steps, because FindModelNumber returns
 * it for no match and CreateModel answers it with null.
 */
#include "model_factory.h"

#include <new>

#include "scanner_models.h"

namespace {

// Works on A to Z alone and ignores the locale; other bytes pass unchanged.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int SameIdentifier(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        if (AsciiLower(*a) != AsciiLower(*b))
            return 0;
    }
    // The loop ends at the first terminator, so this holds only when both strings end together:
    // "ab" against "abc" compares the terminator with 'c' and gives 0.
    return *a == *b;
}

constexpr bool RowsInOrder()
{
    for (int n = 1; n <= kModelCount; ++n) {
        if (kModelRows[n - 1].number != n)
            return false;
    }
    return true;
}
static_assert(RowsInOrder(), "row n of kModelRows is CModelNN");

template <class T>
CScannerModel* NewModel()
{
    return new (std::nothrow) T;
}

// Position decides the class, and the assertion above checks kModelRows, not this table. A larger
// kModelCount without a new entry here would leave a null function at the end.
CScannerModel* (*const kModelFactories[kModelCount])() = {
    NewModel<CModel01>, NewModel<CModel02>, NewModel<CModel03>, NewModel<CModel04>, NewModel<CModel05>,
    NewModel<CModel06>, NewModel<CModel07>, NewModel<CModel08>, NewModel<CModel09>, NewModel<CModel10>,
    NewModel<CModel11>, NewModel<CModel12>, NewModel<CModel13>, NewModel<CModel14>, NewModel<CModel15>,
    NewModel<CModel16>, NewModel<CModel17>, NewModel<CModel18>, NewModel<CModel19>, NewModel<CModel20>,
    NewModel<CModel21>, NewModel<CModel22>, NewModel<CModel23>, NewModel<CModel24>, NewModel<CModel25>,
    NewModel<CModel26>, NewModel<CModel27>, NewModel<CModel28>, NewModel<CModel29>, NewModel<CModel30>,
    NewModel<CModel31>, NewModel<CModel32>, NewModel<CModel33>, NewModel<CModel34>, NewModel<CModel35>,
    NewModel<CModel36>, NewModel<CModel37>, NewModel<CModel38>, NewModel<CModel39>,
};

}  // namespace

int FindModelNumber(const char* identifier)
{
    if (!identifier)
        return 0;
    for (const ModelIdentifier& entry : kModelIdentifiers) {
        if (SameIdentifier(entry.identifier, identifier))
            return entry.number;
    }
    return 0;
}

CScannerModel* CreateModel(int number)
{
    if (number < 1 || number > kModelCount)
        return nullptr;
    // Numbers start at 1 and indexes at 0, so number 39 takes entry 38.
    return kModelFactories[number - 1]();
}
