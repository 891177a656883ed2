// The command-driven model ("Norvl 900") on the simulator, through the
// exports of VX_310sim.dll in the order the data source calls them: one
// scanner with its firmware file in place, message boxes answered with OK.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "shared/io_functions.h"
#include "sim/scansim.h"
#include "sim/scansim_cmd.h"
#include "tests/support/sim_cmd_log.h"
#include "tools/host/ui_automation.h"

typedef std::vector<unsigned char> Bytes;

const char kModelId[] = "Norvl 900";

struct Page {
    int width = 0;
    int height = 0;
    Bytes rows;  // every block's rows as delivered
    int blocks = 0;
};

class CmdScannerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Load();
    void WriteFirmware(int length);
    void RemoveFirmware();
    // A uniform sheet of this reflectance in the feeder.
    void Insert(double reflectance);
    // HasScanner, then a calibration on a white sheet of 0.875.
    void Calibrate();
    // StartScan, GetPageDimension, StartScanPage, the blocks, FeedPage, EndScanPage.
    Page ScanPage(int mode, int dpi, int right, int bottom, int rowsPerBlock = 40);
    ScanSettings Settings(int mode, int dpi, int right, int bottom) const;

    // The request blocks sent, each 64 bytes.
    std::vector<Bytes> Requests() const;
    std::vector<std::string> Boxes() const;
    std::vector<std::string> ProtocolErrors() const;
    SimCmdState State() const;

    std::string WindowsFile(const char* name) const;
    Bytes ReadWindowsFile(const char* name) const;
    bool Exists(const std::string& path) const;

    HMODULE m_Library = nullptr;
    PFN_IO_HasScanner m_HasScanner = nullptr;
    PFN_IO_IsCalibrationNeeded m_IsCalibrationNeeded = nullptr;
    PFN_IO_CalibrateScanner m_CalibrateScanner = nullptr;
    PFN_IO_StartScan m_StartScan = nullptr;
    PFN_IO_GetPageDimension m_GetPageDimension = nullptr;
    PFN_IO_IsPaperOn m_IsPaperOn = nullptr;
    PFN_IO_StartScanPage m_StartScanPage = nullptr;
    PFN_IO_GetImageBlock m_GetImageBlock = nullptr;
    PFN_IO_FeedPage m_FeedPage = nullptr;
    PFN_IO_EndScanPage m_EndScanPage = nullptr;
    PFN_IO_EndScan m_EndScan = nullptr;
    std::unique_ptr<CDialogScript> m_Script;
};

// The files the command-driven model writes.
extern const char* const kCalibrationFiles[2];
