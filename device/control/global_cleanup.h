// The device library's static holder of its process-wide objects: built at
// load, it deletes them when the library is unloaded.
#pragma once

class CGlobalCleanup {
public:
    CGlobalCleanup();
    // pScannerApi (whose destructor powers the scanner down), then
    // pScannerModel (which deletes its five objects), then pDebugLog.
    virtual ~CGlobalCleanup();
    CGlobalCleanup(const CGlobalCleanup&) = delete;
    CGlobalCleanup& operator=(const CGlobalCleanup&) = delete;
};
