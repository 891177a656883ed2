#include "cmdlib_scan_control.h"

int CCmdLibScanControl::IsPaperOn() { return 0; }
int CCmdLibScanControl::IsPaperOn2() { return 0; }
int CCmdLibScanControl::GetSensorState() { return 0; }
int CCmdLibScanControl::IsButtonOn() { return 0; }
short CCmdLibScanControl::IsButtonDown() { return 0; }
int CCmdLibScanControl::IsPaperRaw() { return 0; }
void CCmdLibScanControl::InitColorRegisters() {}
void CCmdLibScanControl::InitSingleLightRegisters() {}
