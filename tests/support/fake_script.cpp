/*
 * Creates a named block of shared memory, fills its script with answers and reads the call log
 * back from it. Nothing here adds log entries. If the block can't be created or mapped, Set
 * reports a test failure, while the log readers return nothing.
 */
#include "fake_script.h"

#include <windows.h>

#include <cstring>

#include <gtest/gtest.h>

#include "tools/host/twain_host.h"

CFakeDevices::CFakeDevices() : m_hMapping(nullptr), m_pState(nullptr)
{
    char name[64];
    FakeStateName(name, sizeof(name));
    // Backed by the paging file, not a disk file. If the name already exists the call opens that
    // block with its old contents, hence the clearing below.
    m_hMapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(FakeSharedState), name);
    if (m_hMapping)
        m_pState = static_cast<FakeSharedState*>(MapViewOfFile(m_hMapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (m_pState)
        memset(m_pState, 0, sizeof(*m_pState));
}

CFakeDevices::~CFakeDevices()
{
    if (m_pState)
        UnmapViewOfFile(m_pState);
    if (m_hMapping)
        CloseHandle(m_hMapping);
}

void CFakeDevices::Set(const char* lib, const char* function, int value)
{
    if (!m_pState) {
        ADD_FAILURE() << "no shared block for the fakes' scripts";
        return;
    }
    // An answer dropped here would leave the fake's default in its place.
    if (m_pState->scriptCount >= kFakeMaxScript) {
        ADD_FAILURE() << "more than " << kFakeMaxScript << " scripted answers; " << function << " is not set";
        return;
    }
    // Entries are appended: setting the same function twice uses two places.
    FakeScriptEntry& e = m_pState->script[m_pState->scriptCount++];
    // Copying one byte less than the size keeps the zero from the constructor's memset as
    // terminator; longer names are cut.
    strncpy(e.lib, lib, sizeof(e.lib) - 1);
    CharLowerBuffA(e.lib, static_cast<DWORD>(strlen(e.lib)));
    strncpy(e.function, function, sizeof(e.function) - 1);
    e.value = value;
}

void CFakeDevices::ClearLog()
{
    // Only the count is reset; the scripted answers stay in force.
    if (m_pState)
        m_pState->logCount = 0;
}

std::vector<std::string> CFakeDevices::Log() const
{
    std::vector<std::string> log;
    if (!m_pState)
        return log;
    for (int i = 0; i < m_pState->logCount; ++i)
        log.push_back(std::string(m_pState->log[i].lib) + ": " + m_pState->log[i].call);
    return log;
}

int CFakeDevices::Count(const char* lib, const char* prefix) const
{
    int n = 0;
    if (!m_pState)
        return 0;
    for (int i = 0; i < m_pState->logCount; ++i) {
        const FakeLogEntry& e = m_pState->log[i];
        // The library name ignores case, the call prefix does not.
        if ((lib[0] == '\0' || lstrcmpiA(e.lib, lib) == 0) && strncmp(e.call, prefix, strlen(prefix)) == 0)
            ++n;
    }
    return n;
}

std::string CFakeDevices::DescribeLog() const
{
    std::string out;
    for (const std::string& line : Log())
        out += "  " + line + "\n";
    return out;
}

std::string CFakeDevices::Path(const char* fileName)
{
    return CTwainHost::ProgramDir() + "fakes\\" + fileName;
}
