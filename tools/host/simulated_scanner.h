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
    // The chart cut to `length` inches (0: whole), sticking in the paper
    // path once its leading edge is `jamAt` inches past the line (0: never).
    bool InsertChart(double length, double jamAt);
    // Arms one of the simulator's faults (SimFault) for its k-th call from now.
    bool InjectFault(int fault, int k);
    // The model the simulator starts as, plugged in again at usbscan0 after
    // a fault unplugged it.
    bool Replug();

    // A neutral calibration (dark 0, gain 1.0) for both sensor resolutions,
    // replacing whatever an earlier test calibrated, so that the transfer
    // tests see the same raw page every time. Returns the store's folder.
    static std::string SeedNeutralCalibration();

private:
    bool Insert(int kind, double reflectance = 0, double length = 0, double jamAt = 0);

    HMODULE m_hSim;
    void* m_pfnInsert;
    void* m_pfnState;
    void* m_pfnRemove;
    void* m_pfnFault;
};
