// The scanner family's own identity, the values the model base starts with.
// The simulator's default model reads them too.
#pragma once

const unsigned short kFamilyVendorId = 0x2F5E;
extern const wchar_t kFamilyVendorName[];   // the maker's display name
extern const wchar_t kFamilyProductName[];  // the family's default product name
