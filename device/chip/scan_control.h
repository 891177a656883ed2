// The scan-control interface through which the scanner interface object and
// the calibration engines drive paper, light and page set-up. No data.
#pragma once

#include "../../shared/scan_settings.h"

class CScanControl {
public:
    CScanControl() {}
    CScanControl(const CScanControl&) = delete;
    CScanControl& operator=(const CScanControl&) = delete;

    virtual int CalibrateDevice();
    virtual void FeedEnd();
    virtual void PowerDown(int flag);
    virtual int IsPaperOn() = 0;
    virtual int IsPaperOn2() = 0;
    virtual int GetSensorState() = 0;
    virtual int IsButtonOn() = 0;
    virtual short IsButtonDown() = 0;
    virtual void FeedStart();
    virtual void FeedBack(int ms, int speed);
    virtual void FeedPaperBack(int ms);
    virtual void BeforeCalibrate();
    virtual void FeedBackSteps(int steps);
    virtual int IsPaperRaw() = 0;
    virtual void ReservedHook();
    virtual void FeedOn();
    virtual void FeedOnSteps(int steps);
    virtual void Clean();
    virtual void EndScan();
    virtual void RunBackward(int ms);
    virtual void InitColorRegisters() = 0;
    virtual void InitSingleLightRegisters() = 0;
    virtual short GetImageBlock(unsigned char* buffer, short rows, const ScanSettings* settings, int width,
                                int height, int preview);
    virtual int StartScanPage(const ScanSettings* settings, int* width, int* height, long sensorPixels);
    virtual ~CScanControl();
    virtual void RestartChip();
    // Releases the page's replication line buffer, when one is held.
    virtual void ReleaseLineBuffer();
    // A scan control that calibrates into files of its own says here whether
    // they are missing; -1 leaves it to the calibration store.
    virtual int OwnCalibrationNeeded();
};

extern CScanControl* pScanControl;
