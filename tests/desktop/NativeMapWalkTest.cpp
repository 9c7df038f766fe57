#include <gtest/gtest.h>

#include <string>

#include "DesktopFixture.h"
#include "NativeMapScene.h"
#include "WindowWalk.h"

namespace tq::test {
namespace {

struct NativeMapCase {
    const char* name;
    desktop::DeviceChoice device;
    const char* board;
    LanguageIndex language;
};

// The native map of a tour whose points lie a few kilometres apart, as a returning visitor opens
// it: its pins fitted and pin 1's callout up with the point's picture, upright and turned, held to
// the window walk's checks. A PNG of each goes to build/screenshots/.
class NativeMapScreens : public ::testing::TestWithParam<NativeMapCase> {};

TEST_P(NativeMapScreens, TheMapWithItsPinsAndCalloutPassesTheWindowChecks) {
    DesktopFixture app(GetParam().device);
    serveNativeMapThumbnail(app);
    auto screen = openNativeMap(app, GetParam().board, spreadTour(), GetParam().language);
    ASSERT_TRUE(screen);
    GtkWidget* map = app.widgetOf(*screen->map);
    ASSERT_TRUE(app.waitFor([&] { return calloutPictureDrawn(map); })) << "pin 1's callout shows no picture";
    app.turn();
    WindowWalk walk(app);
    auto where = [&] {
        return std::string("native-map-") + GetParam().name + "-" + (app.env->device().isLandscape() ? "landscape" : "portrait");
    };
    walk.check(where());
    app.desktop->rotate();
    app.env.advance(1.0);
    app.settle();
    walk.check(where());
}

INSTANTIATE_TEST_SUITE_P(Walk, NativeMapScreens,
                         ::testing::Values(NativeMapCase{"phone-fr", desktop::DeviceChoice::phone(), "Main", kFrench},
                                           NativeMapCase{"phone-es", desktop::DeviceChoice::phone(), "Main", kSpanish},
                                           NativeMapCase{"tablet-fr", desktop::DeviceChoice::tablet(), "Main-ipad", kFrench},
                                           NativeMapCase{"tablet-es", desktop::DeviceChoice::tablet(), "Main-ipad", kSpanish}),
                         WalkCaseName{});

}  // namespace
}  // namespace tq::test
