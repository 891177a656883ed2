// From a model identifier to a new model object.
#pragma once

class CScannerModel;

// The number NN of the class CModelNN the identifier selects: the first of
// kModelIdentifiers equal to it as a whole, ASCII letters compared without
// regard to case; 0 for no match and for null.
int FindModelNumber(const char* identifier);

// A new CModelNN, whose constructor brings up the five collaborators; null
// for a number outside 1 to kModelCount or a failed allocation.
CScannerModel* CreateModel(int number);
