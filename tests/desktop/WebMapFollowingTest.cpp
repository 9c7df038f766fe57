#include <gtest/gtest.h>

#include <string>

#include "DesktopFixture.h"
#include "WebMapScene.h"
#include "WindowWalk.h"
#include "app/AppDelegate.h"
#include "platform/location/LocationService.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

struct FollowedCase {
    const char* name;
    desktop::DeviceChoice device;
    LanguageIndex language;
};

// The web map with the visitor followed as they walk, their position coming in before each key
// of the keyboard's check: the map, then its options (whose rows are made again at each position),
// upright and turned, held to the window walk's checks. A PNG of each goes to build/screenshots/.
class FollowedWebMap : public ::testing::TestWithParam<FollowedCase> {};

TEST_P(FollowedWebMap, TheMapAndItsOptionsPassTheWindowChecksWhileThePositionComesIn) {
    DesktopFixture app(GetParam().device);
    auto& location = app.env->shared<LocationService>().driver();
    location.setAuthorizationStatus(LocationAuthorizationStatus::authorizedWhenInUse);
    const bool phone = GetParam().device.idiom == DeviceIdiom::phone;
    auto map = openMap(app, phone, true, GetParam().language);
    ASSERT_TRUE(map);
    map->toggleFollowMe();  // as the options' row does
    app.env.advance(1.0);
    app.settle();
    ASSERT_TRUE(app.env->shared<AppDelegate>().followMe) << "the map does not follow the visitor";
    // Beside the tour's first point, going south a metre at each key.
    LocationCoordinate visitor{46.8118, -71.2051};
    auto walking = [&] {
        visitor.latitude -= 0.00001;
        location.deliverLocation(visitor.latitude, visitor.longitude);
        app.settle();
    };
    walking();
    WindowWalk walk(app);
    walk.beforeEachKey(walking);
    auto where = [&](const char* shown) {
        return std::string("followed-") + GetParam().name + "-" + (app.env->device().isLandscape() ? "landscape" : "portrait") +
               "-" + shown;
    };
    walk.check(where("map"));
    map->showMapOptions();
    app.env.advance(1.0);
    app.settle();
    ASSERT_FALSE(map->popUpOptions->isHidden()) << "the options did not open";
    walk.check(where("options"));
    app.desktop->rotate();
    app.env.advance(1.0);
    app.settle();
    walk.check(where("options"));
    walk.beforeEachKey(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Walk, FollowedWebMap,
                         ::testing::Values(FollowedCase{"phone-es", desktop::DeviceChoice::phone(), kSpanish},
                                           FollowedCase{"phone-fr", desktop::DeviceChoice::phone(), kFrench},
                                           FollowedCase{"tablet-fr", desktop::DeviceChoice::tablet(), kFrench},
                                           FollowedCase{"tablet-es", desktop::DeviceChoice::tablet(), kSpanish}),
                         WalkCaseName{});

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
