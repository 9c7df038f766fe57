/*
 * Checks location behaviour the same way against the headless and the real engines, then tests the
 * simulated route backend, the repeater for a machine that does not move, and the parsing of route
 * files and engine options. For headless, each test drives the location service's driver by hand
 * (switching services off, granting, delivering a position). For real, it uses a GeoClue backend
 * on a bus address where nothing answers, or the installed engines given a fixed `--location`.
 * Positions collects every delivered location in order, and the tests count them against the clock
 * to see how often repeats come.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "EngineHarness.h"
#include "desktop/engines/GeoClueLocationBackend.h"
#include "desktop/engines/InstallEngines.h"
#include "desktop/engines/SimulatedLocationBackend.h"
#include "desktop/engines/StandingPositionRepeater.h"
#include "platform/location/LocationManager.h"
#include "platform/location/LocationService.h"

namespace tq::test {
namespace {

// Every batch is appended in arrival order, so `seen.size()` counts locations, not callbacks.
struct Positions : LocationManagerDelegate {
    std::vector<Location> seen;
    void didUpdateLocations(LocationManager&, const std::vector<Location>& locations) override {
        seen.insert(seen.end(), locations.begin(), locations.end());
    }
};

class LocationContract : public ::testing::TestWithParam<EngineKind> {
protected:
    // Each test instance builds its own harness for the engine kind it was given.
    LocationContract() : harness(GetParam()) {}
    EngineHarness harness;
};

TEST_P(LocationContract, WithoutGeoClueLocationServicesAreOff) {
    auto& service = LocationService::of(harness.env());
    if (harness.real()) {
        // A bus where no GeoClue answers (nor anything else).
        service.setBackend(std::make_unique<desktop::GeoClueLocationBackend>(
            harness.env(), "unix:path=" + (harness.testEnv().root() / "no-bus").string()));
    } else {
        // Under the headless engine the driver switches services off by hand, to reach the same
        // state.
        service.driver().setServicesEnabled(false);
    }
    EXPECT_FALSE(service.servicesEnabled());
    EXPECT_EQ(service.authorizationStatus(), LocationAuthorizationStatus::denied);
    LocationManager manager;
    Positions delegate;
    manager.setDelegate(&delegate);
    manager.requestWhenInUseAuthorization();
    manager.startUpdatingLocation();
    // A fixed pass rather than waitFor, since success here means that nothing arrives during it.
    harness.pass(0.2);
    EXPECT_TRUE(delegate.seen.empty());
}

TEST_P(LocationContract, AGivenLocationGivesOneUpdate) {
    auto& service = LocationService::of(harness.env());
    if (harness.real()) {
        desktop::EngineOptions options;
        // A `nullopt` answer means the option was accepted, in the same text form as on the
        // command line.
        ASSERT_EQ(desktop::parseEngineOption("--location", "46.8124,-71.2036", options), std::nullopt);
        options.audioSink = "fakesink";
        desktop::installEngines(harness.env(), options);
    }
    LocationManager manager;
    Positions delegate;
    manager.setDelegate(&delegate);
    manager.requestWhenInUseAuthorization();
    // Only the headless driver is granted by hand; the real engines must reach authorisation
    // themselves.
    if (!harness.real()) service.driver().grant();
    EXPECT_TRUE(harness.waitFor(
        [&] { return service.authorizationStatus() == LocationAuthorizationStatus::authorizedWhenInUse; }, 5,
        "the authorisation"));
    // Taken before updates start, so the elapsed time covers the whole delivery.
    const auto started = std::chrono::steady_clock::now();
    manager.startUpdatingLocation();
    if (!harness.real()) service.driver().deliverLocation(46.8124, -71.2036);
    ASSERT_TRUE(harness.waitFor([&] { return !delegate.seen.empty(); }, 5, "the position"));
    harness.pass(0.3);
    // A fixed position is given again each second while updates are wanted (a busy machine may
    // have let seconds pass): never more than that.
    const auto wholeSeconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
    // Example: 1.4 s elapsed gives 1 whole second, so 2 reports are allowed; under headless, 0.3 s
    // on the manual clock never reaches the one-second repeat, so only 1 is allowed.
    const std::size_t once = 1 + (harness.real() ? static_cast<std::size_t>(wholeSeconds.count()) : 0);
    ASSERT_GE(delegate.seen.size(), 1u);
    EXPECT_LE(delegate.seen.size(), once);
    for (const auto& seen : delegate.seen) EXPECT_EQ(seen.coordinate, (LocationCoordinate{46.8124, -71.2036}));
}

INSTANTIATE_TEST_SUITE_P(Engines, LocationContract, ::testing::Values(EngineKind::headless, EngineKind::real), engineName);

TEST(GivenPositions, ARouteIsWalkedOnTheClockFromTheStartOfTheUpdates) {
    TestEnvironment env;
    auto file = env.root() / "walk.txt";
    // The comment line and the blank line are skipped; only the second point carries a fourth
    // field, an accuracy of 12.
    std::ofstream(file) << "# a short walk\n0 46.8126 -71.2031\n\n10 46.8119 -71.2049 12\n25 46.8130 -71.2025\n";
    auto read = desktop::readRoute(file);
    ASSERT_TRUE(std::holds_alternative<std::vector<desktop::TimedPosition>>(read)) << std::get<std::string>(read);
    LocationService::of(env.env()).setBackend(std::make_unique<desktop::SimulatedLocationBackend>(
        env.env(), std::get<std::vector<desktop::TimedPosition>>(read)));
    LocationManager manager;
    Positions delegate;
    manager.setDelegate(&delegate);
    manager.requestWhenInUseAuthorization();
    // The route is timed from the start of updates, so 100 s beforehand must not skip any point.
    env.advance(100);  // nothing moves before anyone wants positions
    manager.startUpdatingLocation();
    env.settle();
    // The point at time 0 is due as soon as updates start.
    ASSERT_EQ(delegate.seen.size(), 1u);
    env.advance(9.9);
    EXPECT_EQ(delegate.seen.size(), 1u);
    env.advance(0.1);
    // 9.9 s plus 0.1 s reaches the point timed at 10.
    ASSERT_EQ(delegate.seen.size(), 2u);
    EXPECT_EQ(delegate.seen[1].horizontalAccuracy, 12);
    manager.stopUpdatingLocation();
    // While stopped, the route clock passes 25 s, so the last point falls due unseen.
    env.advance(20);
    EXPECT_EQ(delegate.seen.size(), 2u) << "stopped";
    manager.startUpdatingLocation();
    env.settle();
    // Restarting first repeats the point from 10 s, then delivers the point from 25 s.
    ASSERT_EQ(delegate.seen.size(), 4u) << "the present position again, then the one that fell due meanwhile";
    EXPECT_EQ(delegate.seen[3].coordinate, (LocationCoordinate{46.8130, -71.2025}));
}

// The map screen draws the visitor on each report; its page may not be ready for the first.
TEST(GivenPositions, AFixedPositionIsReportedAgainEverySecondWhileWanted) {
    TestEnvironment env;
    LocationService::of(env.env()).setBackend(std::make_unique<desktop::SimulatedLocationBackend>(
        env.env(), std::vector<desktop::TimedPosition>{{0, Location{{46.8124, -71.2036}, 5}}}));
    LocationManager manager;
    Positions delegate;
    manager.setDelegate(&delegate);
    manager.requestWhenInUseAuthorization();
    manager.startUpdatingLocation();
    env.settle();
    ASSERT_EQ(delegate.seen.size(), 1u);
    env.advance(0.9);
    EXPECT_EQ(delegate.seen.size(), 1u);
    env.advance(0.1);
    env.advance(1.0);
    // The repeats come at 1 s and at 2 s: three reports in all.
    ASSERT_EQ(delegate.seen.size(), 3u);
    EXPECT_EQ(delegate.seen[2].coordinate, (LocationCoordinate{46.8124, -71.2036}));
    manager.stopUpdatingLocation();
    env.advance(5);
    EXPECT_EQ(delegate.seen.size(), 3u) << "stopped";
}

// GeoClue reports a machine that does not move once; its backend hands every report to this.
TEST(StandingPosition, TheLastReportIsRepeatedEverySecondUntilANewerOneOrAStop) {
    TestEnvironment env;
    std::vector<Location> seen;
    // The repeater runs on the environment's loop and hands each repeat to the callback.
    desktop::StandingPositionRepeater repeater(env.env().loop(), [&](const Location& l) { seen.push_back(l); });
    const Location here{{46.8124, -71.2036}, 20};
    const Location there{{46.8130, -71.2025}, 8};
    repeater.reported(here);
    // `reported` does not deliver the report itself; the first repeat comes only a full second
    // later.
    env.advance(0.9);
    EXPECT_TRUE(seen.empty()) << "the report itself was delivered by the backend";
    env.advance(0.1);
    env.advance(1.0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].coordinate, here.coordinate);
    env.advance(0.5);
    // At 2.5 s the newer report resets the timer, so the next repeat comes at 3.5 s, not 3.0 s.
    repeater.reported(there);  // a newer report starts the second again
    env.advance(0.9);
    EXPECT_EQ(seen.size(), 2u);
    env.advance(0.1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].coordinate, there.coordinate);
    EXPECT_EQ(seen[2].horizontalAccuracy, 8);
    repeater.stop();
    env.advance(5);
    EXPECT_EQ(seen.size(), 3u) << "stopped";
}

TEST(GivenPositions, BadRouteFilesAndLocationsAreRefusedWithTheirLine) {
    TestEnvironment env;
    struct Case {
        const char* text;
        const char* fault;
    } cases[] = {
        {"0 46.8 -71.2\n5 91 0\n", "line 2: the position is not a coordinate"},
        {"0 46.8 -71.2\n5 46.8\n", "line 2: expected SECONDS LATITUDE LONGITUDE [ACCURACY]"},
        {"10 46.8 -71.2\n5 46.8 -71.2\n", "line 2: the times go backwards"},
        {"zero 46.8 -71.2\n", "line 1: the time is not a number of seconds"},
        {"0 46.8 -71.2 -3\n", "line 1: the accuracy is not a number of metres"},
        {"# nothing\n", "holds no position"},
    };
    // The same file is rewritten for each case; the temporary ofstream closes at the end of its
    // statement, before readRoute reads the file.
    for (const auto& c : cases) {
        auto file = env.root() / "route.txt";
        std::ofstream(file) << c.text;
        auto read = desktop::readRoute(file);
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << c.text;
        EXPECT_NE(std::get<std::string>(read).find(c.fault), std::string::npos) << std::get<std::string>(read);
    }
    desktop::EngineOptions options;
    // A missing part, non-numbers, a latitude of 95, a longitude of −181 and a semicolon separator
    // are each refused.
    for (const char* bad : {"46.8", "46.8,", "a,b", "95,0", "46.8,-181", "46.8;-71.2"}) {
        EXPECT_TRUE(desktop::parseEngineOption("--location", bad, options).has_value()) << bad;
    }
    // No refused value may leave a location set in the options.
    EXPECT_FALSE(options.location);
    // An ftp address for the routing service is refused while an http one with a port is accepted;
    // a volume of "3" is refused.
    EXPECT_TRUE(desktop::parseEngineOption("--routing-service", "ftp://router", options).has_value());
    EXPECT_FALSE(desktop::parseEngineOption("--routing-service", "http://127.0.0.1:5000/", options).has_value());
    EXPECT_TRUE(desktop::parseEngineOption("--volume", "3", options).has_value());
}

}  // namespace
}  // namespace tq::test
