// The scan control of the command-driven scanner. Its commands come with
// the command library; until then it senses nothing and moves nothing.
#pragma once

#include "../chip/scan_control.h"

class CCmdLibScanControl : public CScanControl {
public:
    int IsPaperOn() override;
    int IsPaperOn2() override;
    int GetSensorState() override;
    int IsButtonOn() override;
    short IsButtonDown() override;
    int IsPaperRaw() override;
    void InitColorRegisters() override;
    void InitSingleLightRegisters() override;
};
