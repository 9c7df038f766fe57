#include "support/TestEnvironment.h"

#include "support/TimeScale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tq::test {

namespace {

std::vector<int> childrenOf(const std::string& process) {
    std::vector<int> children;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + process + "/task", ec)) {
        std::ifstream file(task.path() / "children");
        for (int child; file >> child;) children.push_back(child);
    }
    return children;
}

std::string commandOf(int process) {
    std::ifstream file("/proc/" + std::to_string(process) + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}

bool hasEnded(int process) {
    std::ifstream file("/proc/" + std::to_string(process) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto state = stat.rfind(") ");
    return state == std::string::npos || stat.compare(state + 2, 1, "Z") == 0;
}

// Whether a sandbox (bwrap) started by this process is still setting up: it binds the folders it
// was given, then runs its command in a process of its own, the second below it.
bool aSandboxIsStarting() {
    for (int sandbox : childrenOf("self")) {
        if (commandOf(sandbox) != "bwrap" || hasEnded(sandbox)) continue;
        bool started = false;
        for (int inner : childrenOf(std::to_string(sandbox))) {
            started = started || commandOf(inner) != "bwrap" || !childrenOf(std::to_string(inner)).empty();
        }
        if (!started) return true;
    }
    return false;
}

// WebKit starts each web process in a sandbox that binds the folders of the web context (this
// environment's cache among them) as it starts, and ends the whole program when a sandbox cannot
// start. A test that ends just after a page began to load (a click that opens a screen, say) would
// remove the folder between the sandbox's look at it and its bind: the folders go once every
// sandbox has started.
void waitForStartingSandboxes() {
    const Deadline deadline(10.0);
    while (aSandboxIsStarting() && !deadline.passed()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

}  // namespace

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("tq-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

EnvironmentConfig TestEnvironment::configFor(const TestEnvironmentOptions& options) const {
    EnvironmentConfig config;
    config.cacheDir = dir_.path() / "cache";
    config.configDir = dir_.path() / "config";
    config.bundleDir = options.bundleDir;
    config.manualClock = options.manualClock;
    config.preferredLanguages = options.preferredLanguages;
    config.device = options.device;
    config.randomSeed = options.randomSeed;
    return config;
}

TestEnvironment::TestEnvironment(TestEnvironmentOptions options)
    : env_(std::make_unique<Environment>(configFor(options))) {}

TestEnvironment::~TestEnvironment() {
    if (env_) env_->loop().settle(scaled(5.0));
    env_.reset();
    waitForStartingSandboxes();
}

void TestEnvironment::settle(double realSeconds) {
    const double bound = scaled(realSeconds);
    EXPECT_TRUE(env_->loop().settle(bound)) << "work still in flight after " << bound << " s";
    stepDone();
}

void TestEnvironment::advance(double seconds) {
    env_->loop().advance(seconds);
    stepDone();
}

bool TestEnvironment::runUntil(const std::function<bool()>& condition, double realSeconds) {
    const Deadline deadline(realSeconds);
    for (;;) {
        while (env_->loop().runPending() > 0) {
        }
        if (condition()) {
            stepDone();
            return true;
        }
        if (deadline.passed()) return false;
        // Outside work posts its results from another thread; look again shortly.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void TestEnvironment::relaunch(TestEnvironmentOptions options) {
    env_.reset();
    env_ = std::make_unique<Environment>(configFor(options));
}

}  // namespace tq::test
