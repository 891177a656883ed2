#include "debug_log.h"

#include <cstdarg>
#include <cstdio>

CDebugLog* pDebugLog = nullptr;

namespace {
const char kDebugLogPath[] = "c:\\vevazuz.txt";
}

CDebugLog::~CDebugLog() {}

void CDebugLog::WriteDebugLog(const char* text)
{
    FILE* file = std::fopen(kDebugLogPath, "a");
    if (!file)
        return;  // logging never fails the traced operation
    std::fputs(text, file);
    std::fputs("\n", file);
    std::fclose(file);
}

void DebugTrace(const char* format, ...)
{
    if (!pDebugLog)
        return;
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    pDebugLog->WriteDebugLog(line);
}
