// Calibration data on the simulated scanner: a model's objects with a store
// of the test's own, the loading steps of a page start, and the chip's banks
// and lines as the simulator holds them.
#pragma once

#include <functional>
#include <vector>

#include "device/models/calibration_store.h"
#include "device/models/scan_ui.h"
#include "shared/scan_settings.h"
#include "tests/api/api_fixture.h"

typedef std::vector<unsigned> Entries;

class CalibSimTest : public ApiTest {
protected:
    // The colour sheet engine's model, colour at 600 dpi over the whole
    // sensor, default tone.
    void SetUp() override;
    // The store is the test's folder; withApi also creates pScannerApi (which
    // deletes the debug logs the data source's tests use).
    void Build(const ApiModelSpec& spec, bool withApi = false);

    ScanSettings& Settings() { return *pScanUI->pS; }
    // The page's mode, resolution (g_ScanDpi as the page geometry sets it)
    // and frame edges in hundredths of an inch.
    void SetPage(int mode, int dpi, int left, int right);
    unsigned Pixels() const;

    // What a page start does around the loaders: the register template,
    // the gamma tables, the calibration data, then (after `registers` has
    // set the page's own) the RAM address and page blocks.
    void StartPage(const std::function<void()>& registers = nullptr);

    CCalibrationStore Store() const { return CCalibrationStore(); }
    void WriteKey(const StoreSetting& setting, int value) const;
    // Rows of P entries into a shading file of the selected set.
    void WriteRows(ShadingFile file, const std::vector<Entries>& rows) const;
    // The first `entries` entries of a shading bank; the 4096 bytes of a gamma bank.
    Entries Bank(int bank, unsigned entries) const;
    Entries Bank(int bank) const { return Bank(bank, Pixels()); }
    Bytes GammaBank(int bank) const;
};

// A distinct row per file and channel: entry x of row `seed`.
Entries PatternRow(unsigned pixels, unsigned seed);
Entries ConstantRow(unsigned pixels, unsigned value);
