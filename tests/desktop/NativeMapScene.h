#pragma once

// The native map of the fixture tour in the window, for the tests of its pins and callout: the
// tour with a thumbnail for every point, the screen opened as a returning visitor meets it (pin 1
// selected, no hint), and where the pins and the callout lie against the map and its controls.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DesktopFixture.h"
#include "PointerClicks.h"
#include "WindowWalk.h"
#include "app/AppDelegate.h"
#include "model/Json.h"
#include "platform/map/MapView.h"
#include "platform/ui/Control.h"
#include "screens/maps/MapController.h"
#include "service/Network.h"
#include "support/MediaFixtures.h"
#include "support/UiTestHelpers.h"

namespace tq::test {

inline constexpr const char* kNativeMapThumbnail = "/public/media/thumbnails/frontenac.png";

// The thumbnail, blue-green so that it is seen in a screenshot, as the test web service serves it.
inline void serveNativeMapThumbnail(DesktopFixture& app) {
    app.service.reply(kNativeMapThumbnail, ScriptedReply::bytes(pngBytes(120, 80, [](int column, int row) {
                                                                    return Rgb{20, uint8_t(100 + row), uint8_t(120 + column)};
                                                                }), "image/png"));
}

// The fixture tour, each point's first content with the thumbnail above in its metadata, and no
// other content with one.
inline TourRef tourWithThumbnails() {
    auto json = nlohmann::json::parse(fixtureText("full-tour.json"))["results"][0];
    for (auto& point : json["poi"]) {
        bool first = true;
        for (auto& content : point["content"]) {
            auto metadata = nlohmann::json::parse(content["metadata"].get<std::string>());
            metadata.erase("thumbnailUrl");
            if (first) metadata["thumbnailUrl"] = std::string("https://") + kFixtureMediaHost + kNativeMapThumbnail;
            content["metadata"] = metadata.dump();
            first = false;
        }
    }
    auto tour = decodeJson<TourRef>(json.dump());
    EXPECT_TRUE(tour.ok()) << tour.error();
    return tour.ok() ? *tour : nullptr;
}

// The fixture tour's points spread over a few kilometres, so that the fit reaches the map's edges
// (points closer together are shown over a street's width at least), with pin 1, on which the map
// centres when it opens, in the middle.
inline TourRef spreadTour() {
    auto tour = tourWithThumbnails();
    const std::map<std::string, std::pair<const char*, const char*>> places = {
        {"Place Royale", {"46.815", "-71.210"}},
        {"Château Frontenac", {"46.800", "-71.230"}},
        {"Quartier Petit-Champlain", {"46.830", "-71.190"}}};
    for (const auto& point : tour && tour->poi ? *tour->poi : std::vector<PointOfInterestRef>{}) {
        auto place = places.find(point->poi_name.value_or(""));
        if (place == places.end()) continue;
        point->lat = place->second.first;
        point->long_ = place->second.second;
    }
    return tour;
}

// Opens the native map of `tour` from the storyboard `board` ("Main" on a phone, "Main-ipad" on
// a tablet), in `language`, and lets its appearance run: the pins are fitted and pin 1 is selected.
inline std::shared_ptr<MapController> openNativeMap(DesktopFixture& app, const std::string& board, TourRef tour,
                                                    LanguageIndex language = kFrench) {
    app.env->shared<AppDelegate>().didFinishLaunching();
    useLanguage(app.env->shared<AppDelegate>(), language);
    app.env->shared<Network>().currentTour = std::move(tour);
    app.env->settings().setBool("PopUp-MapHand-Showed", true);  // a returning visitor: no hint over the map
    auto screen = StoryboardRegistry::shared().named(board)->instantiate<MapController>("MapController");
    EXPECT_TRUE(screen);
    if (!screen) return nullptr;
    app.open(showInWindow(std::make_shared<NavigationController>(screen)));
    app.env.advance(2.0);
    app.turn();
    return screen;
}

inline GtkWidget* mappedNamed(GtkWidget* root, const std::string& name) {
    return root ? findWidget(root, [&](GtkWidget* w) { return gtk_widget_get_mapped(w) && name == gtk_widget_get_name(w); })
                : nullptr;
}

// Whether the selected pin's callout shows the point's picture.
inline bool calloutPictureDrawn(GtkWidget* map) {
    return mappedNamed(mappedNamed(map, "tq-map-callout"), "tq-callout-picture") != nullptr;
}

inline std::vector<GtkWidget*> mapMarkers(GtkWidget* map) {
    std::vector<GtkWidget*> markers;
    findWidget(map, [&](GtkWidget* w) {
        if (gtk_widget_get_mapped(w) && std::string(gtk_widget_get_name(w)) == "tq-map-marker") markers.push_back(w);
        return false;
    });
    return markers;
}

// What is wrong with where `item` (a pin or the callout) lies: past the map's edges, or under
// one of the screen's controls drawn over the map. Nothing when it lies whole in sight.
inline std::vector<std::string> placementFaults(DesktopFixture& app, MapController& screen, GtkWidget* item,
                                                const std::string& name) {
    std::vector<std::string> faults;
    GtkWidget* root = app.desktop->screen();
    GtkWidget* map = app.widgetOf(*screen.map);
    graphene_rect_t box, room;
    if (!item || !gtk_widget_compute_bounds(item, root, &box) || !gtk_widget_compute_bounds(map, root, &room)) {
        return {name + " is not drawn"};
    }
    const float x = box.origin.x, y = box.origin.y, right = x + box.size.width, bottom = y + box.size.height;
    if (x < room.origin.x - 1 || y < room.origin.y - 1 || right > room.origin.x + room.size.width + 1 ||
        bottom > room.origin.y + room.size.height + 1) {
        faults.push_back(name + " runs past the map's edges");
    }
    std::function<void(View&)> visit = [&](View& view) {
        if (view.isHidden() || view.alpha() < 0.01 || &view == screen.map.get()) return;
        GtkWidget* control = dynamic_cast<Control*>(&view) ? app.widgetOf(view) : nullptr;
        graphene_rect_t at;
        if (control && gtk_widget_get_mapped(control) && gtk_widget_compute_bounds(control, root, &at)) {
            const float across = std::min(right, at.origin.x + at.size.width) - std::max(x, at.origin.x);
            const float down = std::min(bottom, at.origin.y + at.size.height) - std::max(y, at.origin.y);
            if (across > 1 && down > 1) faults.push_back(name + " lies under " + view.identifier());
        }
        for (const auto& child : view.subviews()) visit(*child);
    };
    visit(screen.view());
    return faults;
}

}  // namespace tq::test
