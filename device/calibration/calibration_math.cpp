/*
 * Turns line samples into levels, AFE codes and shading entries by plain arithmetic, without
 * touching the chip or keeping state between calls. FindWindowLevels measures a line, and
 * StepOffsetCode moves an offset code by one step per call, so a caller has to measure again
 * between steps. The level is a window sum and not an average; a band it is compared with must be
 * in sums too. GainCodeFromRatio and GainReachesTarget share the knee between two gain segments,
 * and WhiteSamplesReachTarget judges a line by the entries GainEntry would store.
 */
#include "calibration_math.h"

namespace Calibration {

namespace {

const unsigned short kOffsetSign = 0x20;
const unsigned short kOffsetMagnitude = 0x1F;
const unsigned short kOffsetMostPositive = 0x1F;  // +31
const unsigned short kOffsetMostNegative = 0x3F;  // -31
const unsigned short kOffsetMinusOne = 0x21;

const double kGainKnee = 3.0;
// The first code GainCodeFromRatio gives above the knee.
const unsigned short kFirstUpperGainCode = 32;

const unsigned kUnityGainEntry = 0x4000;

unsigned short SaturatedCode(double steps)
{
    // Written as a negation so that a NaN also ends as 0 and is not cast.
    if (!(steps > 0))
        return 0;
    return steps >= kLargestGainCode ? kLargestGainCode : static_cast<unsigned short>(steps);
}

}  // namespace

int FindWindowLevels(const unsigned char* line, int window, int* maxAverage, int* level, int low, int, int count)
{
    int largest = 0;
    int found = 0;
    if (window > 0 && count > 0) {
        // A line shorter than the window is one window over all its samples.
        const int first = window < count ? window : count;
        int sum = 0;
        for (int i = 0; i < first; ++i)
            sum += line[i];
        bool tracking = true;
        // Window 2 and low 6 over the samples 5, 3, 4, 9 give the sums 8, 7 and 13: the level
        // becomes 7 and the average 13 / 2 = 6. With low 8 the sum 7 ends the tracking, while the
        // search for the largest goes on.
        for (int end = first - 1;; ++end) {
            if (tracking) {
                if (sum < low) {
                    found = sum;
                    tracking = false;
                } else if (found < low || sum < found) {
                    found = sum;
                }
            }
            if (sum > largest)
                largest = sum;
            if (end + 1 >= count)
                break;
            sum += line[end + 1] - line[end + 1 - first];
        }
    }
    *level = found;
    *maxAverage = window > 0 ? largest / window : 0;
    // The divisor is the full window even for a shorter line: 10 samples of 100 with a window of
    // 20 give 50.
    return *maxAverage;
}

int StepOffsetCode(int level, int low, int high, unsigned short* code)
{
    if (level >= low && level <= high)
        return 1;
    // The saturation tests compare the whole value, so the bits above the sign must be clear.
    const unsigned short c = *code;
    const bool negative = (c & kOffsetSign) != 0;
    const unsigned short magnitude = c & kOffsetMagnitude;
    if (level < low) {
        // The level has to rise: two steps toward +31.
        if (!negative) {
            // From 29 the step reaches 31 but still returns 0; the next call returns 1. A result
            // of 1 therefore does not prove that the level is in the band.
            if (c >= kOffsetMostPositive - 1) {
                *code = kOffsetMostPositive;
                return 1;
            }
            *code = static_cast<unsigned short>(c + 2);
            return 0;
        }
        // -2 becomes -0; -1 and -0 cross zero to +1 and +2.
        *code = magnitude >= 2 ? static_cast<unsigned short>(c - 2) : static_cast<unsigned short>(2 - magnitude);
        return 0;
    }
    // The level has to fall: two steps toward -31, but +1, +0 and -0 go to -1.
    if (negative && magnitude != 0) {
        if (c >= kOffsetMostNegative - 1) {
            *code = kOffsetMostNegative;
            return 1;
        }
        *code = static_cast<unsigned short>(c + 2);
        return 0;
    }
    *code = !negative && magnitude >= 2 ? static_cast<unsigned short>(c - 2) : kOffsetMinusOne;
    return 0;
}

void GainCodeFromRatio(float ratio, unsigned short* code)
{
    const double r = static_cast<double>(ratio);
    if (r > kGainKnee) {
        // A ratio of 4.0 gives 6.02 steps and code 38. At 3.0 the lower segment gives 31, just
        // above it this one gives 33.
        const double steps = (r - static_cast<double>(2.79f)) * static_cast<double>(4.9751244f);
        // Very dark whites ask for more than the largest code: keep the largest.
        *code = steps >= kLargestGainCode - 32 ? kLargestGainCode
                                               : static_cast<unsigned short>(32 + static_cast<int>(steps));
        return;
    }
    *code = SaturatedCode((r - static_cast<double>(0.93f) + 0.034) * 14.925373134328357);
}

int GainReachesTarget(unsigned short code, int maxAverage, int target)
{
    return code >= kFirstUpperGainCode && maxAverage < target ? 0 : 1;
}

unsigned short DarkEntry(unsigned char sample) { return static_cast<unsigned short>(sample << 8); }

unsigned short GainEntry(unsigned char sample, int target)
{
    if (sample == 0)
        return kUnityGainEntry;
    // Target 239 and sample 200 give 19578, about 1.19 times. Samples below 60 hit the cap.
    const unsigned gain = static_cast<unsigned>(target) * kUnityGainEntry / sample;
    return static_cast<unsigned short>(gain > kLargestGainEntry ? kLargestGainEntry : gain);
}

int WhiteSamplesReachTarget(const unsigned char* line, unsigned pixels, unsigned planes, int target)
{
    for (unsigned plane = 0; plane < planes; ++plane) {
        const unsigned char* samples = line + static_cast<unsigned long>(plane) * pixels;
        // Counted per plane, so one dark plane fails the line. For target 239, samples below 80
        // count as unreachable.
        unsigned unreachable = 0;
        for (unsigned x = 0; x < pixels; ++x)
            if (samples[x] == 0 || GainEntry(samples[x], target) > kWhiteGainBound)
                ++unreachable;
        if (unreachable > pixels / 2)
            return 0;
    }
    return 1;
}

}  // namespace Calibration
