// The colour sheet engine's model on the simulator, a store of the test's
// own, and the sheets the engine calibrates on.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "device/calibration/color_sheet_calibrator.h"
#include "tests/calibration/calib_sim_fixture.h"

class EngineTest : public CalibSimTest {
protected:
    void SetUp() override;
    CColorSheetCalibrator& Engine() { return *static_cast<CColorSheetCalibrator*>(pCalibrator); }
    void InsertCalibrationSheet();
    void InsertUniform(double reflectance);
    // A key of the selected set's calibration section; -1 when absent.
    int Key(const StoreSetting& setting) const { return Store().GetInt(setting, -1); }
    long FileSize(ShadingFile file) const { return Store().GetShadingFileSize(file); }
    // The reflectance of the sheet under the sensor line, red; -1 off the sheet.
    double UnderSensor() const;
    // The maximum 100-pixel window average of each plane of a lit colour line.
    std::vector<int> LitMaxima();
};

// A calibration step of a sheet engine and the sheet area it must read over.
struct SheetStep {
    const char* name;
    int area;  // Calibration::SheetArea
    std::function<int()> run;
};
// Seeks each step's area, runs the step, and checks that every lit line it
// read lay on that kind of zone of the calibration sheet.
void ExpectStepsReadTheirAreas(const std::vector<SheetStep>& steps, const std::function<int(int)>& seek);

// [Main] line counts of the shading steps short enough that a sheet
// engine's dark and white reads of both sensor sets (mode 3) stay on the
// calibration sheet's black and white areas.
void ReadShortShadingLines();

// The folder's files and then the folder removed.
void RemoveFolder(const std::string& folder);

// A 16-bit register pair (high byte first) as the simulated chip holds it:
// what the engine last sent, whatever it kept for itself.
inline int ChipWord(int reg) { return SimGetRegister(reg) << 8 | SimGetRegister(reg + 1); }

// A shading file of the selected set as it lies on disk; empty when it cannot be read.
Bytes ShadingFileBytes(ShadingFile file);

// Every key the colour line steps write.
extern const std::vector<const StoreSetting*> kColourLineKeys;
