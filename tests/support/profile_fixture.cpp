/*
 * Prepares, edits and reads INI files for tests, below a fixed folder on the Windows drive. Reset
 * makes the folders and removes the profile, so a test starts without one. Writes, removals and
 * raw reads flush the profile cache, so that the file on disk and the profile functions agree.
 */
#include "profile_fixture.h"

#include <windows.h>

#include <fstream>
#include <sstream>

std::string ProfileFixture::WindowsDir()
{
    char dir[MAX_PATH] = "";
    GetWindowsDirectoryA(dir, sizeof(dir));
    std::string s = dir;
    // Windows gives "C:\Windows" without a final backslash, but a root directory with one.
    if (s.empty() || s.back() != '\\')
        s += '\\';
    return s;
}

std::string ProfileFixture::ScanFolder()
{
    // The first two characters are the drive: "C:\Windows\" gives "C:".
    return WindowsDir().substr(0, 2) + "\\dravik\\scanner\\";
}

std::string ProfileFixture::ProfilePath()
{
    return ScanFolder() + "VX_210.INI";
}

void ProfileFixture::Reset()
{
    const std::string folder = ScanFolder();
    // CreateDirectoryA makes one level at a time, so the parent comes first; a folder that already
    // exists does no harm.
    CreateDirectoryA((folder.substr(0, 2) + "\\dravik").c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    Remove(ProfilePath());
    // Wine caches profiles; an empty write flushes the cache.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ProfilePath().c_str());
}

void ProfileFixture::Remove(const std::string& path)
{
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, path.c_str());
    DeleteFileA(path.c_str());
}

void ProfileFixture::EmptyFolder(const std::string& folder)
{
    // The folder must end in a backslash, as names are appended directly. Subfolders are kept, and
    // a missing folder is created.
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((folder + "*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                Remove(folder + found.cFileName);
        } while (FindNextFileA(h, &found));
        FindClose(h);
    }
    CreateDirectoryA(folder.c_str(), nullptr);
}

bool ProfileFixture::Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void ProfileFixture::Write(const char* section, const char* key, const char* value, const std::string& file)
{
    WritePrivateProfileStringA(section, key, value, file.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
}

void ProfileFixture::WriteInt(const char* section, const char* key, int value, const std::string& file)
{
    Write(section, key, std::to_string(value).c_str(), file);
}

std::string ProfileFixture::Read(const char* section, const char* key, const std::string& file)
{
    char value[1024];
    // The default tells an absent key from one with an empty value.
    GetPrivateProfileStringA(section, key, "<missing>", value, sizeof(value), file.c_str());
    return value;
}

std::string ProfileFixture::Contents(const std::string& file)
{
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
    // Binary mode keeps the line ends as stored; a file that can't be opened gives an empty
    // string.
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
