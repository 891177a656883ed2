// What the page start loaded into the chip last, so that a page loads the
// gamma tables and the calibration data again exactly when their inputs
// changed. Calibration overwrites the banks and IO_HasScanner brings a new
// chip and engine: both drop the record, and the next page loads everything.
#pragma once

namespace Calibration {
struct AfeGainRegisters;
}

// 1 after a page start loaded the tables; 0 when the library is loaded.
extern int g_bGammaLoaded;
// 1 after a page start loaded calibration data; a successful calibration clears it.
extern int g_bCalibDataLoaded;

namespace Calibration {

// Page start, after its register template reload: the engine's
// FillGammaTbl(0, g, g, g) with g = 0.8 + 0.1 x the master gamma, unless the
// tables in the chip were made from the same mode (black and white or not),
// bright, gamma, shadow, highlight and [Main] "FixGamma". 0 when a write of
// the load failed; the tables then count as not loaded.
int LoadPageGammaTables();

// Page start, after the register template reload and before the page block:
// the engine's FillCalibData unless the banks hold the rows of the same
// sensor set, window, reduction, row choice (grey or colour) and switches;
// then, on every page, the stored AFE gain codes into the register image.
// 0 when a write of the load failed; the data then counts as not loaded.
int LoadPageCalibrationData();

// At every calibration end and every IO_HasScanner.
void DropCalibrationLoadRecord();

// Called by the FillCalibData forms: the gain registers the page start
// reprograms from the store on the pages that follow.
void NoteLoadedAfeGains(const AfeGainRegisters* gains);

}  // namespace Calibration
