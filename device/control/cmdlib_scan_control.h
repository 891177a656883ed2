// The scan control of the command-driven scanner: page start and
// calibration strips through the command library, image blocks shaded in
// software from the dark and white files in the Windows directory.
#pragma once

#include "../transport/cmdlib_resample.h"
#include "../chip/scan_control.h"

const char kDarkFile[] = "\\RQ_Z9.oft";
const char kWhiteFile[] = "\\RQ_Z9.gan";
const char kDarkText[] = "C:\\RQ_Z9_Oft.txt";
const char kWhiteText[] = "C:\\RQ_Z9_Gan.txt";
const char kLitLineText[] = "c:\\RQ_Z9line.txt";

// The strip calibration reads: 1,344 pixels of the 600-dpi sensor.
const unsigned short kStripPixels = 1344;
const unsigned short kStripLines = 512;
const unsigned kShadingEntries = 1500;

// The process-wide state of a command-driven scan.
struct CmdLibScanState {
    ResampleGeometry geometry;
    unsigned char dark[kShadingEntries];
    unsigned char gain[kShadingEntries];  // the white level read on the white strip
    // The sensor pixel each output pixel of the page was taken from.
    unsigned short source[kResampleLimit];
};
extern CmdLibScanState g_CmdLibScan;

class CCmdLibScanControl : public CScanControl {
public:
    int CalibrateDevice() override;
    int IsPaperOn() override;
    int IsPaperOn2() override;
    int GetSensorState() override;
    int IsButtonOn() override;
    short IsButtonDown() override;
    int IsPaperRaw() override;
    void EndScan() override;
    void InitColorRegisters() override;
    void InitSingleLightRegisters() override;
    short GetImageBlock(unsigned char* buffer, short rows, const ScanSettings* settings, int width, int height,
                        int preview) override;
    int StartScanPage(const ScanSettings* settings, int* width, int* height, long sensorPixels) override;
    int OwnCalibrationNeeded() override;

    int CalibrateDark();
    int CalibrateWhite();
    // The per-column mean of `lines` lines of a 600-dpi strip; 0 without a
    // device, on a failed start or a read short of the lines.
    int ReadCalibrationStrip(unsigned char* buffer, int lampOn, unsigned short lines);

private:
    char m_szText[200];
};
