#include "fake_device_table.h"

#include <cstring>

#include "source/core/data_source_app.h"

namespace {

CFakeDeviceTable* g_pTable = nullptr;

}  // namespace

// The test functions, reaching the installed table.
struct FakeTableCalls {
    static int __cdecl IsPaperOn()
    {
        CFakeDeviceTable& t = *g_pTable;
        t.m_Calls.push_back("IO_IsPaperOn");
        if (t.m_Paper.empty())
            return 0;
        // For the answers 1, 0 the calls give 1, 0, 0 and so on: once the index reaches the size,
        // the last element is used.
        const int answer = t.m_Paper[t.m_nPaperNext < t.m_Paper.size() ? t.m_nPaperNext : t.m_Paper.size() - 1];
        ++t.m_nPaperNext;
        return answer;
    }
    static int __cdecl CalibrateScanner(short paperSource)
    {
        g_pTable->m_Calls.push_back("IO_CalibrateScanner(" + std::to_string(paperSource) + ")");
        return g_pTable->m_nCalibrationResult;
    }
    static int __cdecl DoCalibration()
    {
        g_pTable->m_Calls.push_back("IO_DoCalibration");
        return g_pTable->m_nCalibrationResult;
    }
    static int __cdecl Clean()
    {
        g_pTable->m_Calls.push_back("IO_Clean");
        return 1;
    }
};

CFakeDeviceTable::CFakeDeviceTable()
    : m_nPaperNext(0), m_nCalibrationResult(1), m_hSavedLib(theApp.m_hDeviceLib),
      m_SavedTable(sizeof(theApp.m_DeviceFunctions))
{
    memcpy(m_SavedTable.data(), &theApp.m_DeviceFunctions, m_SavedTable.size());
    // Functions without a test version stay null, so code under test must not call them unchecked.
    memset(&theApp.m_DeviceFunctions, 0, sizeof(theApp.m_DeviceFunctions));
    DeviceFunctionTable& t = theApp.m_DeviceFunctions;
    t.IO_IsPaperOn = FakeTableCalls::IsPaperOn;
    t.IO_CalibrateScanner = FakeTableCalls::CalibrateScanner;
    t.IO_DoCalibration = FakeTableCalls::DoCalibration;
    t.IO_Clean = FakeTableCalls::Clean;
    // Any non-null module stands for a loaded library; nothing is called
    // through it.
    theApp.m_hDeviceLib = GetModuleHandleA(nullptr);
    g_pTable = this;
}

CFakeDeviceTable::~CFakeDeviceTable()
{
    // The whole table is copied back, which also undoes RemoveCalibrateScanner.
    memcpy(&theApp.m_DeviceFunctions, m_SavedTable.data(), m_SavedTable.size());
    theApp.m_hDeviceLib = static_cast<HMODULE>(m_hSavedLib);
    g_pTable = nullptr;
}

void CFakeDeviceTable::SetPaperSequence(const std::vector<int>& answers)
{
    m_Paper = answers;
    m_nPaperNext = 0;
}

void CFakeDeviceTable::SetCalibrationResult(int result)
{
    m_nCalibrationResult = result;
}

void CFakeDeviceTable::RemoveCalibrateScanner()
{
    theApp.m_DeviceFunctions.IO_CalibrateScanner = nullptr;
}

void CFakeDeviceTable::UnloadLibrary()
{
    theApp.m_hDeviceLib = nullptr;
}

// Compares the full logged text, arguments included: "IO_CalibrateScanner(2)" does not count a
// call with 1.
int CFakeDeviceTable::Count(const std::string& call) const
{
    int n = 0;
    for (const std::string& c : m_Calls)
        n += c == call ? 1 : 0;
    return n;
}

std::string CFakeDeviceTable::Describe() const
{
    std::string out;
    for (const std::string& c : m_Calls)
        out += "  " + c + "\n";
    return out;
}
