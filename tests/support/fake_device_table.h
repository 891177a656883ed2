// A device table of test functions installed in theApp, for windows tested
// without a device library: the paper sensor follows a script, calibration
// and cleaning give set results, and every call is logged. The test program
// links the data source's code; the table it replaced comes back at the end.
#pragma once

#include <string>
#include <vector>

class CFakeDeviceTable {
public:
    CFakeDeviceTable();
    ~CFakeDeviceTable();
    CFakeDeviceTable(const CFakeDeviceTable&) = delete;
    CFakeDeviceTable& operator=(const CFakeDeviceTable&) = delete;

    // IO_IsPaperOn answers these in order, then the last one again (0 when
    // the list is empty).
    void SetPaperSequence(const std::vector<int>& answers);
    // IO_CalibrateScanner and IO_DoCalibration give this result.
    void SetCalibrationResult(int result);
    // The library as one that lacks IO_CalibrateScanner.
    void RemoveCalibrateScanner();
    // No library loaded at all (the table stays filled, as after a free).
    void UnloadLibrary();

    // Calls in order, e.g. "IO_IsPaperOn", "IO_CalibrateScanner(2)".
    const std::vector<std::string>& Calls() const { return m_Calls; }
    int Count(const std::string& call) const;
    std::string Describe() const;

private:
    friend struct FakeTableCalls;
    std::vector<int> m_Paper;
    size_t m_nPaperNext;
    int m_nCalibrationResult;
    std::vector<std::string> m_Calls;
    void* m_hSavedLib;
    std::vector<unsigned char> m_SavedTable;
};
