// The tests' side of the fake device libraries: scripts and the call log.
#pragma once

#include <string>
#include <vector>

#include "tests/fakes/fake_control.h"

class CFakeDevices {
public:
    CFakeDevices();  // creates the shared block, cleared
    ~CFakeDevices();

    CFakeDevices(const CFakeDevices&) = delete;
    CFakeDevices& operator=(const CFakeDevices&) = delete;

    // lib: a fake's file name ("fake_a.dll"), or "" for every fake.
    void Set(const char* lib, const char* function, int value);
    void ClearLog();

    // Calls in order, each as "lib: IO_Name(args)"; loads and unloads
    // appear as "lib: load" and "lib: unload".
    std::vector<std::string> Log() const;
    // Calls whose text starts with `prefix` (e.g. "IO_HasScanner("), of one
    // library or of all when lib is "".
    int Count(const char* lib, const char* prefix) const;
    std::string DescribeLog() const;

    // Full path of a fake in bin/fakes/.
    static std::string Path(const char* fileName);

private:
    void* m_hMapping;
    FakeSharedState* m_pState;
};
