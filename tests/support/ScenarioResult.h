#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/HeadlessBrowser.h"

namespace tq::test {

// What a page scenario returned, once its run is held to account: it ran, and neither the scenario
// nor the page failed. `whenNotRun` when it did not run, or when it returned nothing.
inline nlohmann::json scenarioResult(const PageHarness::Result& run, const nlohmann::json& whenNotRun = nlohmann::json::object()) {
    EXPECT_TRUE(run.ok) << run.failure;
    if (!run.ok) return whenNotRun;
    auto report = nlohmann::json::parse(run.report);
    EXPECT_FALSE(report.contains("failure")) << report.dump(2);
    EXPECT_EQ(report["errors"], nlohmann::json::array()) << report.dump(2);
    return report.value("result", whenNotRun);
}

}  // namespace tq::test
