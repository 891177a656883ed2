// The scan control of every register-level model: chip initialisation and
// the register initialisations (chip_scan_control.cpp), the page start
// (page_setup.cpp), image blocks (image_block.cpp), paper, sensors and
// buttons (paper_transport.cpp). It works through pScannerPort with the
// timing of pSensorProfile.
#pragma once

#include "../chip/scan_control.h"
#include "image_block.h"
#include "resampler.h"

class CChipScanControl : public CScanControl {
public:
    // Brings the chip into a known state: idle, light off, registers 0x5C
    // to 0x7F cleared, g_ScanDpi at the sensor's resolution.
    CChipScanControl(int motorDpi, int fastStepSize);
    // Reset, idle and the final command; releases the line buffer.
    ~CChipScanControl() override;

    void FeedEnd() override;
    void PowerDown(int flag) override;
    int IsPaperOn() override;
    int IsPaperOn2() override;
    int GetSensorState() override;
    int IsButtonOn() override;
    short IsButtonDown() override;
    void FeedStart() override;
    void FeedBack(int ms, int speed) override;
    void FeedPaperBack(int ms) override;
    void FeedBackSteps(int steps) override;
    int IsPaperRaw() override;
    void FeedOn() override;
    void FeedOnSteps(int steps) override;
    void Clean() override;
    void EndScan() override;
    void RunBackward(int ms) override;
    void InitColorRegisters() override;
    void InitSingleLightRegisters() override;
    void RestartChip() override;
    void ReleaseLineBuffer() override;

    // Programs the chip for the page of the settings and starts it reading:
    // 1 started, 0 refused (no page geometry), -9 out of memory, -2 at the
    // first write the chip did not take.
    int StartScanPage(const ScanSettings* settings, int* width, int* height, long sensorPixels) override;
    // One ImageBlock of rows rows of width pixels: rows, 0 without a started
    // page (nothing read), -2 when the chip did not deliver the lines or
    // memory ran out.
    short GetImageBlock(unsigned char* buffer, short rows, const ScanSettings* settings, int width, int height,
                        int preview) override;

    // Every one of n source pixels f times, by the scan mode of the settings
    // copy: bytes in grey, each plane of three in colour, bits in 1-bit rows.
    void ReplicatePixels(unsigned char* destination, const unsigned char* source, int f, int n);
    // The 3x3 filter of the kernel over the block, neighbourhoods from the
    // unfiltered rows (the first and last repeated beyond the block); colour
    // takes the neighbours of the same colour. 0 when memory ran out.
    int Filter3x3(unsigned char* buffer, int rows, int bpl, int kernel, int colour);

protected:
    // Template, sensor set-up and line timing, motor period and speed.
    void LoadTemplateAndTiming();
    // A step move by the low 16 bits of steps; the step count registers get
    // their earlier values back at once.
    void StepMove(int steps, unsigned char command);

    // The page start's steps (page_setup.cpp).
    struct PagePlan;
    int PlanPage(PagePlan& plan);
    void SetLightEnds(double contrastFactor, int newEnds[3]);
    void SetModeRegisters(const PagePlan& plan);
    void SetFrontEndOffsets(int bright);
    void SetPageWindow(const PagePlan& plan, long sensorPixels);
    // What the image path needs to know of the page the chip was set up for.
    void KeepPageLayout(const PagePlan& plan, long sensorPixels, int width);

    // The image path's steps (image_block.cpp).
    struct SensorLine;
    struct LineChunk;
    int SourceLine(long line, LineChunk& chunk, SensorLine* source);
    void AssembleRow(const SensorLine& source, int width, unsigned char* row);
    void OrderRow(unsigned char* row, int width, long bpl, unsigned char* scratch);

    int m_MotorDpi;
    int m_FastStepSize;
    // Rows delivered since the page start.
    long m_LineCounter;
    // One sensor line kept while rows are replicated; owned.
    unsigned char* m_pLineBuffer;

    // The page the chip reads: set by the page start, ended by EndScan.
    int m_bPageOpen;
    ChipLineLayout m_Lines;
    int m_Mode;     // the mode the chip reads: 64 and 65 without a fourth light read as grey
    int m_Factor;   // g_ReplicationFactor of the page
    CResampler m_Resampler;
    // Sensor lines read from the chip since the page start, and the one the
    // line buffer holds (-1: none).
    long m_LinesRead;
    long m_HeldLine;
};

// Register 0x46/0x47 at initialisation: trunc(motor dpi x 2.54), with 2.54
// the single-precision constant and the product taken in double precision.
int InitialMotorPeriod(int motorDpi);
