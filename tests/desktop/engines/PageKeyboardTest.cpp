// The pages WebKitGTK draws in the window, used with the keyboard alone: Tab takes the focus into a
// page at its place among the screen's controls, through its pins, links and buttons, and out again
// to the next control; Return and Space open what a click opens.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DesktopFixture.h"
#include "PointerClicks.h"
#include "WebMapScene.h"
#include "app/AppDelegate.h"
#include "desktop/input/KeyboardFocus.h"
#include "desktop/engines/InstallEngines.h"
#include "platform/services/SystemURLOpener.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/web/WebView.h"
#include "screens/browse/ParameterDetailViewController.h"
#include "screens/browse/SearchController.h"
#include "screens/maps/MapLeafletController.h"
#include "screens/tour/ContentController.h"
#include "screens/tour/TourDetailController.h"
#include "service/Network.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {

// What holds the focus inside the page: "pin N" for a tour map's pin, "map" for the world map
// itself, else the element's role (or tag) and its name; "none" when nothing does. A focused element
// that shows no ring a person sees (an outline of 2 pixels or more) says so.
const char* const kFocusedInPage = R"((function () {
  var a = document.activeElement;
  if (!a || a === document.body) { return 'none'; }
  var pins = window.TourMap ? TourMap.describe().markers : [];
  var name = pins.indexOf(a) >= 0 ? 'pin ' + (pins.indexOf(a) + 1)
    : a.id === 'map' ? 'map'
    : (a.getAttribute('role') || a.tagName.toLowerCase()) + ' ' + (a.title || a.getAttribute('aria-label') || a.textContent.trim());
  var style = window.getComputedStyle(a);
  var ring = a.matches(':focus-visible') && style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2;
  return ring ? name : name + ' (no ring)';
})())";

// The application in the window with WebKitGTK drawing its pages. Addresses the application hands
// to the desktop are recorded only.
class PageKeyboardTest : public ::testing::Test {
protected:
    PageKeyboardTest() : app(desktop::DeviceChoice::tablet()) {
        desktop::EngineOptions options;
        options.audioSink = "fakesink sync=true";
        desktop::installEngines(app.env.env(), options);
        app.env->shared<SystemURLOpener>().setHandOff({});
    }

    GtkWidget* window() { return GTK_WIDGET(app.desktop->gtkWindow()); }
    GtkWidget* focus() { return gtk_root_get_focus(GTK_ROOT(window())); }
    bool focusIn(GtkWidget* widget) { return widget && focus() && (widget == focus() || gtk_widget_is_ancestor(focus(), widget)); }

    // The page's answer to `script`, as text; asked again until it is `wanted` (when given).
    std::string ask(WebView& web, const std::string& script, const std::string& wanted = {}, double seconds = 10.0) {
        // Shared with the answer, which may come after the wait has ended.
        auto answer = std::make_shared<std::optional<std::string>>();
        auto asking = std::make_shared<bool>(false);
        app.waitFor([&] {
            if (*asking) return false;
            if (*answer && (wanted.empty() || **answer == wanted)) return true;
            *asking = true;
            web.evaluateJavaScript(script, [answer, asking](const ScriptValue& value, const std::optional<WebError>& error) {
                *answer = error ? "error: " + error->description : describeScriptValue(value);
                *asking = false;
            });
            return false;
        }, seconds);
        return answer->value_or("no answer");
    }

    // Presses `key` and waits until the page says `focused` holds its focus (with the window's focus
    // on the page).
    void pressInPage(WebView& web, const std::string& key, const std::string& focused) {
        SCOPED_TRACE(key + " to " + focused);
        ASSERT_TRUE(pressKeys(window(), {key})) << "xdotool could not press " << key;
        GtkWidget* page = app.widgetOf(web);
        EXPECT_TRUE(app.waitFor([&] { return focusIn(page); })) << "the page does not hold the focus";
        EXPECT_EQ(ask(web, kFocusedInPage, focused), focused);
    }

    // Presses `key` and waits until `widget` (a control of the screen) holds the focus, the page none.
    void pressOutOfPage(WebView& web, const std::string& key, GtkWidget* widget, const std::string& what) {
        SCOPED_TRACE(key + " to " + what);
        ASSERT_TRUE(pressKeys(window(), {key})) << "xdotool could not press " << key;
        EXPECT_TRUE(app.waitFor([&] { return focusIn(widget); }))
            << "the focus is on " << (focus() ? G_OBJECT_TYPE_NAME(focus()) : "nothing");
        EXPECT_EQ(ask(web, kFocusedInPage), "none");
    }

    // Tabs from wherever the focus is until `widget` holds it; false when Tab never reaches it.
    bool tabTo(GtkWidget* widget) {
        for (int tabs = 0; tabs < 40 && !focusIn(widget); ++tabs) {
            if (!pressKeys(window(), {"Tab"})) return false;
            app.waitFor([&] { return focusIn(widget); }, 1.0);
        }
        return focusIn(widget);
    }

    // The stops of the chain right before and after `web`'s page (null at an end).
    std::pair<GtkWidget*, GtkWidget*> stopsAround(WebView& web) {
        const auto stops = app.desktop->keyboardFocus().chain();
        const auto at = std::find(stops.begin(), stops.end(), app.widgetOf(web));
        if (at == stops.end()) return {nullptr, nullptr};
        return {at == stops.begin() ? nullptr : *(at - 1), at + 1 == stops.end() ? nullptr : *(at + 1)};
    }

    DesktopFixture app;
};

// The web map of a tour on the tablet, in French: Tab from the screen's controls reaches the silence
// button drawn over the map's top, then the first pin; Return opens its callout, whose button comes
// next; Tab goes on through the other pins and then leaves the page for the next control; Shift+Tab
// comes back the same way and leaves before the silence button; Return on "Voir le contenu" opens
// the point's contents.
TEST_F(PageKeyboardTest, TheWebMapsPinsAndCalloutAreReachedAndOpenedFromTheKeyboard) {
    auto map = openMap(app, false);
    ASSERT_TRUE(map);
    auto nav = app.navigation();
    WebView& web = *map->map;
    ASSERT_EQ(ask(web, "TourMap.describe().markers.filter(function (m) { return !!m; }).length", "3", 30.0), "3")
        << "the map page did not draw the tour's pins";
    app.turn();
    auto [before, after] = stopsAround(web);
    ASSERT_TRUE(before && after) << "the page is not a stop between two controls";

    ASSERT_TRUE(tabTo(before)) << "Tab never reached the control before the page";
    pressInPage(web, "Tab", "button Couper l'audio");
    // Where the focus stands inside the page, a screen reader reads the page, named as the screen
    // names it, not the engine's class.
    ASSERT_TRUE(focus());
    EXPECT_TRUE(gtk_test_accessible_has_role(GTK_ACCESSIBLE(focus()), GTK_ACCESSIBLE_ROLE_DOCUMENT))
        << "role " << gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(focus()));
    char* otherName = gtk_test_accessible_check_property(GTK_ACCESSIBLE(focus()), GTK_ACCESSIBLE_PROPERTY_LABEL, "Carte");
    EXPECT_EQ(otherName, nullptr) << "the page is named " << otherName;
    g_free(otherName);
    pressInPage(web, "Tab", "pin 1");
    app.screenshot("page-keys-map-pin-tablet");
    ASSERT_TRUE(pressKeys(window(), {"Return"}));
    EXPECT_EQ(ask(web, "document.querySelectorAll('.leaflet-popup .tq-show').length", "1"), "1") << "Return opened no callout";
    EXPECT_TRUE(app.waitFor([&] { return map->currentPoiIndex == 0; })) << "the pin's point was not chosen";
    pressInPage(web, "Tab", "button Voir le contenu");
    app.screenshot("page-keys-map-callout-tablet");
    for (const char* next : {"pin 2", "pin 3"}) pressInPage(web, "Tab", next);
    pressOutOfPage(web, "Tab", after, "the control after the page");

    for (const char* back : {"pin 3", "pin 2", "button Voir le contenu", "pin 1", "button Couper l'audio"}) {
        pressInPage(web, "shift+Tab", back);
    }
    pressOutOfPage(web, "shift+Tab", before, "the control before the page");

    pressInPage(web, "Tab", "button Couper l'audio");
    pressInPage(web, "Tab", "pin 1");
    pressInPage(web, "Tab", "button Voir le contenu");
    ASSERT_TRUE(pressKeys(window(), {"Return"}));
    ASSERT_TRUE(app.waitFor([&] { return std::dynamic_pointer_cast<ContentController>(nav->topViewController()) != nullptr; }))
        << "Return on the callout's button did not open the point's contents";

    // Back from the contents, the callout's button has the focus again, outlined, and Tab goes on
    // through the pins as before.
    app.env.advance(1.0);
    app.settle();
    ASSERT_TRUE(pressKeys(window(), {"Escape"}));
    ASSERT_TRUE(app.waitFor([&] { return nav->topViewController() == map; })) << "Escape did not go back to the map";
    app.env.advance(1.0);
    app.settle();
    EXPECT_TRUE(app.waitFor([&] { return focusIn(app.widgetOf(web)); })) << "the page does not hold the focus once back";
    EXPECT_EQ(ask(web, kFocusedInPage, "button Voir le contenu"), "button Voir le contenu");
    app.screenshot("page-keys-map-back-tablet");
    pressInPage(web, "Tab", "pin 2");
    pressInPage(web, "shift+Tab", "button Voir le contenu");
}

// The world map of the search screen on the tablet: Tab reaches the map, then the zoom buttons drawn
// over its top left, then the markers in reading order (the service hands them over in another);
// Return opens a marker's popup, whose tour link and close button come right after the marker;
// Return on the link opens the tour.
TEST_F(PageKeyboardTest, TheWorldMapsMarkerAndPopupLinkAreReachedAndOpenedFromTheKeyboard) {
    app.service.serveFixtureTours();
    app.service.reply("/public/webservice/getCountryWhereToursIOS/",
                      ScriptedReply::json(R"({"results": [], "status": "success"})"));
    app.service.reply("/public/webservice/getWorldMapPois/newApi/",
                      ScriptedReply::json(R"({"results": [)"
                                          R"({"circuit_id": "9111", "title": "Montréal", "lat": "45.5017", "long": "-73.5673"}, )"
                                          R"({"circuit_id": "9101", "title": "Annecy", "lat": "45.8992", "long": "6.1294"}, )"
                                          R"({"circuit_id": "418", "title": "Vieux-Québec", "lat": "46.8126", "long": "-71.2031"}], )"
                                          R"("status": "success"})"));
    app.launch();
    auto nav = app.navigation();
    ASSERT_TRUE(nav);
    app.env->shared<Network>().leafletLink = "file:///nonexistent/{z}/{x}/{y}.png";
    auto search = StoryboardRegistry::shared().named("Search-ipad")->instantiate<SearchController>("SearchController");
    ASSERT_TRUE(search);
    nav->pushViewController(search, false);
    app.settle();
    search->segmentTypeSearch->select(1);
    app.settle();
    WebView& web = *search->webView;
    ASSERT_EQ(ask(web, "document.querySelectorAll('.leaflet-marker-icon').length", "3", 30.0), "3")
        << "the world map did not draw its markers";
    app.turn();
    const auto before = stopsAround(web).first;
    ASSERT_TRUE(before) << "the world map is not a stop after a control";

    ASSERT_TRUE(tabTo(before)) << "Tab never reached the control before the page";
    pressInPage(web, "Tab", "map");
    // Pressed by the pointer, the map takes the focus as Leaflet gives it, with no ring; Tab goes on
    // from there.
    ASSERT_TRUE(clickAt(app.widgetOf(web), gtk_widget_get_width(app.widgetOf(web)) - 40, 40));
    EXPECT_EQ(ask(web, "document.activeElement.id + ' ' + getComputedStyle(document.activeElement).outlineStyle", "map none"),
              "map none");
    for (const char* next : {"button Zoom in", "button Zoom out", "img Vieux-Québec"}) pressInPage(web, "Tab", next);
    app.screenshot("page-keys-worldmap-marker-tablet");
    ASSERT_TRUE(pressKeys(window(), {"Return"}));
    EXPECT_EQ(ask(web, "document.querySelectorAll('.leaflet-popup .tq-tour').length", "1"), "1") << "Return opened no popup";
    pressInPage(web, "Tab", "link Vieux-Québec›");
    pressInPage(web, "Tab", "a ×");
    for (const char* next : {"img Annecy", "img Montréal"}) pressInPage(web, "Tab", next);
    for (const char* back : {"img Annecy", "a ×", "link Vieux-Québec›"}) pressInPage(web, "shift+Tab", back);
    app.screenshot("page-keys-worldmap-link-tablet");
    ASSERT_TRUE(pressKeys(window(), {"Return"}));
    ASSERT_TRUE(app.waitFor([&] { return std::dynamic_pointer_cast<TourDetailController>(nav->topViewController()) != nullptr; }))
        << "Return on the popup's link did not open the tour";

    // Back from the tour, the link that opened it has the focus again, outlined, and Tab goes on
    // through the markers as before.
    app.env.advance(1.0);
    app.settle();
    ASSERT_TRUE(pressKeys(window(), {"Escape"}));
    ASSERT_TRUE(app.waitFor([&] { return nav->topViewController() == search; })) << "Escape did not go back to the search";
    app.env.advance(1.0);
    app.settle();
    EXPECT_TRUE(app.waitFor([&] { return focusIn(app.widgetOf(web)); })) << "the page does not hold the focus once back";
    const std::string back = ask(web, kFocusedInPage, "link Vieux-Québec›");
    EXPECT_EQ(back, "link Vieux-Québec›");
    app.screenshot("page-keys-worldmap-back-tablet");
    pressInPage(web, "Tab", "a ×");
    pressInPage(web, "Tab", "img Annecy");
}

// An information page's links: Tab from the back button reaches the first link, then the next;
// Space and Return open them outside as a click does; Tab past the last leaves the page.
TEST_F(PageKeyboardTest, AnInformationPagesLinksAreReachedAndOpenedFromTheKeyboard) {
    app.env->shared<AppDelegate>().didFinishLaunching();
    auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    app.open(showInWindow(nav));
    auto page = StoryboardRegistry::shared().named("Settings-ipad")->instantiate<ParameterDetailViewController>(
        "ParameterDetailViewController");
    ASSERT_TRUE(page);
    page->textInfo = R"(<p>Écrivez-nous : <a href="https://www.trelvoquest.com/contact">contact</a></p>)"
                     R"(<p>Carte : <a href="https://www.openstreetmap.org/copyright">OpenStreetMap</a></p>)";
    page->titleInfo = "Contact";
    nav->pushViewController(page, false);
    app.settle();
    WebView& web = *page->webView;
    ASSERT_EQ(ask(web, "document.links.length", "2", 30.0), "2") << "the page did not load";
    app.turn();
    const auto before = stopsAround(web).first;
    ASSERT_TRUE(before) << "the page is not a stop after the back button";

    ASSERT_TRUE(tabTo(before)) << "Tab never reached the back button";
    pressInPage(web, "Tab", "a contact");
    app.screenshot("page-keys-information-link-tablet");
    pressInPage(web, "Tab", "a OpenStreetMap");
    const auto& opened = UiApplication::shared().openedAddresses();
    ASSERT_TRUE(pressKeys(window(), {"space"}));
    EXPECT_TRUE(app.waitFor([&] { return !opened.empty() && opened.back() == "https://www.openstreetmap.org/copyright"; }))
        << "Space on a link did not open it";
    pressInPage(web, "shift+Tab", "a contact");
    ASSERT_TRUE(pressKeys(window(), {"Return"}));
    EXPECT_TRUE(app.waitFor([&] { return opened.size() == 2 && opened.back() == "https://www.trelvoquest.com/contact"; }))
        << "Return on a link did not open it";
    pressInPage(web, "Tab", "a OpenStreetMap");
    ASSERT_TRUE(pressKeys(window(), {"Tab"}));
    EXPECT_TRUE(app.waitFor([&] { return !focusIn(app.widgetOf(web)) && focus(); })) << "Tab did not leave the page";
    EXPECT_EQ(opened.size(), 2u);
}

}  // namespace
}  // namespace tq::test
