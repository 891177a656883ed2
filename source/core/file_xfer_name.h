#pragma once

// The name of a file transfer, as DAT_SETUPFILEXFER stores it and the file
// transfer writes it.

// A name that says where it lies on its own: a drive letter, a colon and a
// backslash, or "\\server\share\..."; such a name is written as it stands.
bool IsFullyQualifiedName(const char* name);

// A name the source accepts: fully qualified, or one that stays inside the
// scan folder (relative, no drive, no way up, short enough for a path).
bool IsFileXferName(const char* name);

// The path the file transfer writes for name; path holds MAX_PATH
// characters. False when it does not fit.
bool BuildFileXferPath(char* path, const char* name);

// The scan folder followed by name; false when it does not fit in MAX_PATH.
bool BuildScanFolderPath(char* path, const char* name);
