// Simulator tests that program a read through the library's page block and
// take the lines apart.
#pragma once

#include "tests/device/sim_fixture.h"

struct LineSetup {
    bool colour = true;
    bool oneBit = false;
    int code = 0;         // horizontal reduction code
    int left = 0;         // window start, sensor elements after the start pixel
    int elements = 1200;  // window width in sensor elements
    int origin = 0;       // 0x1E relative to the start pixel
    int period = 3000;
    int lightOn = 10;     // the same window for every light
    int lightOff = 500;
    unsigned char light = 2;
    unsigned char shading = 0x20;
    unsigned char lineReduction = 0;
    unsigned char divider = 0;
    unsigned char motor = 0;
    int motorPeriod = 1000;
    int topSkip = 0;
    unsigned char offset[3] = {0, 0, 0};
    unsigned char gain[3] = {1, 1, 1};
};

class LineTest : public SimTest {
protected:
    void StartRead(const LineSetup& setup);
    Bytes ReadBytes(size_t size);
    // lines x sub-lines of pixel bytes, trailers checked and dropped.
    std::vector<std::vector<Bytes>> ReadLines(int lines);
    // Writes a RAM bank from its start.
    void LoadBank(int bank, const Bytes& data);
    // Inches the paper moves per scanned line of this set-up.
    double InchesPerLine(const LineSetup& setup) const;
};
