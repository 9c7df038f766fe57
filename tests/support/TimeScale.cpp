/*
 * Reads the real-time factor for test bounds once, from the environment or the build's default,
 * and scales bounds and deadlines by it.
 */
#include "support/TimeScale.h"

#include <cstdio>
#include <cstdlib>

namespace tq::test {
namespace {

double readScale() {
    const char* text = std::getenv("TQ_TEST_TIME_SCALE");
    if (!text) return TQ_TEST_TIME_SCALE_DEFAULT;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    // Empty text, trailing characters, zero, negative numbers and NaN (for which value > 0 is
    // false) are all rejected, and the run exits with status 2.
    if (end == text || *end != '\0' || !(value > 0)) {
        std::fprintf(stderr, "TQ_TEST_TIME_SCALE must be a number above 0, not \"%s\"\n", text);
        std::exit(2);
    }
    return value;
}

}  // namespace

double timeScale() {
    // The scale is read on the first call only, so changing the variable later in a run has no
    // effect.
    static const double scale = readScale();
    return scale;
}

double scaled(double quietSeconds) { return quietSeconds * timeScale(); }

Deadline::Deadline(double quietSeconds)
    : seconds_(scaled(quietSeconds)),
      end_(std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds_))) {}

}  // namespace tq::test
