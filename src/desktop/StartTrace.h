#pragma once

// For measuring the program's start: with TQ_TRACE_START set, each step of the start is written to
// standard error as one line, "start: 41.2 ms (processor 35.0 ms): <step>", the time since the
// program was started and the processor time it has used by then (all its threads). The variable
// holds the moment of the start as `date +%s%N` gives it (nanoseconds since the epoch), so that
// the loading of the libraries counts; any other value counts from the first step. Unset, a step
// costs one test.

namespace tq::desktop {

void traceStart(const char* step);

}  // namespace tq::desktop
