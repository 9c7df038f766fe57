/*
 * Opens "Tours near you" as the home screen shows it, with three served nearby tours, on a phone
 * and a tablet, each opened upright and turned. For each case it checks, as opened and after one
 * more turn, that the list and its first row begin within a point of the navigation bar's bottom
 * edge, and writes a screenshot of each.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DesktopFixture.h"
#include "WindowClassChecks.h"
#include "app/AppDelegate.h"
#include "screens/browse/SearchResultsController.h"
#include "service/Network.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

// A search result with a distance set, as nearby tours come.
TourRef nearbyTour(const std::string& id) {
    auto tour = std::make_shared<Tour>();
    tour->circuit_id = id;
    tour->title = "Tour " + id;
    tour->language = "fr";
    tour->distance = "1.5";
    return tour;
}

// "Tours near you" as the home screen shows it (its navigation bar hidden, the list marked as
// shown from the home): the window draws no status bar, so the list starts right under the
// navigation bar, whichever way the device was held when it opened and after it turns.
TEST(ToursNearYouTest, TheListStartsRightUnderTheNavigationBar) {
    struct Case {
        const char* name;
        desktop::DeviceChoice device;
        bool openedTurned;
    };
    const Case cases[] = {
        {"phone-upright", desktop::DeviceChoice::phone(), false},
        {"phone-turned", desktop::DeviceChoice::phone(), true},
        {"tablet-landscape", desktop::DeviceChoice::tablet(), false},
        {"tablet-portrait", desktop::DeviceChoice::tablet(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopFixture app(c.device);
        app.env->shared<AppDelegate>().didFinishLaunching();
        auto home = std::make_shared<ViewController>();
        auto nav = std::make_shared<NavigationController>(home);
        // Hidden on the home screen; the bar measured later is the one the pushed list shows.
        nav->setNavigationBarHidden(true);
        app.open(showInWindow(nav));
        // One turn: rotate, move the clock a second on for the animation, then let the window
        // settle.
        auto turn = [&] {
            app.desktop->rotate();
            app.env.advance(1.0);
            app.settle();
        };
        // A case that opens turned rotates before the list is pushed, so the list is first laid
        // out at the turned orientation.
        if (c.openedTurned) turn();

        // Served before the screen is made, so its rows come from these three tours.
        Network::shared().searchCatalogue = {nearbyTour("71"), nearbyTour("72"), nearbyTour("73")};
        // The tablet takes its search screen from the "Search-ipad" storyboard, the phone from
        // "Main".
        const bool pad = c.device.idiom == DeviceIdiom::pad;
        auto results = StoryboardRegistry::shared()
                           .named(pad ? "Search-ipad" : "Main")
                           ->instantiate<SearchResultsController>("SearchResultsController");
        ASSERT_TRUE(results);
        results->setTitle("Nearby");
        results->isShowFromHome = true;
        nav->pushViewController(results, false);
        app.env.advance(1.0);  // the rows rise into place
        app.settle();
        ASSERT_EQ(results->tableview->numberOfRows(0), 3);

        GtkWidget* stage = gtk_window_get_child(app.desktop->gtkWindow());
        // Two passes: the first measures as opened and then turns, so the second measures after
        // the turn.
        for (const char* when : {"as opened", "after a turn"}) {
            SCOPED_TRACE(when);
            const Area bar = areaOf(app.widgetOf(nav->navigationBar()), stage);
            const Area list = areaOf(app.widgetOf(*results->tableview), stage);
            auto first = results->tableview->cellForRowAt({0, 0});
            ASSERT_TRUE(first);
            const Area row = areaOf(app.widgetOf(*first), stage);
            ASSERT_GT(bar.height, 10) << "no navigation bar";
            // A gap of more than a point between the bar and the list fails, with the band's
            // height in the message.
            EXPECT_NEAR(list.y, bar.bottom(), 1) << "a band of " << list.y - bar.bottom() << " points above the list";
            EXPECT_NEAR(row.y, bar.bottom(), 1) << "the first row starts " << row.y - bar.bottom() << " points below the bar";
            writeScreenshot(stage, std::string("tours-near-you-") + c.name + (std::string(when) == "as opened" ? "" : "-turned"));
            if (std::string(when) == "as opened") turn();
        }
    }
}

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
