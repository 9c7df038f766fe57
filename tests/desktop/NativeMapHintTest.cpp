#include <gtest/gtest.h>

#include <memory>

#include "DesktopFixture.h"
#include "NativeMapScene.h"
#include "PointerClicks.h"
#include "WindowWalk.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

// A first visit to the native map, pushed over another screen, shows the hand hint over the map:
// Escape closes the hint, as its close button does, and leaves the map only once it is closed.
TEST(NativeMapHintTest, EscapeClosesTheHintBeforeLeavingTheMap) {
    const std::pair<desktop::DeviceChoice, const char*> devices[] = {{desktop::DeviceChoice::phone(), "Main"},
                                                                     {desktop::DeviceChoice::tablet(), "Main-ipad"}};
    for (const auto& [device, board] : devices) {
        SCOPED_TRACE(board);
        DesktopFixture app(device);
        serveNativeMapThumbnail(app);
        auto& delegate = app.env->shared<AppDelegate>();
        delegate.didFinishLaunching();
        useLanguage(delegate, kFrench);
        app.env->shared<Network>().currentTour = tourWithThumbnails();
        auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
        app.open(showInWindow(nav));
        auto screen = StoryboardRegistry::shared().named(board)->instantiate<MapController>("MapController");
        ASSERT_TRUE(screen);
        nav->pushViewController(screen, false);
        app.env.advance(2.0);
        app.settle();
        ASSERT_FALSE(screen->popUp->isHidden()) << "a first visit shows no hint";

        ASSERT_TRUE(pressKey(app.widgetOf(*screen->map), "Escape")) << "xdotool could not press Escape";
        EXPECT_TRUE(app.waitFor([&] {
            app.env.advance(0.5);
            return screen->popUp->isHidden() && screen->popUpBG->isHidden();
        })) << "Escape did not close the hint";
        EXPECT_EQ(nav->topViewController(), screen) << "Escape left the map with its hint up";

        ASSERT_TRUE(pressKey(app.widgetOf(*screen->map), "Escape")) << "xdotool could not press Escape";
        EXPECT_TRUE(app.waitFor([&] { return nav->topViewController() != screen; })) << "Escape did not leave the map";
    }
}

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
