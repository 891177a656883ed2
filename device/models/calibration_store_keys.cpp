/*
 * Defines the names, keys and defaults that code using the calibration store shares, so a key's
 * spelling and default are kept in one place. A setting joins a section, a key and a default: the
 * store's one-argument GetInt passes that default on, while the two-argument form lets the caller
 * replace it. The included header has to come first, because its extern declarations give these
 * const objects external linkage; without them each would be private to this source file.
 */
#include "calibration_store_keys.h"

const char kStoreFileName[] = "vevazuz.ini";

const char kStoreMainSection[] = "Main";
const char kStoreTestSection[] = "Test";
const char kStoreGeneralSection[] = "GENERAL";
const char kStoreGammaSection[] = "Gamma";
const char kStoreFourthGammaSection[] = "GammaF";

// The null section lets one setting serve both sensor sets: "Line Offset R" has one value under
// "Shadding 600" and another under "Shadding 300". A section name here would make the sets
// overwrite each other's codes.
const StoreSetting kLineOffsetR = {nullptr, "Line Offset R", 0};
const StoreSetting kLineOffsetG = {nullptr, "Line Offset G", 0};
const StoreSetting kLineOffsetB = {nullptr, "Line Offset B", 0};
const StoreSetting kLineOffsetF = {nullptr, "Line Offset F", 0};
const StoreSetting kLineGainR = {nullptr, "Line Gain R", 0};
const StoreSetting kLineGainG = {nullptr, "Line Gain G", 0};
const StoreSetting kLineGainB = {nullptr, "Line Gain B", 0};
const StoreSetting kLineGainF = {nullptr, "Line Gain F", 0};
const StoreSetting kLineGainMaxR = {nullptr, "Line Gain MAX R", 0};
const StoreSetting kLineGainMaxG = {nullptr, "Line Gain MAX G", 0};
const StoreSetting kLineGainMaxB = {nullptr, "Line Gain MAX B", 0};
const StoreSetting kLineGainMaxF = {nullptr, "Line Gain MAX F", 0};
const StoreSetting kAutoRedEnd = {nullptr, "Auto Red End", 0};
const StoreSetting kAutoGreenEnd = {nullptr, "Auto Green End", 0};
const StoreSetting kAutoBlueEnd = {nullptr, "Auto Blue End", 0};
const StoreSetting kAutoGrayRedEnd = {nullptr, "Auto GrayRed End", 0};
const StoreSetting kAutoGrayGreenEnd = {nullptr, "Auto GrayGreen End", 0};
const StoreSetting kAutoGrayBlueEnd = {nullptr, "Auto GrayBlue End", 0};
const StoreSetting kAutoClkEnd = {nullptr, "Auto Clk End", 0};
const StoreSetting kAutoFourEnd = {nullptr, "Auto Four End", 0};
const StoreSetting kAutoGrayFourEnd = {nullptr, "Auto GrayFour End", 0};
const StoreSetting kAutoFourClkEnd = {nullptr, "Auto Four Clk End", 0};
const StoreSetting kCalibrationTestProgram = {nullptr, "Test Program", 0};

// Reading a line count with the one-argument GetInt would give 0 for an absent key, not the
// engine's own count.
const StoreSetting kPixelOffsetLines = {kStoreMainSection, "PixelOffsetLines", 0};
const StoreSetting kPixelGainLines = {kStoreMainSection, "PixelGainLines", 0};
const StoreSetting kGrayPixelsOffsetLines = {kStoreMainSection, "GrayPixelsOffsetLines", 0};
const StoreSetting kGrayPixelsGainLines = {kStoreMainSection, "GrayPixelsGainLines", 0};
const StoreSetting kFourPixelsOffsetLines = {kStoreMainSection, "FourPixelsOffsetLines", 0};
const StoreSetting kFourPixelsGainLines = {kStoreMainSection, "FourPixelsGainLines", 0};
const StoreSetting kOffsetFactor = {kStoreMainSection, "OffsetFactor", 240};
// The four switches read as 1 when the key is absent or the store is unusable.
const StoreSetting kPixelOffsetSwitch = {kStoreMainSection, "PixelOffset", 1};
const StoreSetting kPixelGainSwitch = {kStoreMainSection, "PixelGain", 1};
const StoreSetting kPixelOffsetFSwitch = {kStoreMainSection, "PixelOffsetF", 1};
const StoreSetting kPixelGainFSwitch = {kStoreMainSection, "PixelGainF", 1};
const StoreSetting kFixGamma = {kStoreMainSection, "FixGamma", 0};
const StoreSetting kFixGammaF = {kStoreMainSection, "FixGammaF", 0};
// Has the same key as kCalibrationTestProgram; the section alone tells the two apart.
const StoreSetting kMainTestProgram = {kStoreMainSection, "Test Program", 0};
const StoreSetting kFastStepSize = {kStoreMainSection, "Fast Step Size", 0};
const StoreSetting kPreviewRes = {kStoreMainSection, "Preview Res", 75};
const StoreSetting kMotorSwitch = {kStoreMainSection, "Motor SW", 1};

const StoreSetting kTestCalib = {kStoreTestSection, "Calib", 0};
const StoreSetting kTestQV = {kStoreTestSection, "QV", 0};

const char kGammaPointXFormat[] = "Bx%u";
const char kGammaPointYFormat[] = "By%u";
// The entries rise by 63, 64, 64 and 64. A larger kGammaPointCount without new entries would leave
// the added points at 0, and a smaller one does not compile.
const int kDefaultGammaPoint[kGammaPointCount] = {0, 63, 127, 191, 255};
