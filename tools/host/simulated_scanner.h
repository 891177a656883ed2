// The simulated scanner's own controls, for a host that drives the
// simulator's build of the device library without a person at the screen:
// sheets go into its feeder as a person would put them in.
#pragma once

#include <windows.h>

#include <string>

class CSimulatedScanner {
public:
    CSimulatedScanner();
    ~CSimulatedScanner();
    CSimulatedScanner(const CSimulatedScanner&) = delete;
    CSimulatedScanner& operator=(const CSimulatedScanner&) = delete;

    // Finds the simulator beside the device library at driverPath; false
    // when that library is not the simulator's build.
    bool Attach(const std::string& driverPath);
    bool IsAttached() const { return m_pfnInsert != nullptr; }

    // Puts the test chart (or the calibration sheet) into the feeder,
    // taking out a sheet that is still there.
    bool InsertChart();
    bool InsertCalibrationSheet();
    // A letter sheet of one grey (0 black .. 1 white).
    bool InsertUniform(double reflectance);

    // A neutral calibration (dark 0, gain 1.0) for both sensor resolutions,
    // replacing whatever an earlier test calibrated, so that the transfer
    // tests see the same raw page every time. Returns the store's folder.
    static std::string SeedNeutralCalibration();

private:
    bool Insert(int kind, double reflectance = 0);

    HMODULE m_hSim;
    void* m_pfnInsert;
    void* m_pfnState;
    void* m_pfnRemove;
};
