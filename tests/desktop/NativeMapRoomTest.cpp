// The native map keeps its pins and its callout in the room its own controls leave: the fit of
// the pins, the selected pin's callout upright and turned, and the callout of the pin chosen with
// next and previous while the map follows the visitor.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "DesktopFixture.h"
#include "NativeMapScene.h"
#include "PointerReach.h"
#include "desktop/renderers/MapRoom.h"
#include "platform/location/LocationService.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

// ---- The room's rules on plain rectangles

std::string text(const Rect& r) {
    return std::to_string(int(r.origin.x)) + "," + std::to_string(int(r.origin.y)) + " " + std::to_string(int(r.width())) +
           "x" + std::to_string(int(r.height()));
}

// A phone on its side (812 x 375): the bottom bar, the two round buttons above its ends and the
// share button at the top right.
const std::vector<Rect> kTurnedPhoneControls = {Rect(0, 285, 812, 90), Rect(20, 205, 70, 70), Rect(722, 205, 70, 70),
                                                Rect(742, 70, 50, 50)};

TEST(MapRoomTest, TheClearRoomIsTheLargestForTheContentsShape) {
    struct Case {
        const char* what;
        std::vector<Rect> covered;
        double aspect;
        Rect expected;
    };
    const Rect map(0, 0, 812, 375);
    const Case cases[] = {
        {"nothing covers the map", {}, 1.5, map},
        {"a cover outside the map", {Rect(900, 0, 50, 50)}, 1.5, map},
        {"a bar along the bottom", {Rect(0, 285, 812, 90)}, 1.5, Rect(0, 0, 812, 285)},
        // Wide content: between the round buttons, down to the bar, beside the share button.
        {"the turned phone's controls, wide content", kTurnedPhoneControls, 2.0, Rect(90, 0, 632, 285)},
        // Tall content gets no more height anywhere: the widest room of that height wins.
        {"the turned phone's controls, tall content", kTurnedPhoneControls, 0.5, Rect(90, 0, 632, 285)},
        {"a cover over the whole map", {Rect(-10, -10, 900, 400)}, 1.0, map},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(desktop::clearRoom(map, c.covered, c.aspect)), text(c.expected)) << c.what;
    }
}

TEST(MapRoomTest, AnAreaMovesTheLeastIntoSightAndOffTheControls) {
    struct Case {
        const char* what;
        Rect area;
        std::optional<Point> expected;
    };
    const Rect room(8, 8, 796, 359);
    const Case cases[] = {
        {"already in sight", Rect(300, 40, 200, 200), Point{0, 0}},
        {"cut by the top edge", Rect(300, -50, 200, 200), Point{0, 58}},
        {"past the right edge", Rect(700, 130, 200, 60), Point{-96, 0}},
        // Sideways off the share button and the round button below it.
        {"past the right edge, tall", Rect(700, 40, 200, 200), Point{-178, 0}},
        // Up is shorter than sideways past the round button.
        {"on the bottom bar", Rect(300, 200, 200, 150), Point{0, -65}},
        {"on the right round and share buttons", Rect(600, 50, 150, 160), Point{-8, -5}},
        {"taller than the room above the bar", Rect(300, -100, 200, 300), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto move = desktop::moveIntoClearSight(c.area, room, kTurnedPhoneControls);
        ASSERT_EQ(move.has_value(), c.expected.has_value()) << c.what;
        if (!move) continue;
        EXPECT_NEAR(move->x, c.expected->x, 0.01) << c.what;
        EXPECT_NEAR(move->y, c.expected->y, 0.01) << c.what;
    }
    // Where no clear place is left, inside the room at least: its top first when it is taller.
    const Point inside = desktop::moveInside(Rect(300, -100, 200, 500), room);
    EXPECT_NEAR(inside.x, 0, 0.01);
    EXPECT_NEAR(inside.y, 108, 0.01);
}

// ---- The map in the window

struct DeviceCase {
    const char* name;
    desktop::DeviceChoice device;
    const char* board;
};

const DeviceCase kDevices[] = {{"phone", desktop::DeviceChoice::phone(), "Main"},
                               {"tablet", desktop::DeviceChoice::tablet(), "Main-ipad"}};

void expectPinsInSight(DesktopFixture& app, MapController& screen, const std::string& where) {
    const auto markers = mapMarkers(app.widgetOf(*screen.map));
    EXPECT_EQ(markers.size(), screen.map->annotations().size()) << where;
    for (GtkWidget* marker : markers) {
        const char* tip = gtk_widget_get_tooltip_text(marker);
        for (const auto& fault : placementFaults(app, screen, marker, std::string("pin ") + (tip ? tip : "?"))) {
            ADD_FAILURE() << where << ": " << fault;
        }
    }
}

void expectCalloutInSight(DesktopFixture& app, MapController& screen, const std::string& where) {
    GtkWidget* callout = mappedNamed(app.widgetOf(*screen.map), "tq-map-callout");
    EXPECT_TRUE(callout) << where << ": no callout";
    for (const auto& fault : placementFaults(app, screen, callout, "the callout")) ADD_FAILURE() << where << ": " << fault;
}

// The pins fitted when the map opens lie whole inside the map and clear of its buttons, with pin
// 1's callout and its picture; and so do the pins fitted again after a turn either way, and pin
// 1's callout opened then. (Where the room is too short for both, the callout comes whole into
// sight first.)
TEST(NativeMapRoomTest, TheFitAndTheCalloutKeepClearOfTheMapsControls) {
    for (const auto& device : kDevices) {
        SCOPED_TRACE(device.name);
        DesktopFixture app(device.device);
        serveNativeMapThumbnail(app);
        auto screen = openNativeMap(app, device.board, spreadTour());
        ASSERT_TRUE(screen);
        GtkWidget* map = app.widgetOf(*screen->map);
        ASSERT_TRUE(app.waitFor([&] { return calloutPictureDrawn(map); })) << "pin 1's callout shows no picture";
        app.turn();
        auto where = [&] {
            return std::string(device.name) + (app.env->device().isLandscape() ? " landscape" : " portrait");
        };
        expectPinsInSight(app, *screen, where() + " as opened");
        expectCalloutInSight(app, *screen, where() + " as opened");
        app.screenshot("native-map-room-" + std::string(device.name) + "-opened");
        auto pin = screen->map->selectedAnnotations().front();
        for (const char* way : {"turned", "turned back"}) {
            screen->map->deselectAnnotation(pin, false);
            app.desktop->rotate();
            app.env.advance(1.0);
            app.settle();
            expectPinsInSight(app, *screen, where() + " " + way);
            screen->map->selectAnnotation(pin, false);
            app.turn();
            expectCalloutInSight(app, *screen, where() + " " + way);
            app.screenshot("native-map-room-" + std::string(device.name) + "-" + way);
        }
    }
}

// Following the visitor some way from the tour: next and previous centre the map on the chosen
// pin and select it, the next position centres it on the visitor again, and the chosen pin's
// callout stays whole in sight through both while the map keeps following.
TEST(NativeMapRoomTest, WhileFollowingTheVisitorTheChosenPinsCalloutIsWholeInSight) {
    for (const auto& device : kDevices) {
        SCOPED_TRACE(device.name);
        DesktopFixture app(device.device);
        serveNativeMapThumbnail(app);
        auto& location = app.env->shared<LocationService>().driver();
        location.setAuthorizationStatus(LocationAuthorizationStatus::authorizedWhenInUse);
        auto screen = openNativeMap(app, device.board, tourWithThumbnails());
        ASSERT_TRUE(screen);
        ASSERT_TRUE(clickWidget(app.widgetOf(*screen->btnLocate))) << "xdotool could not click";
        ASSERT_TRUE(app.waitFor([&] { return screen->map->showsUserLocation(); })) << "Locate me did not follow the visitor";
        // Some 400 metres south of the tour: at the map's zoom the pins lie past its top edge.
        const LocationCoordinate visitor{46.8085, -71.2040};
        ASSERT_TRUE(location.deliverLocation(visitor.latitude, visitor.longitude)) << "nothing wanted the position";
        app.settle();
        GtkWidget* map = app.widgetOf(*screen->map);

        const std::pair<const char*, void (MapController::*)()> steps[] = {{"next", &MapController::next},
                                                                          {"previous", &MapController::previous}};
        for (const auto& [name, step] : steps) {
            ((*screen).*step)();
            app.env.advance(0.5);
            app.settle();
            const auto number = std::to_string(screen->current_position + 1);
            ASSERT_EQ(screen->map->selectedAnnotations().size(), 1u) << name;
            EXPECT_EQ(screen->map->selectedAnnotations().front()->subtitle(), number) << name;
            EXPECT_TRUE(app.waitFor([&] { return calloutPictureDrawn(map); })) << name << ": no picture in the callout";
            app.turn();
            const std::string where = std::string(device.name) + " after " + name;
            for (const auto& fault : placementFaults(app, *screen, mappedNamed(map, "tq-map-callout"), "pin " + number + "'s callout")) {
                ADD_FAILURE() << where << ": " << fault;
            }
            // The visitor's next position moves the map back onto them.
            ASSERT_TRUE(location.deliverLocation(visitor.latitude, visitor.longitude));
            app.settle();
            EXPECT_EQ(screen->map->centerCoordinate(), visitor) << where << ": the map no longer follows the visitor";
            for (const auto& fault : placementFaults(app, *screen, mappedNamed(map, "tq-map-callout"), "pin " + number + "'s callout")) {
                ADD_FAILURE() << where << " and a new position: " << fault;
            }
            app.screenshot(std::string("native-map-following-") + device.name + "-" + name);
        }
        EXPECT_EQ(screen->map->userTrackingMode(), UserTrackingMode::followWithHeading);
        EXPECT_EQ(screen->btnLocate->currentTitle(), app.env->shared<AppDelegate>().text("LocationStop"));
    }
}

// Twelve points some 330 metres apart along a meridian, pin 1 at its north end: once the map
// centres on pin 2, the pins south of it run down under the buttons at the map's foot.
TourRef meridianTour() {
    auto json = nlohmann::json::parse(fixtureText("full-tour.json"))["results"][0];
    const auto first = json["poi"][0];
    json["poi"] = nlohmann::json::array();
    for (int i = 0; i < 12; ++i) {
        auto point = first;
        char latitude[16];
        std::snprintf(latitude, sizeof latitude, "%.4f", 46.83 - 0.003 * i);
        point["poi_id"] = std::to_string(9100 + i);
        point["poi_order"] = std::to_string(i + 1);
        point["poi_name"] = "Point " + std::to_string(i + 1);
        point["lat"] = latitude;
        point["long"] = "-71.2049";
        json["poi"].push_back(point);
    }
    auto tour = decodeJson<TourRef>(json.dump());
    EXPECT_TRUE(tour.ok()) << tour.error();
    return tour.ok() ? *tour : nullptr;
}

// After next from pin 1 to pin 2, pins lie where the buttons at the map's foot are, upright and
// turned: none of them is drawn there where a click would go to a button instead (what lies under
// the buttons' bar is hidden by it).
TEST(NativeMapRoomTest, PinsUnderTheMapsButtonsAreHiddenByThemOrTakeTheirClicks) {
    for (const auto& device : kDevices) {
        SCOPED_TRACE(device.name);
        DesktopFixture app(device.device);
        auto screen = openNativeMap(app, device.board, meridianTour());
        ASSERT_TRUE(screen);
        screen->next();
        app.env.advance(0.5);
        app.settle();
        for (const char* way : {"upright", "turned"}) {
            GtkWidget* stage = gtk_window_get_child(app.desktop->gtkWindow());
            const Area bar = areaOf(app.widgetOf(*screen->viewBtnBottom), stage);
            const auto markers = mapMarkers(app.widgetOf(*screen->map));
            EXPECT_TRUE(std::any_of(markers.begin(), markers.end(), [&](GtkWidget* pin) {
                const Area at = intersection(areaOf(pin, stage), bar);
                return at.width > 0 && at.height > 0;
            })) << way << ": no pin lies where the map's buttons are";
            for (const auto& fault : unreachedWhereDrawnFaults(*app.desktop)) {
                ADD_FAILURE() << way << ": " << fault.subject << ": " << fault.detail;
            }
            app.screenshot(std::string("native-map-pins-under-buttons-") + device.name + "-" + way);
            app.desktop->rotate();
            app.env.advance(1.0);
            app.settle();
        }
    }
}

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
