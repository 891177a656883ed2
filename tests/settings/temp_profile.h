// A private profile file for one test process, installed as theApp's
// profile, so tests of the profile code need no shared folder.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

#include "source/core/data_source_app.h"

class CTempProfile {
public:
    CTempProfile()
    {
        char dir[MAX_PATH];
        GetTempPathA(sizeof(dir), dir);
        char name[64];
        snprintf(name, sizeof(name), "dstest_%lu.ini", GetCurrentProcessId());
        m_strPath = std::string(dir) + name;
        DeleteFileA(m_strPath.c_str());
        m_strSaved = theApp.GetProfileName();
        theApp.SetProfileName(m_strPath.c_str());
    }
    ~CTempProfile()
    {
        theApp.SetProfileName(m_strSaved.c_str());
        DeleteFileA(m_strPath.c_str());
    }
    CTempProfile(const CTempProfile&) = delete;
    CTempProfile& operator=(const CTempProfile&) = delete;

    const std::string& Path() const { return m_strPath; }

    void Write(const char* section, const char* key, const char* value) const
    {
        WritePrivateProfileStringA(section, key, value, m_strPath.c_str());
    }
    void WriteInt(const char* section, const char* key, int value) const
    {
        Write(section, key, std::to_string(value).c_str());
    }
    // The value, or "<missing>" when the key is absent.
    std::string Read(const char* section, const char* key) const
    {
        char value[256];
        GetPrivateProfileStringA(section, key, "<missing>", value, sizeof(value), m_strPath.c_str());
        return value;
    }
    // The file's text, line ends as written.
    std::string Contents() const
    {
        std::string text;
        if (FILE* f = fopen(m_strPath.c_str(), "rb")) {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
                text.append(buffer, n);
            fclose(f);
        }
        return text;
    }
    // Removes everything, for a fresh start within one test.
    void Clear() const { DeleteFileA(m_strPath.c_str()); }

private:
    std::string m_strPath;
    std::string m_strSaved;
};
