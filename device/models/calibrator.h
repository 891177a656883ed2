// The interface of the calibration engines. Every model creates one engine
// (pCalibrator); an engine reaches its collaborators only through the
// process-wide pointers, g_RegisterImage and the store g_IniPath. The
// operations below are in their slot order; what the base does is the
// behaviour of every engine that does not override it.
#pragma once

// The gain value the engines start from before a line gain computes the codes.
const unsigned short kUnityGain = 0x4000;

class CCalibrator {
public:
    CCalibrator();
    CCalibrator(const CCalibrator&) = delete;
    CCalibrator& operator=(const CCalibrator&) = delete;

    // 1 success, 0 failure; the caller has checked the port.
    virtual int Calibrate();
    virtual ~CCalibrator();
    virtual void PrepareCalibration();
    // The measuring helpers every engine shares (calibration_math.h).
    virtual int FindWindowLevels(const unsigned char* line, int window, int* maxAverage, int* level, int low,
                                 int high, int count);
    virtual void GainCodeFromRatio(float ratio, unsigned short* code);
    virtual int StepOffsetCode(int level, int low, int high, unsigned short* code);
    virtual int LineOffset();
    virtual int LineGain();
    virtual int PixelOffset();
    virtual int PixelGain();
    virtual int GrayPixelOffset();
    virtual int GrayPixelGain();
    virtual void FillGammaTbl(int fixed, float gammaR, float gammaG, float gammaB);
    virtual void FillFGammaTbl(int fixed, float gammaR, float gammaG, float gammaB);
    // 1 when a dark line came within the search's reads.
    virtual int FindFirstLine();
    virtual void FillCalibData();
    virtual void FillFCalibData();

    // Lines the shading steps average by default; each engine sets it.
    int m_nShadingLines;

protected:
    // The start every engine but the forwarding one makes: 0 without a
    // device or a collaborator; else the settings copy's scan mode, the
    // sensor set of the model's mode, and 1.
    int BeginCalibration(short scanMode);
    // Lights off; the selected set's shading files removed when this
    // calibration stored anything; 0.
    int FailCalibration();
    // Lights off, the calibration data to be loaded again at the next page; 1.
    int SucceedCalibration();
    // The sequence of the engines that calibrate on a plain white sheet: the
    // common start, PrepareCalibration and the pass; in mode 3 the 300-dpi
    // set then gets a PrepareCalibration (with its feed) and the pass again.
    int CalibrateOnePassPerSet(short scanMode, int (*pass)(CCalibrator& engine));
};

extern CCalibrator* pCalibrator;

namespace Calibration {

// 0 once a write to the chip failed since the running calibration began: a
// step stores nothing it measured on a chip that may have missed its set-up.
// 1 outside a calibration.
int ChipWritesIntact();

}  // namespace Calibration
