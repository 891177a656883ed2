/*
 * Decides before a page whether the gamma tables and the calibration data must go to the chip
 * again, and has pCalibrator load them if so. Each of the two page routines takes a snapshot of
 * its inputs and compares it with the one kept in g_LastLoad from the last complete load. A load
 * with failed writes clears the record and the loaded flag, so the next page tries again.
 */
#include "../models/calibration_reload.h"

#include <cstdio>
#include <cstring>

#include "../../shared/scan_settings.h"
#include "../models/calibration_store.h"
#include "../models/calibrator.h"
#include "../models/scan_ui.h"
#include "../models/sensor_profile.h"
#include "../transport/scanner_port.h"
#include "shading_loader.h"

// Either flag at 0 forces a load even when the inputs are unchanged. A successful calibration
// clears the second one, because new rows can come with the same settings.
int g_bGammaLoaded = 0;
int g_bCalibDataLoaded = 0;

namespace Calibration {

namespace {

struct GammaLoadInputs {
    int threshold;
    int bright;
    int gamma;
    int shadow;
    int highlight;
    int fixGamma;
};

struct CalibLoadInputs {
    // A copy cut at 63 characters; the names are compared only that far.
    char section[64];
    int dpi;
    int pixels;
    ShadingWindow window;
    int greyRows;
    int switches[4];
};

struct LoadRecord {
    bool gammaValid;
    GammaLoadInputs gamma;
    bool calibValid;
    CalibLoadInputs calib;
    // Only the pointer is kept, so the registers must outlive the record. Null means that no
    // stored gains are programmed.
    const AfeGainRegisters* afeGains;
};

LoadRecord g_LastLoad = {};

const ScanSettings* Settings() { return pScanUI ? pScanUI->pS : nullptr; }

GammaLoadInputs CurrentGammaInputs(const CCalibrationStore& store)
{
    // Without settings the tone fields stay 0, which compares equal from page to page.
    GammaLoadInputs in = {};
    if (const ScanSettings* s = Settings()) {
        in.threshold = s->scanMode == SCANMODE_BW;
        in.bright = s->tone[0].bright;
        in.gamma = s->tone[0].gamma;
        in.shadow = s->tone[0].shadow;
        in.highlight = s->tone[0].highlight;
    }
    in.fixGamma = store.GetInt(kFixGamma);
    return in;
}

bool SameGammaInputs(const GammaLoadInputs& a, const GammaLoadInputs& b)
{
    return a.threshold == b.threshold && a.bright == b.bright && a.gamma == b.gamma && a.shadow == b.shadow &&
           a.highlight == b.highlight && a.fixGamma == b.fixGamma;
}

CalibLoadInputs CurrentCalibInputs(const CCalibrationStore& store)
{
    CalibLoadInputs in = {};
    std::snprintf(in.section, sizeof in.section, "%s", store.GetSectionName());
    if (pSensorProfile) {
        in.dpi = pSensorProfile->GetDpi();
        in.pixels = pSensorProfile->GetPixelsPerLine();
    }
    in.window = CurrentShadingWindow();
    const ScanSettings* s = Settings();
    in.greyRows = s && s->scanMode == SCANMODE_GRAY;
    const StoreSetting* const switches[4] = {&kPixelOffsetSwitch, &kPixelGainSwitch, &kPixelOffsetFSwitch,
                                             &kPixelGainFSwitch};
    for (int k = 0; k < 4; ++k)
        in.switches[k] = store.GetInt(*switches[k]);
    return in;
}

bool SameCalibInputs(const CalibLoadInputs& a, const CalibLoadInputs& b)
{
    // Compared member by member, since bytes after the section's terminator or padding between
    // members carry no meaning.
    return std::strcmp(a.section, b.section) == 0 && a.dpi == b.dpi && a.pixels == b.pixels &&
           a.window.first == b.window.first && a.window.last == b.window.last && a.window.ratio == b.window.ratio &&
           a.greyRows == b.greyRows && std::memcmp(a.switches, b.switches, sizeof a.switches) == 0;
}

}  // namespace

int LoadPageGammaTables()
{
    // Having no engine counts as success: there is nothing to load.
    if (!pCalibrator)
        return 1;
    const CCalibrationStore store;
    const GammaLoadInputs in = CurrentGammaInputs(store);
    if (!g_bGammaLoaded || !g_LastLoad.gammaValid || !SameGammaInputs(in, g_LastLoad.gamma)) {
        // Setting 0 gives 0.8 and setting 2 gives 1.0. The other inputs are not passed on here but
        // still trigger a load when they change.
        const float g = 0.8f + 0.1f * static_cast<float>(in.gamma);
        const CWriteWatch writes;
        pCalibrator->FillGammaTbl(0, g, g, g);
        // Tables half in the chip are loaded again at the next page.
        if (!writes.Intact()) {
            g_LastLoad.gammaValid = false;
            g_bGammaLoaded = 0;
            return 0;
        }
        // Recorded only after a complete load.
        g_LastLoad.gamma = in;
        g_LastLoad.gammaValid = true;
    }
    g_bGammaLoaded = 1;
    return 1;
}

int LoadPageCalibrationData()
{
    if (!pCalibrator)
        return 1;
    const CCalibrationStore store;
    const CalibLoadInputs in = CurrentCalibInputs(store);
    if (!g_bCalibDataLoaded || !g_LastLoad.calibValid || !SameCalibInputs(in, g_LastLoad.calib)) {
        const CWriteWatch writes;
        pCalibrator->FillCalibData();
        if (!writes.Intact()) {
            g_LastLoad.calibValid = false;
            g_bCalibDataLoaded = 0;
            return 0;
        }
        g_LastLoad.calib = in;
        g_LastLoad.calibValid = true;
    }
    g_bCalibDataLoaded = 1;
    // The template reload put gain code 1 back; the page runs with the stored codes.
    if (g_LastLoad.afeGains)
        ProgramStoredAfeGains(store, *g_LastLoad.afeGains);
    return 1;
}

// Both valid marks go, so the next page loads everything. The gain registers are forgotten too and
// must be noted again before a page programs them.
void DropCalibrationLoadRecord() { g_LastLoad = LoadRecord(); }

void NoteLoadedAfeGains(const AfeGainRegisters* gains) { g_LastLoad.afeGains = gains; }

}  // namespace Calibration
