#pragma once

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tq::bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The machine is shared with other work: ratios are taken between medians of rounds that
// alternate the measured code and its reference, so that a slow spell hits both alike.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A field of /proc/self/status in kilobytes ("VmRSS:", "VmHWM:"), 0 when missing.
inline long statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    }
    return 0;
}

// The processor time process `pid` has used, in seconds, summed over its threads (as the scheduler
// counts it, to the nanosecond; a thread that has ended counts no more); 0 when it is gone. Unlike
// the time on the clock, it does not grow with the other work the machine runs (no more than its
// caches and clock speed make it).
inline double processorSeconds(int pid) {
    double nanoseconds = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double onCpu = 0;
        if (schedstat >> onCpu) nanoseconds += onCpu;
    }
    return nanoseconds / 1e9;
}

// The processor time of this process and of the processes it started (WebKit's), in seconds.
inline double processorSecondsWithChildren() {
    double total = processorSeconds(getpid());
    const std::string parent = std::to_string(getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
        std::ifstream status(entry.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("PPid:", 0) != 0) continue;
            std::string ppid = line.substr(5);
            ppid.erase(0, ppid.find_first_not_of(" \t"));
            if (ppid == parent) total += processorSeconds(std::stoi(name));
            break;
        }
    }
    return total;
}

// Starts the peak resident memory afresh from what the process holds now.
inline void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace tq::bench
