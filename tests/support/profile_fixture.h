// The data source's files in the Wine prefix: its scan folder and profile,
// and OEM profiles in the Windows directory.
#pragma once

#include <string>

struct ProfileFixture {
    // "C:\dravik\scanner\" for the prefix's Windows drive.
    static std::string ScanFolder();
    static std::string ProfilePath();  // the scan folder's VX_210.INI
    static std::string WindowsDir();   // with a trailing backslash

    // Creates the scan folder and removes the profile, for a clean start.
    static void Reset();
    static void Remove(const std::string& path);
    // The folder's files removed; the folder made when it is missing.
    static void EmptyFolder(const std::string& folder);
    static bool Exists(const std::string& path);

    static void Write(const char* section, const char* key, const char* value,
                      const std::string& file = ProfilePath());
    static void WriteInt(const char* section, const char* key, int value, const std::string& file = ProfilePath());
    // The value, or "<missing>" when the key is absent.
    static std::string Read(const char* section, const char* key, const std::string& file = ProfilePath());
    static std::string Contents(const std::string& file = ProfilePath());
};
