#include <gtest/gtest.h>

#include <string>

#include "DesktopFixture.h"
#include "NativeMapScene.h"
#include "WindowWalk.h"
#include "platform/location/LocationService.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

struct NativeMapCase {
    const char* name;
    desktop::DeviceChoice device;
    const char* board;
    LanguageIndex language;
};

// The native map of a tour whose points lie a few kilometres apart, as a returning visitor opens
// it: its pins fitted and pin 1's callout up with the point's picture, upright and turned, and
// after next (pin 2's callout, the other pins where the map's buttons lie), held to the window
// walk's checks; then, the visitor followed from some way south of pin 1 as they walk, with their
// position coming in between the keys: the bottom bar's longer titles turned both ways, and next
// bringing the chosen pin's callout to the map's top edge. A PNG of each goes to build/screenshots/.
class NativeMapScreens : public ::testing::TestWithParam<NativeMapCase> {};

TEST_P(NativeMapScreens, TheMapWithItsPinsAndCalloutPassesTheWindowChecks) {
    DesktopFixture app(GetParam().device);
    serveNativeMapThumbnail(app);
    auto& location = app.env->shared<LocationService>().driver();
    location.setAuthorizationStatus(LocationAuthorizationStatus::authorizedWhenInUse);
    auto screen = openNativeMap(app, GetParam().board, spreadTour(), GetParam().language);
    ASSERT_TRUE(screen);
    GtkWidget* map = app.widgetOf(*screen->map);
    ASSERT_TRUE(app.waitFor([&] { return calloutPictureDrawn(map); })) << "pin 1's callout shows no picture";
    app.turn();
    WindowWalk walk(app);
    std::string state;
    auto where = [&] {
        return std::string("native-map-") + GetParam().name + state + "-" +
               (app.env->device().isLandscape() ? "landscape" : "portrait");
    };
    auto turn = [&] {
        app.desktop->rotate();
        app.env.advance(1.0);
        app.settle();
    };
    auto step = [&](void (MapController::*move)()) {
        ((*screen).*move)();
        app.env.advance(0.5);
        app.settle();
        EXPECT_TRUE(app.waitFor([&] { return calloutPictureDrawn(map); })) << where() << ": the callout shows no picture";
        app.turn();
    };
    walk.check(where());
    turn();
    walk.check(where());
    state = "-next";
    step(&MapController::next);
    walk.check(where());
    turn();
    walk.check(where());
    step(&MapController::previous);

    // Some 400 metres south of pin 1, in the middle of the tour, going south a metre at each key.
    LocationCoordinate visitor{46.8114, -71.21};
    auto walking = [&] {
        visitor.latitude -= 0.00001;
        location.deliverLocation(visitor.latitude, visitor.longitude);
        app.settle();
    };
    ASSERT_TRUE(screen->btnLocate->tap());
    app.env.advance(1.0);
    app.settle();
    ASSERT_EQ(screen->btnLocate->currentTitle(), app.env->shared<AppDelegate>().text("LocationStop"));
    walking();
    walk.beforeEachKey(walking);
    state = "-following";
    walk.check(where());
    turn();
    walk.check(where());
    // The next point's callout, brought whole into sight past the map's top edge; the visitor's
    // next position keeps it there.
    state = "-following-next";
    step(&MapController::next);
    walking();
    walk.check(where());
    turn();
    walk.check(where());
    walk.beforeEachKey(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Walk, NativeMapScreens,
                         ::testing::Values(NativeMapCase{"phone-fr", desktop::DeviceChoice::phone(), "Main", kFrench},
                                           NativeMapCase{"phone-es", desktop::DeviceChoice::phone(), "Main", kSpanish},
                                           NativeMapCase{"phone-en", desktop::DeviceChoice::phone(), "Main", kEnglish},
                                           NativeMapCase{"tablet-fr", desktop::DeviceChoice::tablet(), "Main-ipad", kFrench},
                                           NativeMapCase{"tablet-es", desktop::DeviceChoice::tablet(), "Main-ipad", kSpanish}),
                         WalkCaseName{});

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
