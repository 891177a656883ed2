/*
 * Collects what the simulator's parts report, stamps paper events with the virtual clock and
 * supplies repeatable pseudo-random values. Inserting a sheet rearms the page start, and the next
 * motion with a sheet in sets it.
 */
#include "sim_context.h"

#include <cstdarg>
#include <cstdio>

namespace {

const size_t kMaxLogTexts = 1000;  // a runaway loop must not eat the memory

void Append(std::vector<std::string>& list, const char* format, va_list args)
{
    // The limit holds for each list separately, and further texts are dropped silently.
    if (list.size() >= kMaxLogTexts)
        return;
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    list.push_back(text);
}

}  // namespace

void CSimContext::ProtocolError(const char* format, ...)
{
    if (!strict)
        return;
    va_list args;
    va_start(args, format);
    Append(errors, format, args);
    va_end(args);
}

void CSimContext::Warning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Append(warnings, format, args);
    va_end(args);
}

void CSimContext::PaperEvent(int kind, double lead, double distance)
{
    paperEvents.push_back(SimPaperEvent{timeMs, kind, lead, distance});
    if (kind == SIM_PAPER_INSERTED)
        sheetMovedAt = -1;
}

void CSimContext::SheetMoves(bool sheetIn)
{
    if (sheetIn && sheetMovedAt < 0)
        sheetMovedAt = timeMs;
}

// Empties the logs alone; the clock and the page timing run on.
void CSimContext::ClearLogs()
{
    commands.clear();
    paperEvents.clear();
    zoneLog.clear();
    errors.clear();
    warnings.clear();
}

double SimHashUnit(unsigned seed, unsigned a, unsigned b)
{
    unsigned long long x = seed * 0x9E3779B97F4A7C15ull ^ (a * 0xBF58476D1CE4E5B9ull + b * 0x94D049BB133111EBull);
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    // The top 53 bits over 2^52 give [0, 2), so subtracting 1 leaves the upper end just below 1.
    return static_cast<double>(x >> 11) / static_cast<double>(1ull << 52) - 1.0;
}
