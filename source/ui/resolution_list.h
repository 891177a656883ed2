// The resolutions the user can choose from, up to the scanner's highest.
#pragma once

#include <vector>

// Ascending, ended by 65535.
extern const int ResolutionList[];

// The entries not above maximum, in order, and maximum itself after them
// when the last one is smaller.
std::vector<int> ResolutionChoices(int maximum);
