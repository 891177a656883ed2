#pragma once

#include <cstddef>

// The drive of the Windows directory followed by "\dravik\scanner\"; buffer
// holds at least MAX_PATH characters. The folder is not created.
void GetScanFolder(char* buffer);
