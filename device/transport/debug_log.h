// The device library's debug log "c:\vevazuz.txt": written only while a
// debug-log object exists. Nothing in the product creates one.
#pragma once

class CDebugLog {
public:
    virtual ~CDebugLog();
    // Appends text and a newline, opening and closing the file each time.
    void WriteDebugLog(const char* text);
};

extern CDebugLog* pDebugLog;

// Formats one log line (bounded) and writes it while pDebugLog is set.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
