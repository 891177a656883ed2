// The tone table of IO_AdjustChannelValue, which the data source's preview
// applies: gamma, brightness, contrast, then the shadow and highlight
// points stretched to 0..255.
#pragma once

const int kToneTableSize = 256;

// Clamped to 0..255 after the brightness and again after the contrast, so
// the curve never falls; a gamma of 0 or less counts as 10 (1.0).
void BuildToneTable(unsigned char* table, int bright, int contrast, int gamma, int highlight, int shadow);
