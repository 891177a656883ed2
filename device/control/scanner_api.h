// The object behind the exported IO_ functions: one virtual operation per
// export, in slot order. It keeps the current page's geometry and reaches
// everything else through the process-wide pointers; an operation whose
// collaborators are missing returns 0 (or does nothing) without touching a
// device, and a port check returns 0 while no device was found.
#pragma once

#include "../../shared/io_functions.h"
#include "../../shared/scan_settings.h"

class CScannerApi {
public:
    CScannerApi();
    CScannerApi(const CScannerApi&) = delete;
    CScannerApi& operator=(const CScannerApi&) = delete;

    // Powers the scanner down when the port exists and is open.
    virtual ~CScannerApi();
    virtual int CalibrateScanner(short paperSource);
    virtual int IsCalibrationNeeded();
    virtual int IsCapableOf(short code);
    virtual int IsADFAttached();
    virtual int IsTransA5Attathed();
    virtual int IsTransA4Attathed();
    virtual int IsSlideAttathed();
    virtual short GetPaperNames(char* names);
    virtual short GetFilterNames(char* names);
    virtual int GetPreviewResolution(short paperSource);
    virtual int StartScan();
    virtual int EndScan();
    virtual int IsPaperOn();
    virtual int IsPaperOn2();
    virtual int IsButtonOn();
    virtual short IsButtonDown();
    virtual void ResetHardware();
    virtual void ProcessPaperJam();
    virtual int ResolutionInfo(short* first, short* second, short* third);
    virtual void GetHalftonePattern(void* a, void* b);
    virtual int FeedPage();
    virtual int FeedPaperBack(int ms);
    virtual int FeedBack(int ms, int speed);
    virtual int BeforeCalibrate();
    virtual int FeedBack_S(int steps);
    virtual int ReverseMotor(int normal);
    virtual int CalibrateScanner2(short paperSource);
    virtual int SetLED2(int a, int b);
    virtual int SensorState();
    virtual int Beep();
    virtual int Clean();
    virtual int GetPageDimension(const ScanSettings* settings, int* width, int* height);
    virtual int StartScanPage(const ScanSettings* settings, int* width, int* height);
    virtual int EndScanPage();
    virtual short GetImageBlock(void* buffer, short rows, const ScanSettings* settings, int width, int height);
    virtual int GetPatternData(void* a, void* b, void* c, void* d);
    virtual int AdjustChannelValue(unsigned char* table, short bright, short contrast, short gamma, short highlight,
                                   short shadow);
    virtual int HardwareCheck(char* modelName, char* interfaceType, char* attach, char* versionMajor,
                              char* versionMinor, short* a, short* b, short* c);
    virtual void GetDriverName(char* name);
    virtual int FindFirstLine();
    virtual int FeedOn();
    virtual int FeedOn_S(int steps);
    virtual int SetLED(int a, int b);
    virtual int Step(int steps, int speed);
    virtual int GetVidPid(int* vendorId, int* productId);
    virtual void Scan(short mode, short dpi, short totalLines, short linesPerBlock, BlockCallback callback,
                      short top, short bottom, short left, short right);
    virtual void AbortScan();
    virtual void SetFunc(BlockCallback callback);

    // The constructor's steps: initial geometry, the old debug logs deleted,
    // g_IniPath from the current model. IO_HasScanner reruns them in place
    // for every new model, so one object serves every model in turn.
    void Initialize();
    void PowerDownControl(int flag);

protected:
    // The port exists and found its device.
    static bool PortIsOpen();
    // Stores a page geometry in the members and the caller's outputs.
    void SetPage(int width, int height, long sensorPixels, int* widthOut, int* heightOut);

    int m_PageWidth;
    int m_PageHeight;
    // Sensor pixels across the scan window of the page, for the page start.
    long lScanWideCCD;
    int m_bPreview;
};

extern CScannerApi* pScannerApi;
