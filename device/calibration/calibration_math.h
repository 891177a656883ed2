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
const unsigned short kLargestGainCode = 255;

// The line gain's white check: 0 when a channel's final gain code lies
// beyond the knee (an amplification of more than 3) while the white level
// of its last reading is still below the target. The exposure phase brings
// white paper close to the target and the gain only trims the rest, so a
// sound calibration ends in the lower segment; a channel that needs more
// than three times its light read black paper or no light, also where the
// line period cap stops the exposure (the gain then settles near 6 on a
// black sheet, short of the largest code, which alone would not tell).
int GainReachesTarget(unsigned short code, int maxAverage, int target);

// Gain targets of the white shading.
const int kGainTarget = 239;
const int kOneChannelGainTarget = 240;  // the one-channel engines' one-light step

// A dark entry is the averaged dark sample in the high byte.
unsigned short DarkEntry(unsigned char sample);
// The multiplier (0x4000 = 1.0) that takes a white sample to the target;
// 0x4000 for a sample of 0, at most 0xFFFF.
unsigned short GainEntry(unsigned char sample, int target);
const unsigned short kLargestGainEntry = 0xFFFF;

// The white shading's check over an averaged line of `planes` planes of
// `pixels` samples: 0 when in any plane more than half the samples need a
// gain entry above three times unity (kWhiteGainBound) to reach the
// target, or are 0 (which store 1.0 only because nothing divides by them).
// The line gain has just set the light and the AFE so that this white
// reads near 224; a sound element is lit at least half as well as the
// brightest (the simulator's weak element at 0.55 is the worst, the line's
// ends lose 12 percent), and the four-channel engine's repeated calibration
// of a dense film, whose gain phase starts from the code before, reads its
// fourth light at about 94 (2.5 times). More than three times, the AFE's
// own knee, means the read saw black paper, the backing, no light, or white
// lines averaged with black ones; such rows clip or spoil every page.
const unsigned short kWhiteGainBound = 0xC000;
int WhiteSamplesReachTarget(const unsigned char* line, unsigned pixels, unsigned planes, int target);

}  // namespace Calibration
