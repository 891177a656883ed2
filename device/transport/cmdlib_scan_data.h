// The scan data reader of the command-driven scanner: whole bytes, packed
// 10- and 12-bit samples (least significant bit first) and the 6/7-bit
// differential line code, all read in 64-byte multiples through a 16 KB
// staging buffer that keeps what a line did not use for the next one.
#pragma once

const unsigned kStagingSize = 16384;
extern unsigned char g_Staging[kStagingSize];
extern unsigned g_StagingHeld;

// The start-scan command empties the staging buffer.
void ResetScanDataStaging();

// One sample per pixel into buffer (bytes, or 16-bit values for 10 and 12
// bits). Returns 0 when any device read of the call failed, when nothing
// could be read, or for a line the staging buffer cannot hold; else 1.
int ReadScanData(int handle, int type, int bitsPerSample, unsigned short pixelsPerLine, unsigned char* buffer,
                 unsigned long size, unsigned long* bytesRead);

// Decodes lines of the differential code from the available bytes of
// source (other depths: copies). A line that runs past the available bytes
// or holds an invalid code ends in zeros. consumed: the bytes used, never
// more than available.
int DecodeDpcmLines(unsigned char* destination, const unsigned char* source, unsigned long available,
                    unsigned short pixelsPerLine, unsigned lines, int bitsPerSample, unsigned long* consumed);
