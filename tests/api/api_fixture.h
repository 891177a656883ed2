// A model's objects on the simulated scanner, built the way a catalogue row
// builds them but with the test's values and a data folder of its own, and
// readers of what the device library sent.
#pragma once

#include <string>
#include <vector>

#include "device/models/model_catalogue.h"
#include "device/models/scanner_model.h"
#include "tests/device/sim_fixture.h"

struct ApiModelSpec {
    SensorProfileKind profile;
    int motorDpi;
    int fastStepSize;
    int resolutionMode;
    CalibratorKind calibrator;
};

// CModel02's values: 600-dpi sensor E, 738 steps per inch, fast step 700.
const ApiModelSpec kColourSheetModel = {SENSOR_PROFILE_E, 738, 700, 2, CALIBRATOR_COLOR_SHEET};
// A resolution-mode-1 model on the 300-dpi sensor I.
const ApiModelSpec kCompactModel = {SENSOR_PROFILE_I, 300, 700, 1, CALIBRATOR_COLOR};

class CApiTestModel : public CScannerModel {
public:
    CApiTestModel(unsigned short vendorId, unsigned short productId, const ApiModelSpec& spec,
                  const std::string& folder);
    // Deletes the five objects as every model does.
    ~CApiTestModel() override;

    // Every catalogue row reads its paper sensors with polarity 0.
    void SetPaperPolarity(short polarity) { m_PaperPolarity = polarity; }
};

// One register byte as the chip received it; single: a one-byte write to a
// fixed register, as WriteRegister sends it.
struct RegisterWrite {
    unsigned char reg;
    unsigned char value;
    bool single;
    bool operator==(const RegisterWrite& other) const
    {
        return reg == other.reg && value == other.value && single == other.single;
    }
};
std::ostream& operator<<(std::ostream& out, const RegisterWrite& write);

class ApiTest : public SimTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the model's objects (the chip is initialised) and installs the
    // model; withApi also creates pScannerApi.
    void Build(const ApiModelSpec& spec = kColourSheetModel, bool withApi = true);
    // Deletes the interface object and the model with its objects.
    void Destroy();
    CApiTestModel& Model() { return *static_cast<CApiTestModel*>(pScannerModel); }

    std::vector<RegisterWrite> Writes() const;
    std::vector<RegisterWrite> SingleWrites() const;
    std::vector<unsigned> Sleeps() const;
    unsigned SleptMs() const;
    void Insert(double jamAt = 0);

    // The model's data folder, with its closing backslash.
    std::string m_Folder;
};

// Writes a file of the given size into the folder.
void WriteFileOfSize(const std::string& path, size_t size);
