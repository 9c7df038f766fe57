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
// the window walk's checks; then, the visitor followed, the bottom bar's longer titles turned both
// ways. A PNG of each goes to build/screenshots/.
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
    walk.check(where());
    turn();
    walk.check(where());

    ASSERT_TRUE(screen->btnLocate->tap());
    app.env.advance(1.0);
    app.settle();
    ASSERT_EQ(screen->btnLocate->currentTitle(), app.env->shared<AppDelegate>().text("LocationStop"));
    state = "-following";
    walk.check(where());
    turn();
    walk.check(where());
}

INSTANTIATE_TEST_SUITE_P(Walk, NativeMapScreens,
                         ::testing::Values(NativeMapCase{"phone-fr", desktop::DeviceChoice::phone(), "Main", kFrench},
                                           NativeMapCase{"phone-es", desktop::DeviceChoice::phone(), "Main", kSpanish},
                                           NativeMapCase{"phone-en", desktop::DeviceChoice::phone(), "Main", kEnglish},
                                           NativeMapCase{"tablet-fr", desktop::DeviceChoice::tablet(), "Main-ipad", kFrench},
                                           NativeMapCase{"tablet-es", desktop::DeviceChoice::tablet(), "Main-ipad", kSpanish}),
                         WalkCaseName{});

}  // namespace
}  // namespace tq::test
