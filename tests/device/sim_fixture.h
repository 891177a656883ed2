// A test on the simulated scanner: a fresh simulator for every test, a model
// object with the simulator's ids, and readers of the simulator's logs.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "device/models/scanner_model.h"
#include "device/transport/usb_scan_port.h"
#include "sim/scansim.h"

typedef std::vector<unsigned char> Bytes;

class CTestModel : public CScannerModel {
public:
    CTestModel(unsigned short vendorId, unsigned short productId, int motorDpi, int mirror);
};

class SimTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Rebuilds the simulator from m_Model (after a test changed it).
    void ResetSimulator();
    // A port on the simulator's device, installed as pScannerPort.
    CUsbScanPort& Port();
    // Installs pScannerModel with the simulator's ids.
    void InstallModel();

    // Logged calls of one kind (0: all), with their data.
    std::vector<SimCall> Calls(int kind = 0) const;
    std::vector<Bytes> CallData(int kind) const;
    std::vector<unsigned char> Commands() const;
    std::vector<SimPaperEvent> PaperEvents(int kind = 0) const;
    std::vector<std::string> ProtocolErrors() const;
    std::vector<std::string> Warnings() const;
    SimSheetState Sheet() const;

    // Straight register access through the port.
    void Set(unsigned char reg, unsigned char value);
    void SetWord(unsigned char reg, unsigned value);
    unsigned char Get(unsigned char reg);
    // Starts a dark one-light read (lights off, no shading, identity AFE) of
    // the given pixels per line, so image data flows without a sheet.
    void StartDarkRead(int pixels);

    SimModel m_Model;
    const SimSensorSet& Set600() const { return m_Model.sets[0]; }

private:
    CUsbScanPort* m_Port = nullptr;
    CTestModel* m_ModelObject = nullptr;
};

SimSheetSpec UniformSheet(double reflectance, double width = 0, double length = 0);
