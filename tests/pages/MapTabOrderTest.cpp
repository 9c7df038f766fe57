// The order in which the window's keyboard script (page-focus.js) walks the map pages, in the
// headless browser: the controls drawn over a map's top come before its pins, the pins go as the
// page means them to be read, and an open popup's controls come right after its pin.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "screens/browse/WorldMapBridge.h"
#include "screens/maps/MapPageCalls.h"
#include "support/HeadlessBrowser.h"
#include "support/ScenarioResult.h"

namespace tq::test {
namespace {

using nlohmann::json;

// Every stop of a walk with Tab from the page's first control to past its last, named as a person
// reads it: "pin N" for a tour map's numbered pin, "map" for the world map itself, else the
// element's role (or tag) and its name.
const char* const kWalk = R"(
function loadPageFocus() {
  return new Promise(function (done) {
    var script = document.createElement('script');
    script.src = 'page-focus.js';
    script.onload = done;
    document.head.appendChild(script);
  });
}
function named(element) {
  var pins = window.TourMap ? TourMap.describe().markers : [];
  if (pins.indexOf(element) >= 0) { return 'pin ' + (pins.indexOf(element) + 1); }
  if (element.id === 'map') { return 'map'; }
  return (element.getAttribute('role') || element.tagName.toLowerCase()) + ' ' +
    (element.title || element.getAttribute('aria-label') || element.textContent.trim());
}
function walk() {
  var seen = [];
  for (var step = 'first'; seen.length < 20 && tqPageFocus.move(step) === 'inside'; step = 'next') {
    seen.push(named(document.activeElement));
  }
  return seen;
}
)";

struct OrderCase {
    const char* name;
    const char* page;
    std::string initialize;  // the call text the screen evaluates
    const char* opened;      // a script expression: the pin whose popup the walk opens
    std::vector<std::string> closed, open;
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }

std::string worldMapCall() {
    auto tour = [](const char* id, const char* title, const char* lat, const char* lng) {
        return PoiMap{id, title, std::nullopt, lat, lng, std::nullopt, std::nullopt};
    };
    // Handed over out of reading order; two share a line, and the east one comes first.
    auto markers = worldMapMarkersJson({tour("4", "Sud", "38.0", "0.0"), tour("2", "Nord-est", "50.0", "20.0"),
                                        tour("3", "Centre", "45.0", "5.0"), tour("1", "Nord-ouest", "50.0", "-10.0")});
    return markers ? worldMapInitializeCall(*markers, "tiles/{z}/{x}/{y}.png", true) : "";
}

// Three points of Quebec City, numbered as the tour goes (not as they lie from north to south).
std::string webMapCall() {
    auto point = [](const char* id, const char* name, const char* lat, const char* lng) {
        return json{{"poi_id", id}, {"poi_name", name}, {"lat", lat}, {"long", lng}, {"content", json::array()}};
    };
    json tour{{"circuit_id", "418"}, {"use_custom_map", "0"}, {"poi_count", "3"}, {"min_zoom", "13"}, {"max_zoom", "18"},
              {"poi", json::array({point("9003", "Place Royale", "46.8126", "-71.2031"),
                                   point("9001", "Château Frontenac", "46.8119", "-71.2049"),
                                   point("9002", "Quartier Petit-Champlain", "46.8130", "-71.2025")})}};
    return mapPage::initializeMap(tour.dump(), true, "fr", "tiles/{z}/{x}/{y}.png");
}

class MapTabOrder : public ::testing::TestWithParam<OrderCase> {};

// Tab from the page's start: the map (where it takes the focus), the controls over the map's top,
// the pins, the controls at its foot; once a pin's popup is open, its controls right after the pin.
TEST_P(MapTabOrder, TopControlsComeBeforeThePinsAndAnOpenPopupRightAfterItsPin) {
    const OrderCase& c = GetParam();
    ASSERT_FALSE(c.initialize.empty());
    PageHarness page(TQ_TEST_BUNDLE_DIR, c.page);
    page.copyIn(std::filesystem::path(TQ_TEST_SOURCE_DIR) / "src/desktop/engines/webkit/page-focus.js");
    BrowserOptions options;
    options.windowWidth = 1024, options.windowHeight = 640;
    auto r = scenarioResult(page.run(std::string(kWalk) + R"(
harness.scenario(async function () {
  await loadPageFocus();
  harness.call()" + json(c.initialize).dump() + R"();
  await harness.wait(1500);
  var closed = walk();
  document.activeElement.blur();
  var pin = )" + c.opened + R"(;
  harness.tap(pin);
  await harness.wait(1000);
  return { closed: closed, open: walk() };
});)",
                                              options));
    EXPECT_EQ(r["closed"], json(c.closed));
    EXPECT_EQ(r["open"], json(c.open));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, MapTabOrder,
    ::testing::Values(
        OrderCase{"WorldMap", "worldmap.html", worldMapCall(),
                  "Array.prototype.filter.call(document.querySelectorAll('.leaflet-marker-icon'), "
                  "function (m) { return m.title === 'Centre'; })[0]",
                  {"map", "button Zoom in", "button Zoom out", "img Nord-ouest", "img Nord-est", "img Centre", "img Sud",
                   "a A JS library for interactive maps"},
                  {"map", "button Zoom in", "button Zoom out", "img Nord-ouest", "img Nord-est", "img Centre",
                   "link Centre\u203A", "a \u00D7", "img Sud", "a A JS library for interactive maps"}},
        OrderCase{"WebMap", "main.html", webMapCall(), "TourMap.describe().markers[1]",
                  {"button Couper l'audio", "pin 1", "pin 2", "pin 3"},
                  {"button Couper l'audio", "pin 1", "pin 2", "button Voir le contenu", "pin 3"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// A screen reader reads the web map's pins as buttons named by their number and point, in the
// page's language, also once another point is chosen (its pins are drawn again).
TEST(MapPins, AreReadAsButtonsNamedByTheirPoint) {
    PageHarness page(TQ_TEST_BUNDLE_DIR, "main.html");
    BrowserOptions options;
    options.windowWidth = 1024, options.windowHeight = 640;
    auto r = scenarioResult(page.run(R"(
function read() {
  return TourMap.describe().markers.map(function (m) {
    return m.getAttribute('role') + ' ' + m.getAttribute('aria-label');
  });
}
harness.scenario(async function () {
  harness.call()" + json(webMapCall()).dump() + R"();
  await harness.wait(1500);
  var first = read();
  harness.tap(TourMap.describe().markers[1]);
  await harness.wait(1000);
  return { first: first, chosen: read() };
});)",
                                     options));
    const json expected = {"button Point 1, Place Royale", "button Point 2, Ch\u00e2teau Frontenac",
                           "button Point 3, Quartier Petit-Champlain"};
    EXPECT_EQ(r["first"], expected);
    EXPECT_EQ(r["chosen"], expected);
}

}  // namespace
}  // namespace tq::test
