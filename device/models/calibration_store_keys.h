// Every section and key of the calibration store "vevazuz.ini", with the
// default its readers pass. A setting without a section lives in the
// calibration section of the selected sensor set ("Shadding 600" or
// "Shadding 300").
#pragma once

struct StoreSetting {
    const char* section;  // null: the selected set's calibration section
    const char* key;
    int defaultValue;
};

extern const char kStoreFileName[];

extern const char kStoreMainSection[];
extern const char kStoreTestSection[];
extern const char kStoreGeneralSection[];
extern const char kStoreGammaSection[];
extern const char kStoreFourthGammaSection[];

// Calibration section: AFE codes, light timing, test switch.
extern const StoreSetting kLineOffsetR, kLineOffsetG, kLineOffsetB, kLineOffsetF;
extern const StoreSetting kLineGainR, kLineGainG, kLineGainB, kLineGainF;
extern const StoreSetting kLineGainMaxR, kLineGainMaxG, kLineGainMaxB, kLineGainMaxF;
extern const StoreSetting kAutoRedEnd, kAutoGreenEnd, kAutoBlueEnd;
extern const StoreSetting kAutoGrayRedEnd, kAutoGrayGreenEnd, kAutoGrayBlueEnd;
extern const StoreSetting kAutoClkEnd;
extern const StoreSetting kAutoFourEnd, kAutoGrayFourEnd, kAutoFourClkEnd;
extern const StoreSetting kCalibrationTestProgram;

// [Main]. The line counts default to the engine's m_nShadingLines, which
// the reader passes instead of the 0 below.
extern const StoreSetting kPixelOffsetLines, kPixelGainLines;
extern const StoreSetting kGrayPixelsOffsetLines, kGrayPixelsGainLines;
extern const StoreSetting kFourPixelsOffsetLines, kFourPixelsGainLines;
extern const StoreSetting kOffsetFactor;
extern const StoreSetting kPixelOffsetSwitch, kPixelGainSwitch;
extern const StoreSetting kPixelOffsetFSwitch, kPixelGainFSwitch;
extern const StoreSetting kFixGamma, kFixGammaF;
extern const StoreSetting kMainTestProgram;
extern const StoreSetting kFastStepSize;  // default: the model's fast step size
extern const StoreSetting kPreviewRes;
extern const StoreSetting kMotorSwitch;

// [Test]
extern const StoreSetting kTestCalib, kTestQV;

// [Gamma] and [GammaF]: "Bx%u" and "By%u" of the points 0 to 4.
extern const char kGammaPointXFormat[];
extern const char kGammaPointYFormat[];
const int kGammaPointCount = 5;
extern const int kDefaultGammaPoint[kGammaPointCount];
