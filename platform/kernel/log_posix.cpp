/*
 * Writes printf-style diagnostics to stderr, adding a newline, under a mutex so that messages from
 * several threads do not mix.
 */
#include "platform/kernel/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

bool IsDiagnosticLogEnabled()
{
    // Read once, on first use: unset, empty or "0" means off, other values on.
    static const bool enabled = [] {
        const char* v = std::getenv("ZANTORIE_LOG");
        return v != nullptr && std::strcmp(v, "0") != 0 && *v != '\0';
    }();
    return enabled;
}

void LogDiagnostic(const char* format, ...)
{
    if (!IsDiagnosticLogEnabled()) return;
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}
