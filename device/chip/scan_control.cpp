/*
 * Supplies the fallback behaviour of a scan control: hooks that a derived class does not override
 * do nothing or return a fixed value, so it implements only the pure virtual methods and what its
 * hardware needs.
 */
#include "scan_control.h"

CScanControl* pScanControl = nullptr;

int CScanControl::CalibrateDevice() { return 0; }
void CScanControl::FeedEnd() {}
void CScanControl::PowerDown(int) {}
void CScanControl::FeedStart() {}
void CScanControl::FeedBack(int, int) {}
void CScanControl::FeedPaperBack(int) {}
void CScanControl::BeforeCalibrate() {}
void CScanControl::FeedBackSteps(int) {}
void CScanControl::ReservedHook() {}
void CScanControl::FeedOn() {}
void CScanControl::FeedOnSteps(int) {}
void CScanControl::Clean() {}
void CScanControl::EndScan() {}
void CScanControl::RunBackward(int) {}
short CScanControl::GetImageBlock(unsigned char*, short, const ScanSettings*, int, int, int) { return 0; }
// Reports a started page but leaves width and height as the caller set them.
int CScanControl::StartScanPage(const ScanSettings*, int*, int*, long) { return 1; }
CScanControl::~CScanControl() {}
void CScanControl::RestartChip() {}
void CScanControl::ReleaseLineBuffer() {}
int CScanControl::OwnCalibrationNeeded() { return -1; }
