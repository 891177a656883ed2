// The measurements and codes the calibration steps share: window levels of
// a line, the offset code step, the gain code of an amplification ratio, and
// the dark and gain entries of the shading rows.
#pragma once

namespace Calibration {

// Window sums over `window` consecutive samples of the first `count`: the
// level is the first sum below low, or else the smallest sum; the result
// (also in maxAverage) is the largest sum divided by the window. With
// count <= window there is one window; with count <= 0 none (both 0). high
// is not used.
int FindWindowLevels(const unsigned char* line, int window, int* maxAverage, int* level, int low, int high,
                     int count);

// Moves a 6-bit sign-magnitude AFE offset code (bit 5 negative) one step
// toward the band [low, high]: 1 when the level lies in it or the code has
// saturated at +31 or -31, 0 after a step.
int StepOffsetCode(int level, int low, int high, unsigned short* code);

// The AFE gain code for an amplification ratio: codes 0 to 31 stand for
// 0.896 + 0.067 x code, codes from 33 on for 2.79 + 0.201 x (code - 32);
// the code saturates at 0 and 255.
void GainCodeFromRatio(float ratio, unsigned short* code);

// Gain targets of the white shading.
const int kGainTarget = 239;
const int kOneChannelGainTarget = 240;  // the one-channel engines' one-light step

// A dark entry is the averaged dark sample in the high byte.
unsigned short DarkEntry(unsigned char sample);
// The multiplier (0x4000 = 1.0) that takes a white sample to the target;
// 0x4000 for a sample of 0, at most 0xFFFF.
unsigned short GainEntry(unsigned char sample, int target);

}  // namespace Calibration
