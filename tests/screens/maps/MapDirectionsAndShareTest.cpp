/*
 * Drives the online map screen on the fixture tour to check its Directions and Share buttons. Each
 * test opens the map, lets the page draw the tour and advances three seconds, may step forward
 * with Next to change the current point, then taps a button. Directions either hands a geo:
 * address to the system URL opener or shows a Notice alert. The address is for the current point,
 * or for a custom map's starting position. Share presents a sheet whose item is the point's link.
 * Table cases edit the tour JSON before opening and pop to the root afterwards, so each case opens
 * a fresh map.
 */
#include "MapScreenFixture.h"
#include "platform/services/SystemURLOpener.h"
#include "screens/tour/ShareController.h"

namespace tq::test {
namespace {

// The fixture tour's points, once the map has put them in order: 9003 (Place Royale, 46.8126,
// -71.2031), 9001 (Château Frontenac, 46.8119, -71.2049), 9002 (Quartier Petit-Champlain).
class MapDirectionsAndShareTest : public MapScreenTest {
protected:
    // The tour is drawn only when the screen opened; callers catch a null screen with ASSERT_TRUE.
    std::shared_ptr<MapLeafletController> openDrawnMap(TourRef tour, std::int64_t start = 0) {
        auto screen = openMap(MapMode::online, std::move(tour), start);
        if (screen) pageDrawsTheTour(*screen);
        env.advance(3);
        return screen;
    }
    // The opener's list grows across the cases of one test, so checks compare its size before and
    // after a tap instead of its absolute length.
    const std::vector<std::string>& handedOff() { return env->shared<SystemURLOpener>().openedAddresses(); }
    // For example, geo("46.8126", "-71.2031") gives
    // "geo:46.8126,-71.2031?q=46.8126,-71.2031(Target%20location)".
    static std::string geo(const std::string& lat, const std::string& lon) {
        return "geo:" + lat + "," + lon + "?q=" + lat + "," + lon + "(Target%20location)";
    }
};

TEST_F(MapDirectionsAndShareTest, DirectionsHandTheTargetToTheMapsApplicationOrTellTheVisitorThereIsNone) {
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> edit;
        int nextTaps;                      // steps before asking for directions
        std::optional<std::string> address;  // what the maps application receives; nothing: the alert
    };
    // Edits point 9003, the one the map puts first, so the change hits the point Directions
    // targets when there are no Next taps.
    auto firstPoint = [](nlohmann::json& t, const char* field, const char* value) {
        for (auto& point : t["poi"]) {
            if (point["poi_id"] == "9003") point[field] = value;
        }
    };
    // A custom map's target comes from starting_poi_lat and starting_poi_long inside its metadata
    // string, not from the points. A latitude missing from the third poi entry already blocks
    // directions at the first point. So does a longitude that is not a number, or a custom map
    // without that metadata.
    const Case cases[] = {
        {"the first point", {}, 0, geo("46.8126", "-71.2031")},
        {"the point after one step", {}, 1, geo("46.8119", "-71.2049")},
        {"a custom map's start",
         [](nlohmann::json& t) {
             t["use_custom_map"] = "1";
             t["custom_map_metadata"] = R"({"starting_poi_lat":"48.5","starting_poi_long":"-2.25"})";
         },
         0, geo("48.5", "-2.25")},
        {"a point without latitude", [&](nlohmann::json& t) { t["poi"][2].erase("lat"); }, 0, std::nullopt},
        {"a longitude that is no number", [&](nlohmann::json& t) { firstPoint(t, "long", "west"); }, 0, std::nullopt},
        {"a custom map without its start", [](nlohmann::json& t) { t["use_custom_map"] = "1"; }, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = openDrawnMap(fixture(c.edit));
        ASSERT_TRUE(screen);
        // One Next tap moves the target from 9003 to 9001, whose coordinates the second case
        // expects.
        for (int i = 0; i < c.nextTaps; ++i) ASSERT_TRUE(screen->btnNext->tap());
        const auto before = handedOff().size();
        ASSERT_TRUE(screen->btnDirections->tap());
        auto alert = topAlert();
        if (c.address) {
            ASSERT_EQ(handedOff().size(), before + 1);
            EXPECT_EQ(handedOff().back(), *c.address);
            EXPECT_FALSE(alert);
        } else {
            EXPECT_EQ(handedOff().size(), before) << "nothing is handed off";
            ASSERT_TRUE(alert) << "the visitor is told";
            EXPECT_EQ(alert->alertTitle(), app().text("Notice"));
            EXPECT_EQ(alert->message(), app().text("LocationUnavailable"));
            EXPECT_EQ(alert->actionTitles(), std::vector<std::string>{"OK"});
            EXPECT_TRUE(alert->tap("OK"));
        }
        // Returning to the root between cases keeps one case's map and alert from reaching the
        // next.
        nav->popToRootViewController(false);
        env.settle();
    }
}

// No program on the system takes the address: the visitor is told each time, and the map stays.
TEST_F(MapDirectionsAndShareTest, DirectionsNoProgramOpensAreToldToTheVisitor) {
    auto screen = openDrawnMap(fixture());
    ASSERT_TRUE(screen);
    // While the opener declines every address, each of two taps shows the DirectionsUnavailable
    // notice and the map stays on top. Once it accepts again, no alert follows.
    env->shared<SystemURLOpener>().setAccepts(false);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(screen->btnDirections->tap());
        env.settle();
        auto alert = topAlert();
        ASSERT_TRUE(alert) << "the visitor is not told that the directions could not be opened";
        EXPECT_EQ(alert->alertTitle(), app().text("Notice"));
        EXPECT_EQ(alert->message(), app().text("DirectionsUnavailable"));
        EXPECT_EQ(alert->actionTitles(), std::vector<std::string>{"OK"});
        EXPECT_TRUE(alert->tap("OK"));
        env.settle();
        EXPECT_EQ(nav->topViewController(), screen);
    }
    env->shared<SystemURLOpener>().setAccepts(true);
    ASSERT_TRUE(screen->btnDirections->tap());
    env.settle();
    EXPECT_FALSE(topAlert()) << "an address the system takes needs no word";
}

TEST_F(MapDirectionsAndShareTest, ShareOffersTheCurrentPointsLinkUnderTheToursTitle) {
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> edit;
        int nextTaps;
        std::string placeholder;
        std::string link;  // after "LinkCircuit"
    };
    // The placeholder is the current point's title. The shared item is the localized "LinkCircuit"
    // text, then "418/poi/", the point's id, "/" and its slug, so a point without a slug ends in
    // "9003/". The slug is lowercase and keeps its accent.
    const Case cases[] = {
        {"the first point", {}, 0, "Place Royale", "418/poi/9003/place-royale"},
        {"the point after one step", {}, 1, "Château Frontenac", "418/poi/9001/château-frontenac"},
        {"a point without slug", [](nlohmann::json& t) { t["poi"][2].erase("slug"); }, 0, "Place Royale",
         "418/poi/9003/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = openDrawnMap(fixture(c.edit));
        ASSERT_TRUE(screen);
        for (int i = 0; i < c.nextTaps; ++i) ASSERT_TRUE(screen->btnNext->tap());
        ASSERT_TRUE(screen->btnShare->tap());
        auto sheet = topShareSheet();
        ASSERT_TRUE(sheet);
        // The sheet excludes the same activity types as the shared list.
        EXPECT_EQ(sheet->excludedActivityTypes(), excludedShareActivityTypes());
        EXPECT_EQ(sheet->placeholderItems(), std::vector<std::string>{c.placeholder});
        ASSERT_TRUE(sheet->choose(activity_type::mail));
        EXPECT_EQ(sheet->sharedItems(), std::vector<std::string>{app().text("LinkCircuit") + c.link});
        EXPECT_EQ(sheet->sharedSubject(), "Le Vieux-Québec à pied : ruelles, remparts et château");
        nav->popToRootViewController(false);
        env.settle();
    }
}

TEST_F(MapDirectionsAndShareTest, ShareWithoutATourOffersNothing) {
    auto screen = openDrawnMap(fixture());
    ASSERT_TRUE(screen);
    // The map shares the tour it shows, whatever the client's current tour is now.
    screen->tour = nullptr;
    screen->btnShare->tap();
    EXPECT_FALSE(topShareSheet());
    EXPECT_FALSE(screen->presentedViewController());
}

}  // namespace
}  // namespace tq::test
