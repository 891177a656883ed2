// The chip's register template, registers 0x07 to 0x5B, which both register
// initialisations copy into g_RegisterImage before the sensor's timing.
#pragma once

const unsigned char kRegisterTemplateFirst = 0x07;
const unsigned kRegisterTemplateLength = 85;
extern const unsigned char kRegisterTemplate[kRegisterTemplateLength];
