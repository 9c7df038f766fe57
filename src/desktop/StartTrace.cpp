/*
 * Writes each start step to standard error, timed from a moment origin() fixes once, on its first
 * call; a negative moment makes every later step a single comparison.
 */
#include "desktop/StartTrace.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace tq::desktop {
namespace {

double nowMs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // CLOCK_REALTIME, the same clock as the epoch nanoseconds the variable holds.
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double processorMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The moment the start counts from; negative when the start is not traced.
double origin() {
    static const double start = [] {
        const char* given = std::getenv("TQ_TRACE_START");
        if (!given || !*given) return -1.0;
        char* end = nullptr;
        double nanoseconds = std::strtod(given, &end);
        // Only a whole number above 1e18 is taken as the start: 2e18 nanoseconds becomes 2e12 ms;
        // "1" or "12abc" counts from this first call.
        return (end != given && *end == '\0' && nanoseconds > 1e18) ? nanoseconds / 1e6 : nowMs();
    }();
    return start;
}

}  // namespace

void traceStart(const char* step) {
    const double from = origin();
    if (from < 0) return;
    std::fprintf(stderr, "start: %.1f ms (processor %.1f ms): %s\n", nowMs() - from, processorMs(), step);
}

}  // namespace tq::desktop
