// What every part of the simulator shares: the model, the virtual clock,
// the options and the logs.
#pragma once

#include <string>
#include <vector>

#include "scansim.h"

// Chip constants of the simulation.
const double kPixelClocksPerMs = 6000.0;  // 6 MHz pixel clock
const int kMotorClocksPerUnit = 4;        // motor periods and speeds count 4 pixel clocks

struct CSimContext {
    SimModel model = {};
    double timeMs = 0;
    int strict = 1;
    int snapToLine = 1;
    int pattern = 0;
    int noiseHundredths = 0;

    // SimAccounting: the seam's host time, and the sheet in the feeder's
    // first motion (-1 before it moved) for the page's paper time.
    double seamMs = 0;
    long seamCalls = 0;
    double sheetMovedAt = -1;
    double pageMs = 0;

    std::vector<SimCommand> commands;
    std::vector<SimPaperEvent> paperEvents;
    std::vector<SimZoneEntry> zoneLog;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;

    void ProtocolError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void PaperEvent(int kind, double lead, double distance = 0);
    // The paper moves now: the first motion of the sheet in the feeder starts its page.
    void SheetMoves(bool sheetIn);
    void ClearLogs();
};

// A deterministic value in [-1, 1) for (seed, a, b): the same element always
// gets the same flaw, whatever order it is asked in.
double SimHashUnit(unsigned seed, unsigned a, unsigned b);
