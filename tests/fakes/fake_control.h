// Shared between the fake device libraries and the tests that drive them: a
// named shared-memory block (per process) holding each fake's scripted
// results and one call log in call order.
#pragma once

#include <cstdint>

const int kFakeMaxScript = 64;

// A scripted value that gives the function's default answer back, for a
// script that takes back an earlier one.
const int32_t kFakeDefault = INT32_MIN;
const int kFakeMaxLog = 512;

struct FakeScriptEntry {
    char lib[32];       // module base name, lower case, e.g. "fake_a.dll"; "" = any fake
    char function[40];  // IO_ name, or a named value such as "width"
    int32_t value;
};

struct FakeLogEntry {
    char lib[32];
    char call[216];  // "IO_Name(arg, arg, ...)"
};

struct FakeSharedState {
    int32_t scriptCount;
    FakeScriptEntry script[kFakeMaxScript];
    int32_t logCount;
    FakeLogEntry log[kFakeMaxLog];
};

// The block's name for the calling process.
void FakeStateName(char* name, int size);

// The page the fakes deliver through IO_GetImageBlock: byte i of page row y
// (counted from the top of the sheet, in the device's order: blue, green,
// red for colour). Neighbouring rows and neighbouring bytes differ, so a
// flipped, shifted or colour-swapped image shows; padding bytes are 0.
inline unsigned char FakePageByte(int row, int byteIndex)
{
    return static_cast<unsigned char>((row * 7 + byteIndex * 13 + (row >> 8) * 3 + 1) & 0xff);
}
