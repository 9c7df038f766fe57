#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "AccessibleNames.h"
#include "DesktopFixture.h"
#include "NativeMapScene.h"
#include "PointerClicks.h"
#include "app/AppDelegate.h"
#include "model/Json.h"
#include "platform/location/LocationService.h"
#include "platform/map/MapView.h"
#include "screens/maps/MapController.h"
#include "screens/maps/PoiAnnotation.h"
#include "screens/tour/ContentController.h"
#include "service/Network.h"
#include "support/MediaFixtures.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

constexpr const char* kThumbnailPath = "/public/media/thumbnails/frontenac.png";

// A map pixel that is blue-green, so that the callout's picture is seen in the screenshot.
std::string thumbnail() {
    return pngBytes(120, 80, [](int column, int row) { return Rgb{20, uint8_t(100 + row), uint8_t(120 + column)}; });
}

GtkWidget* named(GtkWidget* root, const std::string& name) {
    return findWidget(root, [&](GtkWidget* w) { return gtk_widget_get_mapped(w) && name == gtk_widget_get_name(w); });
}

std::string labelText(GtkWidget* root, const std::string& name) {
    GtkWidget* label = named(root, name);
    return label && GTK_IS_LABEL(label) ? gtk_label_get_text(GTK_LABEL(label)) : "";
}

// The native map of the fixture tour: a click on a pin brings up its callout above it with the
// point's title, its number and its picture (loaded after the callout is up), and a click on the
// callout's accessory goes through the map view's accessory tap, so the screen opens that point.
TEST(MapCalloutTest, APinsCalloutShowsItsPictureAndItsAccessoryOpensThePoint) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    auto json = nlohmann::json::parse(fixtureText("full-tour.json"))["results"][0];
    for (auto& point : json["poi"]) {
        point["content"][0]["content_thumbnailUrl"] = std::string("https://") + kFixtureMediaHost + kThumbnailPath;
    }
    app.service.reply(kThumbnailPath, ScriptedReply::bytes(thumbnail(), "image/png"));
    auto tour = decodeJson<TourRef>(json.dump());
    ASSERT_TRUE(tour.ok()) << tour.error();
    app.env->shared<AppDelegate>().didFinishLaunching();
    app.env->shared<Network>().currentTour = *tour;
    app.env->settings().setBool("PopUp-MapHand-Showed", true);  // a returning visitor: no hint over the map
    auto screen = StoryboardRegistry::shared().named("Main-ipad")->instantiate<MapController>("MapController");
    ASSERT_TRUE(screen);
    auto nav = std::make_shared<NavigationController>(screen);
    app.open(showInWindow(nav));
    app.env.advance(2.0);
    app.turn();
    ASSERT_TRUE(screen->map);
    GtkWidget* map = app.widgetOf(*screen->map);
    ASSERT_TRUE(map);

    // The first pin (the screen selects it at first: unselected here, to be clicked).
    auto pin = screen->map->annotations().front();
    ASSERT_TRUE(pin->title());
    screen->map->deselectAnnotation(pin, false);
    app.turn();
    EXPECT_FALSE(named(map, "tq-map-callout")) << "a callout without a selected pin";
    GtkWidget* marker = findWidget(map, [&](GtkWidget* w) {
        const char* tip = gtk_widget_get_tooltip_text(w);
        return std::string(gtk_widget_get_name(w)) == "tq-map-marker" && tip && *pin->title() == tip;
    });
    ASSERT_TRUE(marker);
    ASSERT_TRUE(clickWidget(marker)) << "xdotool could not click";
    ASSERT_TRUE(app.waitFor([&] {
        const auto& selected = screen->map->selectedAnnotations();
        return std::find(selected.begin(), selected.end(), pin) != selected.end();
    })) << "the click did not select the pin";
    app.settle();

    GtkWidget* callout = named(map, "tq-map-callout");
    ASSERT_TRUE(callout) << "no callout for the selected pin";
    EXPECT_EQ(labelText(callout, "tq-callout-title"), *pin->title());
    EXPECT_EQ(labelText(callout, "tq-callout-subtitle"), pin->subtitle().value_or(""));
    EXPECT_TRUE(app.waitFor([&] {
        app.env.settle();
        return named(named(map, "tq-map-callout"), "tq-callout-picture") != nullptr;
    })) << "the point's picture is not drawn in its callout";
    app.turn();
    callout = named(map, "tq-map-callout");
    // The photo says nothing the callout does not: a screen reader is not given it (by its class).
    char* read = gtk_test_accessible_check_state(GTK_ACCESSIBLE(named(callout, "tq-callout-picture")),
                                                 GTK_ACCESSIBLE_STATE_HIDDEN, TRUE);
    EXPECT_EQ(read, nullptr) << "the callout's photo is read: " << read;
    g_free(read);
    marker = findWidget(map, [&](GtkWidget* w) {
        const char* tip = gtk_widget_get_tooltip_text(w);
        return std::string(gtk_widget_get_name(w)) == "tq-map-marker" && tip && *pin->title() == tip;
    });
    graphene_rect_t card, balloon;
    ASSERT_TRUE(gtk_widget_compute_bounds(callout, map, &card));
    ASSERT_TRUE(gtk_widget_compute_bounds(marker, map, &balloon));
    EXPECT_LE(card.origin.y + card.size.height, balloon.origin.y + balloon.size.height / 2) << "not above its pin";
    EXPECT_LT(card.origin.x, balloon.origin.x + balloon.size.width / 2);
    EXPECT_GT(card.origin.x + card.size.width, balloon.origin.x + balloon.size.width / 2);
    EXPECT_TRUE(writeScreenshot(app.desktop->screen(), "native-map-callout-tablet"));

    GtkWidget* accessory = named(callout, "tq-callout-left");
    ASSERT_TRUE(accessory) << "the callout's accessory button is not drawn";
    app.mirror().startRecording();
    ASSERT_TRUE(clickWidget(accessory)) << "xdotool could not click";
    std::shared_ptr<ContentController> content;
    EXPECT_TRUE(app.waitFor([&] {
        content = std::dynamic_pointer_cast<ContentController>(nav->topViewController());
        return content != nullptr;
    })) << "the accessory did not open the point";
    ASSERT_TRUE(content);
    const auto& point = *std::dynamic_pointer_cast<PoiAnnotation>(pin)->poi;
    ASSERT_TRUE(point.content);
    ASSERT_EQ(content->contents.size(), point.content->size()) << "another point was opened";
    EXPECT_EQ(content->contents.front()->content_id, point.content->front()->content_id);
    app.turn();
    for (const auto& d : app.mirror().differences()) ADD_FAILURE() << d;
    for (const auto& v : app.mirror().changedButNotRendered()) ADD_FAILURE() << v << ": changed but not drawn again";
}

// The callout is up before its picture has come, and is made again (the pin let go and chosen
// again) while the picture is still on its way: once the reply comes, the picture is drawn in the
// callout shown then, with nothing else moving on the map.
TEST(MapCalloutTest, APictureThatComesAfterItsCalloutWasMadeAgainIsDrawnInIt) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    auto held = ScriptedReply::bytes(thumbnail(), "image/png");
    held.gate = "thumbnail";
    app.service.reply(kNativeMapThumbnail, held);
    auto screen = openNativeMap(app, "Main-ipad", tourWithThumbnails());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(app.service.waitUntilHeld("thumbnail")) << "the map did not ask for the picture";
    GtkWidget* map = app.widgetOf(*screen->map);
    ASSERT_EQ(screen->map->selectedAnnotations().size(), 1u);
    auto pin = screen->map->selectedAnnotations().front();
    ASSERT_TRUE(mappedNamed(map, "tq-map-callout")) << "no callout for pin 1";
    EXPECT_FALSE(calloutPictureDrawn(map)) << "a picture before its reply";

    screen->map->deselectAnnotation(pin, false);
    app.turn();
    EXPECT_FALSE(mappedNamed(map, "tq-map-callout"));
    screen->map->selectAnnotation(pin, false);
    app.turn();
    ASSERT_TRUE(mappedNamed(map, "tq-map-callout")) << "the callout was not made again";

    app.service.release("thumbnail");
    EXPECT_TRUE(app.waitFor([&] { return calloutPictureDrawn(map); })) << "the point's picture is not drawn in its callout";
}

// Read by a screen reader, pin 1's callout is met once: as its button, named in the interface
// language for what it does with the point's name, apart from the pin, which reads as the point;
// the callout's title, number and picture are not read again beside it.
TEST(MapCalloutTest, TheCalloutIsReadOnceAsItsButtonThatShowsThePoint) {
    const struct {
        const char* name;
        LanguageIndex language;
        const char* button;
    } cases[] = {{"French", kFrench, "Afficher Place Royale"},
                 {"Spanish", kSpanish, "Mostrar Place Royale"},
                 {"English", kEnglish, "Show Place Royale"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopFixture app(desktop::DeviceChoice::tablet());
        serveNativeMapThumbnail(app);
        auto screen = openNativeMap(app, "Main-ipad", tourWithThumbnails(), c.language);
        ASSERT_TRUE(screen);
        GtkWidget* map = app.widgetOf(*screen->map);
        ASSERT_TRUE(app.waitFor([&] { return calloutPictureDrawn(map); })) << "pin 1's callout shows no picture";
        app.turn();
        GtkWidget* callout = mappedNamed(map, "tq-map-callout");
        ASSERT_TRUE(callout);
        GtkWidget* button = findWidget(callout, [](GtkWidget* w) { return GTK_IS_BUTTON(w) && gtk_widget_get_mapped(w); });
        ASSERT_TRUE(button) << "the callout has no button";
        EXPECT_TRUE(gtk_test_accessible_has_role(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_ROLE_BUTTON));
        EXPECT_TRUE(inAccessibleTree(button));
        EXPECT_EQ(accessibleName(button), c.button);
        const auto& pin = screen->map->selectedAnnotations();
        ASSERT_EQ(pin.size(), 1u);
        GtkWidget* marker = findWidget(map, [&](GtkWidget* w) {
            const char* tip = gtk_widget_get_tooltip_text(w);
            return std::string(gtk_widget_get_name(w)) == "tq-map-marker" && tip && pin.front()->title() == tip;
        });
        ASSERT_TRUE(marker);
        EXPECT_NE(accessibleName(marker), accessibleName(button)) << "the callout's button reads as its pin";
        // Nothing else of the card is given to a screen reader: no text, no picture.
        for (GtkWidget* read : mappedWidgets({callout}, [&](GtkWidget* w) {
                 return w != button && !gtk_widget_is_ancestor(w, button) && inAccessibleTree(w) &&
                        (GTK_IS_LABEL(w) || GTK_IS_PICTURE(w) || GTK_IS_BUTTON(w));
             })) {
            ADD_FAILURE() << gtk_widget_get_name(read) << " is read beside the callout's button"
                          << (GTK_IS_LABEL(read) ? std::string(": ") + gtk_label_get_text(GTK_LABEL(read)) : "");
        }
    }
}

// Whether any point of `widget` that lies outside `frame` (in `root`'s coordinates) is still
// reached by a click there: drawn over what lies around the map.
bool reachedOutside(GtkWidget* root, GtkWidget* widget, const graphene_rect_t& frame) {
    graphene_rect_t box;
    if (!gtk_widget_compute_bounds(widget, root, &box)) return false;
    for (double x = box.origin.x + 2; x < box.origin.x + box.size.width - 1; x += 6) {
        for (double y = box.origin.y + 2; y < box.origin.y + box.size.height - 1; y += 6) {
            const graphene_point_t at = GRAPHENE_POINT_INIT(float(x), float(y));
            if (graphene_rect_contains_point(&frame, &at)) continue;
            GtkWidget* top = gtk_widget_pick(root, x, y, GTK_PICK_DEFAULT);
            if (top && (top == widget || gtk_widget_is_ancestor(top, widget))) return true;
        }
    }
    return false;
}

// The native map on the tablet after "Locate me", close around the visitor: the visitor's
// position is drawn; pins and the callout are drawn within the map, not over the bars and buttons
// around it; the callout's picture is as tall as its view's constraint; and a click on the map
// away from the pins closes the callout.
TEST(MapCalloutTest, AfterLocateMeTheMapShowsThePositionKeepsItsPinsInsideAndClosesItsCalloutOnAClick) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    auto json = nlohmann::json::parse(fixtureText("full-tour.json"))["results"][0];
    for (auto& point : json["poi"]) {
        point["content"][0]["content_thumbnailUrl"] = std::string("https://") + kFixtureMediaHost + kThumbnailPath;
    }
    // A large picture, as a point's own thumbnail may be.
    app.service.reply(kThumbnailPath, ScriptedReply::bytes(pngBytes(390, 520, [](int, int row) {
                                                             return Rgb{20, uint8_t(row / 4), 160};
                                                         }), "image/png"));
    auto tour = decodeJson<TourRef>(json.dump());
    ASSERT_TRUE(tour.ok()) << tour.error();
    app.env->shared<AppDelegate>().didFinishLaunching();
    app.env->shared<Network>().currentTour = *tour;
    app.env->settings().setBool("PopUp-MapHand-Showed", true);
    auto& location = app.env->shared<LocationService>().driver();
    location.setAuthorizationStatus(LocationAuthorizationStatus::authorizedWhenInUse);
    auto screen = StoryboardRegistry::shared().named("Main-ipad")->instantiate<MapController>("MapController");
    ASSERT_TRUE(screen);
    auto nav = std::make_shared<NavigationController>(screen);
    app.open(showInWindow(nav));
    app.env.advance(2.0);
    app.turn();

    ASSERT_TRUE(clickWidget(app.widgetOf(*screen->btnLocate))) << "xdotool could not click";
    ASSERT_TRUE(app.waitFor([&] { return screen->map->showsUserLocation(); })) << "Locate me did not follow the visitor";
    // Beside the second point: the map closes in on it and the other pins lie past the map's edges.
    ASSERT_TRUE(location.deliverLocation(46.8121, -71.2046)) << "nothing wanted the position";
    app.env.advance(2.0);
    app.settle();
    GtkWidget* map = app.widgetOf(*screen->map);
    ASSERT_TRUE(map);
    EXPECT_TRUE(app.waitFor([&] {
        app.env.settle();
        return named(map, "tq-map-user-location") != nullptr;
    })) << "the visitor's position is not drawn";

    auto pin = screen->map->selectedAnnotations().empty() ? screen->map->annotations().front()
                                                           : screen->map->selectedAnnotations().front();
    if (screen->map->selectedAnnotations().empty()) screen->map->selectAnnotation(pin, false);
    EXPECT_TRUE(app.waitFor([&] {
        app.env.settle();
        return named(named(map, "tq-map-callout"), "tq-callout-picture") != nullptr;
    })) << "the point's picture is not drawn in its callout";
    app.turn();
    const auto png = app.screenshot("native-map-located-tablet");

    GtkWidget* root = app.desktop->screen();
    graphene_rect_t frame;
    ASSERT_TRUE(gtk_widget_compute_bounds(map, root, &frame));
    GtkWidget* callout = named(map, "tq-map-callout");
    ASSERT_TRUE(callout);
    EXPECT_FALSE(reachedOutside(root, callout, frame)) << "the callout is drawn past the map";
    std::vector<GtkWidget*> markers;
    std::function<void(GtkWidget*)> collect = [&](GtkWidget* w) {
        if (std::string(gtk_widget_get_name(w)) == "tq-map-marker") markers.push_back(w);
        for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) collect(c);
    };
    collect(map);
    EXPECT_EQ(markers.size(), screen->map->annotations().size() - 1) << "a pin for each point (the position aside)";
    for (GtkWidget* marker : markers) EXPECT_FALSE(reachedOutside(root, marker, frame)) << "a pin is drawn past the map";
    GtkWidget* picture = named(callout, "tq-callout-picture");
    ASSERT_TRUE(picture);
    EXPECT_LE(gtk_widget_get_height(picture), 151) << "the callout's picture is taller than its view's 150 points";

    // A click on the map itself, where no pin, callout or button lies over it.
    std::optional<graphene_point_t> bare;
    for (double y = 40; y < frame.size.height - 40 && !bare; y += 20) {
        for (double x = 40; x < frame.size.width - 40 && !bare; x += 20) {
            GtkWidget* top = gtk_widget_pick(root, frame.origin.x + x, frame.origin.y + y, GTK_PICK_DEFAULT);
            if (!top || !(top == map || gtk_widget_is_ancestor(top, map))) continue;
            bool onPin = false;
            for (GtkWidget* w = top; w && w != map; w = gtk_widget_get_parent(w)) {
                const std::string name = gtk_widget_get_name(w);
                onPin = onPin || name == "tq-map-marker" || name == "tq-map-callout" || name == "tq-map-user-location";
            }
            if (!onPin) bare = graphene_point_t{float(x), float(y)};
        }
    }
    ASSERT_TRUE(bare) << "no bare spot on the map";
    ASSERT_TRUE(clickAt(map, bare->x, bare->y)) << "xdotool could not click";
    EXPECT_TRUE(app.waitFor([&] { return screen->map->selectedAnnotations().empty(); }))
        << "a click on the map did not close the callout";
    app.turn();
    EXPECT_FALSE(named(map, "tq-map-callout")) << "the callout is still drawn";
}

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
