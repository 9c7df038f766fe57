#pragma once

// Every real-time bound in a test is given for a quiet machine and multiplied by one factor, so
// that a busy machine or the sanitized build (several times slower) gives each wait room. A wait
// for a state returns as soon as the state holds: the factor costs time only when a test fails.
// The factor is TQ_TEST_TIME_SCALE when it is set, otherwise the build's default. Time that must
// pass for its own sake (an idle limit under test) is not a bound and is not scaled.

#include <chrono>

namespace tq::test {

double timeScale();
// A bound given for a quiet machine, on this machine.
double scaled(double quietSeconds);

// The end of a bound given for a quiet machine, counted from its making.
class Deadline {
public:
    explicit Deadline(double quietSeconds);
    bool passed() const { return std::chrono::steady_clock::now() >= end_; }
    // The bound on this machine, for a failure's message.
    double seconds() const { return seconds_; }

private:
    double seconds_;
    std::chrono::steady_clock::time_point end_;
};

}  // namespace tq::test
