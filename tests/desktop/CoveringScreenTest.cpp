#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "DesktopFixture.h"
#include "LayerOpacity.h"
#include "PointerClicks.h"
#include "WindowClassChecks.h"
#include "app/AppDelegate.h"
#include "screens/maps/PoiSelectController.h"
#include "screens/tour/ContentController.h"
#include "screens/tour/ContentSelectController.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

PoiContentRef content(const std::string& id, const std::string& title) {
    auto c = std::make_shared<PoiContent>();
    c->content_id = id;
    c->type = "txt";
    c->title = title;
    c->metadata = R"({"status": 1})";
    c->parseMetadata();
    return c;
}

PointOfInterestRef point(const std::string& id, const std::string& name) {
    auto p = std::make_shared<PointOfInterest>();
    p->poi_id = id;
    p->poi_name = name;
    return p;
}

// On a phone the content list and the point list are presented over the whole window: no pixel of
// the screen beneath shows through them, and Escape closes them as their close button does, with
// the screen beneath left as it was.
TEST(CoveringScreenTest, OnAPhoneTheListsHideTheScreenBeneathAndEscapeClosesThem) {
    DesktopFixture app(desktop::DeviceChoice::phone());
    auto& delegate = app.env->shared<AppDelegate>();
    delegate.didFinishLaunching();
    auto board = StoryboardRegistry::shared().named("Main");
    auto screen = board->instantiate<ContentController>("ContentController");
    ASSERT_TRUE(screen);
    screen->contents = {content("1", "Terrasse"), content("2", "Histoire"), content("3", "Escaliers")};
    app.open(showInWindow(std::make_shared<NavigationController>(screen)));
    app.env.advance(0.5);
    app.turn();

    struct Case {
        const char* name;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"content-list", [&] { screen->rightBarButton->tap(); }},
        // The web map presents its point list so on a phone: the storyboard's presentation.
        {"point-list",
         [&] {
             auto list = board->instantiate<PoiSelectController>("PoiSelectController");
             ASSERT_TRUE(list);
             list->pois = {point("1", "Fourvière"), point("2", "Saint-Jean")};
             screen->present(list, true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        app.turn();
        auto shown = screen->presentedViewController();
        ASSERT_TRUE(shown) << "the list did not open";
        EXPECT_TRUE(writeScreenshot(gtk_window_get_child(app.desktop->gtkWindow()), std::string("phone-") + c.name));
        for (const auto& fault : seeThroughFaults(*app.desktop)) ADD_FAILURE() << fault.subject << ": " << fault.detail;

        ASSERT_TRUE(pressKey(app.desktop->screen(), "Escape")) << "xdotool could not reach the window";
        EXPECT_TRUE(app.waitFor([&] { return !screen->presentedViewController(); })) << "Escape left the list open";
        app.turn();
        EXPECT_EQ(screen->currentIndex, 1);
        EXPECT_EQ(screen->navigationController()->topViewController(), screen) << "Escape went back past the list";
    }
}

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
