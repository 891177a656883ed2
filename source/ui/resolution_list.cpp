/*
 * Builds a list of resolutions from a fixed table, cut at a limit.
 */
#include "resolution_list.h"

const int ResolutionList[] = {50, 75, 100, 150, 200, 300, 400, 600, 1200, 2400, 4800, 9600, 10000, 12000, 65535};

namespace {

const int kListEnd = 65535;

}  // namespace

std::vector<int> ResolutionChoices(int maximum)
{
    std::vector<int> choices;
    for (const int* r = ResolutionList; *r != kListEnd && *r <= maximum; ++r)
        choices.push_back(*r);
    // 250 gives 50, 75, 100, 150, 200, 250; 40 gives just 40.
    if (choices.empty() || choices.back() < maximum)
        choices.push_back(maximum);
    return choices;
}
