#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "DesktopFixture.h"
#include "WindowWalk.h"
#include "app/AppDelegate.h"
#include "desktop/renderers/Renderers.h"
#include "screens/maps/MapLeafletController.h"
#include "screens/tour/TourDetailController.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

struct FilledCase {
    const char* name;
    desktop::DeviceChoice device;
    const char* board;
    LanguageIndex language;
};

// The screens of a tour, filled from the web service and drawn upright and turned, held to the
// window walk's checks: the presentation, then its web map (with the hint a first visit shows)
// opened from it with the keys and turned, its point list, and the presentation again once the map
// is gone, laid out as it was fresh. A PNG of each goes to build/screenshots/.
class FilledScreens : public ::testing::TestWithParam<FilledCase> {};

TEST_P(FilledScreens, TheTourAndItsMapPassTheWindowChecks) {
    DesktopFixture app(GetParam().device);
    app.service.serveFixtureTours();
    app.launch();
    auto nav = app.navigation();
    ASSERT_TRUE(nav);
    auto& delegate = app.env->shared<AppDelegate>();
    useLanguage(delegate, GetParam().language);
    delegate.tourId = "418";
    delegate.isMyTour = false;
    auto board = StoryboardRegistry::shared().named(GetParam().board);
    auto tour = board->instantiate<TourDetailController>("TourDetailController");
    ASSERT_TRUE(tour);
    nav->pushViewController(tour, false);
    app.settle();
    ASSERT_EQ(tour->lblNearOfLand->text(), delegate.text("Start City"));
    WindowWalk walk(app);
    if (GetParam().language == kReferenceLanguage) walk.keepReferencePictures();
    auto where = [&](const char* screen) {
        return std::string("filled-") + GetParam().name + "-" + (app.env->device().isLandscape() ? "landscape" : "portrait") +
               "-" + screen;
    };
    auto settleAndTurn = [&] {
        app.desktop->rotate();
        app.env.advance(1.0);
        app.settle();
    };
    auto fadeIn = [&] {
        app.env.advance(3.0);  // the map's bar fades in
        app.settle();
    };

    fadeIn();
    const std::string tourFirst = where("tour");
    walk.check(tourFirst);
    const auto fresh = layoutSnapshot(app.mirror(), tour->view());
    settleAndTurn();
    fadeIn();
    walk.check(where("tour"));

    // The map, opened with the keys from the presentation's start button.
    auto shownMap = [&] { return std::dynamic_pointer_cast<MapLeafletController>(nav->topViewController()); };
    ASSERT_TRUE(walk.openWithKeys(where("tour"), {[&] { return app.widgetOf(*tour->btnConsultTop); }, [&] { return shownMap() != nullptr; }}));
    auto map = shownMap();
    fadeIn();
    walk.check(where("map"));
    settleAndTurn();
    fadeIn();
    walk.check(where("map"));

    // The map's point list: on a phone it covers the map; on a tablet it is a popover over it,
    // placed by its presenter apart from the layout rules (PopoverTest.cpp), and held to the
    // layer check.
    GtkWidget* stage = gtk_window_get_child(app.desktop->gtkWindow());
    const Opening points{[&]() -> GtkWidget* {
                             return findWidget(stage, [&](GtkWidget* w) {
                                 return g_object_get_data(G_OBJECT(w), desktop::kBarItemKey) == map->rightBarButton.get() &&
                                        gtk_widget_get_mapped(w);
                             });
                         },
                         [&] { return map->presentedViewController() != nullptr; }, Opening::Focus::onTheFirstControl};
    ASSERT_TRUE(walk.openWithKeys(where("map"), points)) << "the point list is not shown";
    for (int turned = 0; turned < 2; ++turned) {
        if (GetParam().device.idiom == DeviceIdiom::phone) {
            walk.check(where("points"));
        } else {
            walk.checkLayers(where("points"));
        }
        settleAndTurn();
    }
    walk.backWithKeys(where("map"), [&] { return !map->presentedViewController(); });

    walk.backWithKeys(where("tour"), [&] { return nav->topViewController() == tour; });
    app.env.advance(1.0);
    app.settle();
    walk.ledger().record(tourFirst, turnFaults(fresh, layoutSnapshot(app.mirror(), tour->view())));
}

INSTANTIATE_TEST_SUITE_P(Walk, FilledScreens,
                         ::testing::Values(FilledCase{"phone-en", desktop::DeviceChoice::phone(), "Main", kEnglish},
                                           FilledCase{"phone-fr", desktop::DeviceChoice::phone(), "Main", kFrench},
                                           FilledCase{"phone-es", desktop::DeviceChoice::phone(), "Main", kSpanish},
                                           FilledCase{"tablet-en", desktop::DeviceChoice::tablet(), "Main-ipad", kEnglish},
                                           FilledCase{"tablet-fr", desktop::DeviceChoice::tablet(), "Main-ipad", kFrench},
                                           FilledCase{"tablet-es", desktop::DeviceChoice::tablet(), "Main-ipad", kSpanish}),
                         WalkCaseName{});

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
