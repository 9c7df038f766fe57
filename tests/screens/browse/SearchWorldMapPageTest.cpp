// worldmap.html in the headless browser, driven with the exact texts the search screen evaluates.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "screens/browse/WorldMapBridge.h"
#include "support/HeadlessBrowser.h"
#include "support/ScenarioResult.h"
#include "support/TestPng.h"

namespace tq::test {
namespace {

PoiMap marker(std::optional<std::string> id, std::optional<std::string> title, std::optional<std::string> lat,
              std::optional<std::string> lng, std::optional<std::string> head = std::nullopt) {
    return PoiMap{std::move(id), std::move(title), std::nullopt, std::move(lat), std::move(lng), std::move(head), std::nullopt};
}

// The scenario's calls, as JavaScript string literals of the texts the screen evaluates.
std::string call(const std::string& text) { return "harness.call(" + javaScriptStringLiteral(text) + ")"; }

// Scenario lines after the map's initialisation. The browser draws next to no frames in virtual
// time, so an animated pan would not end: the map's pans are made at once, where their animation
// would have ended.
constexpr const char* kPansAtOnce = R"(;
  var panBy = map.panBy;
  map.panBy = function (offset, options) { return panBy.call(this, offset, L.extend({}, options, { animate: false })); };)";

// Runs `steps` (a scenario's body) on the phone's page (or the tablet's) initialised with `markers`,
// its pans made at once, beside a picture "arrived.png" the steps may hand to a popup as the one it
// waited for.
PageHarness::Result runWithPicture(const std::string& markers, const std::string& steps, bool tablet = false) {
    PageHarness page(TQ_TEST_BUNDLE_DIR, "worldmap.html");
    page.writeFile("arrived.png", makePng(300, 200, [](int, int) { return Rgba{40, 120, 200, 255}; }));
    BrowserOptions options;
    if (tablet) options.windowWidth = 1024, options.windowHeight = 640;
    return page.run(R"(
harness.scenario(async function () {
  )" + call(worldMapInitializeCall(markers, "tiles/{z}/{x}/{y}.png", tablet)) + kPansAtOnce + steps + "\n});",
                    options);
}

// What the scenarios read of the page: whether an element lies whole in the map, and the
// map's controls (zoom buttons, attribution) an element lies under.
constexpr const char* kPlacement = R"(
  var mapBox = document.getElementById('map');
  function apart(a, b) {
    return Math.min(a.right, b.right) - Math.max(a.left, b.left) <= 0.5 ||
           Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) <= 0.5;
  }
  function whole(element) {
    if (!element) { return false; }
    var box = element.getBoundingClientRect(), room = mapBox.getBoundingClientRect();
    return box.top >= room.top - 0.5 && box.left >= room.left - 0.5 && box.bottom <= room.bottom + 0.5 &&
           box.right <= room.right + 0.5;
  }
  function controlsOver(element) {
    var box = element.getBoundingClientRect();
    return Array.prototype.filter.call(document.querySelectorAll('.leaflet-control'), function (control) {
      var at = control.getBoundingClientRect();
      return at.width > 0 && at.height > 0 && !apart(box, at);
    }).map(function (control) { return control.className; });
  })";

// What a scenario returned; null when it did not run.
nlohmann::json resultOf(const PageHarness::Result& run) { return scenarioResult(run, nullptr); }

nlohmann::json runScenario(const std::string& scenario) {
    PageHarness page(TQ_TEST_BUNDLE_DIR, "worldmap.html");
    return resultOf(page.run(scenario));
}

TEST(SearchWorldMapPage, ShowsTheMarkersAndATappedMarkerOpensItsTour) {
    const std::vector<PoiMap> markers = {
        marker("1234", "Old port <img src=x onerror=\"document.title='owned'\">", "48.1", "-1.5"),
        marker("77", "Network \"head\"", "-10.0", "-60.0", "1"),
        marker("88", "Nowhere", "north", "3.0"),     // no usable position: not shown
        marker(std::nullopt, "No tour", "40.0", "2.0"),  // nothing to open: not shown
    };
    auto json = worldMapMarkersJson(markers);
    ASSERT_TRUE(json);
    const std::string initialize = worldMapInitializeCall(*json, "tiles/{z}/{x}/{y}.png", false);
    auto result = runScenario(R"(
harness.scenario(async function () {
  var first = )" + call(initialize) + R"(;
  var again = )" + call(initialize) + R"(;
  await harness.wait(100);
  var icons = document.querySelectorAll('.leaflet-marker-icon');
  var titles = Array.prototype.map.call(icons, function (icon) { return icon.title; });
  var tapped = harness.tap(icons[0]);
  await harness.wait(400);
  var popup = document.querySelector('.tq-tour');
  var shownTitle = popup ? popup.querySelector('.tq-title').textContent : null;
  var injected = document.querySelectorAll('.tq-tour img[onerror]').length;
  var opened = popup ? harness.tap(popup) : false;
  await harness.wait(100);
  return { first: first, again: again, titles: titles, tapped: tapped, shownTitle: shownTitle, injected: injected,
           opened: opened, navigations: harness.navigations, pageTitle: document.title };
});)");
    ASSERT_FALSE(result.is_null());
    EXPECT_EQ(result["first"]["value"], 2);
    EXPECT_EQ(result["again"]["value"], 2) << "a second initialisation replaces the markers";
    EXPECT_EQ(result["titles"], nlohmann::json::array({"Old port <img src=x onerror=\"document.title='owned'\">",
                                                       "Network \"head\""}));
    EXPECT_TRUE(result["tapped"]);
    EXPECT_EQ(result["shownTitle"], "Old port <img src=x onerror=\"document.title='owned'\">");
    EXPECT_EQ(result["injected"], 0);
    EXPECT_TRUE(result["opened"]);
    EXPECT_EQ(result["navigations"], nlohmann::json::array({"js-frame:1234"}));
    EXPECT_EQ(result["pageTitle"], "World map");
}

// One tap may reach a marker as two clicks (WebKit does so): its popup opens and stays open.
TEST(SearchWorldMapPage, AMarkerClickedTwiceKeepsItsPopupOpen) {
    auto json = worldMapMarkersJson({marker("1234", "Old port", "48.1", "-1.5")});
    ASSERT_TRUE(json);
    auto result = runScenario(R"(
harness.scenario(async function () {
  )" + call(worldMapInitializeCall(*json, "tiles/{z}/{x}/{y}.png", false)) + R"(;
  await harness.wait(100);
  var icon = document.querySelector('.leaflet-marker-icon');
  icon.click();
  icon.click();
  await harness.wait(400);
  var popups = document.querySelectorAll('.leaflet-popup .tq-tour');
  return { popups: popups.length, title: popups.length ? popups[0].querySelector('.tq-title').textContent : null };
});)");
    ASSERT_FALSE(result.is_null());
    EXPECT_EQ(result["popups"], 1);
    EXPECT_EQ(result["title"], "Old port");
}

// The keyboard reaches the markers and the open popup, which belongs to its marker (aria-owns) and
// is a link to the tour; the map itself takes the focus too (its arrows pan it). Whatever holds the
// focus shows a ring.
TEST(SearchWorldMapPage, TheKeyboardReachesTheMarkersAndThePopupsLinkWithARing) {
    auto json = worldMapMarkersJson({marker("1234", "Old port", "48.1", "-1.5")});
    ASSERT_TRUE(json);
    auto result = runScenario(R"(
harness.scenario(async function () {
  )" + call(worldMapInitializeCall(*json, "tiles/{z}/{x}/{y}.png", true)) + R"(;
  await harness.wait(100);
  var icon = document.querySelector('.leaflet-marker-icon');
  var rings = { map: harness.focusRing(document.getElementById('map')), marker: harness.focusRing(icon) };
  harness.tap(icon);
  await harness.wait(400);
  var owns = icon.getAttribute('aria-owns');
  var box = owns ? document.getElementById(owns).querySelector('.tq-tour') : null;
  if (box) { rings.box = harness.focusRing(box); }
  var link = box ? { tabIndex: box.tabIndex, role: box.getAttribute('role') } : null;
  map.closePopup();
  return { rings: rings, link: link, ownsAfterClosing: icon.getAttribute('aria-owns') };
});)");
    ASSERT_FALSE(result.is_null());
    EXPECT_EQ(result["link"], (nlohmann::json{{"tabIndex", 0}, {"role", "link"}})) << "the open popup belongs to its marker";
    EXPECT_TRUE(result["ownsAfterClosing"].is_null());
    EXPECT_EQ(result["rings"]["map"]["outline"], "solid 3px rgb(0, 122, 255)");
    for (const char* focused : {"marker", "box"}) {
        SCOPED_TRACE(focused);
        const auto& ring = result["rings"][focused];
        EXPECT_TRUE(ring["focused"]);
        EXPECT_EQ(ring["outline"], "solid 3px rgb(255, 255, 255)");
        EXPECT_NE(ring["shadow"].get<std::string>().find("rgb(0, 122, 255) 0px 0px 0px 6px"), std::string::npos) << ring["shadow"];
    }
}

// Every marker shows the keyboard's focus by the same white ring inside a blue one: a marker of a
// colour of its own (a tour network's head, a tour on a map of its own) keeps its colour in its
// picture, and nothing tints its ring.
TEST(SearchWorldMapPage, EveryMarkerShowsTheSameFocusRingWhateverItsColour) {
    const std::vector<PoiMap> markers = {
        marker("1", "Plain", "48.1", "-1.5"),
        marker("2", "Network head", "47.1", "-1.0", "1"),
        PoiMap{"3", "Own map", std::nullopt, "46.1", "-0.5", std::nullopt, "1"},
    };
    auto json = worldMapMarkersJson(markers);
    ASSERT_TRUE(json);
    auto result = runScenario(R"(
harness.scenario(async function () {
  )" + call(worldMapInitializeCall(*json, "tiles/{z}/{x}/{y}.png", false)) + R"(;
  await harness.wait(100);
  function filtered(element) { return getComputedStyle(element).filter !== 'none'; }
  return Array.prototype.map.call(document.querySelectorAll('.leaflet-marker-icon'), function (icon) {
    var ring = harness.focusRing(icon);
    var tintsRing = false;
    for (var e = icon; e && e !== document.body; e = e.parentElement) { tintsRing = tintsRing || filtered(e); }
    var pictures = [icon].concat(Array.prototype.slice.call(icon.querySelectorAll('img')));
    return { title: icon.title, ring: ring, tintsRing: tintsRing, coloured: pictures.some(filtered) };
  });
});)");
    ASSERT_EQ(result.size(), 3u) << result.dump();
    for (const auto& shown : result) {
        SCOPED_TRACE(shown["title"].get<std::string>());
        EXPECT_TRUE(shown["ring"]["focused"]);
        EXPECT_EQ(shown["ring"]["outline"], "solid 3px rgb(255, 255, 255)");
        EXPECT_NE(shown["ring"]["shadow"].get<std::string>().find("rgb(0, 122, 255) 0px 0px 0px 6px"), std::string::npos)
            << shown["ring"]["shadow"];
        EXPECT_FALSE(shown["tintsRing"]) << "a filter on the marker tints its ring";
        EXPECT_EQ(shown["coloured"].get<bool>(), shown["title"] != "Plain") << "the marker's own colour";
    }
}

// A tour without a title is expected data: its popup still offers something to tap, and a real tap
// on it opens the tour.
TEST(SearchWorldMapPage, AMarkerWithoutATitleStillOpensItsTour) {
    const std::vector<PoiMap> markers = {
        marker("501", std::nullopt, "48.1", "-1.5"),
        marker("502", "", "-10.0", "-60.0"),
    };
    auto json = worldMapMarkersJson(markers);
    ASSERT_TRUE(json);
    const std::string initialize = worldMapInitializeCall(*json, "tiles/{z}/{x}/{y}.png", false);
    auto result = runScenario(R"(
harness.scenario(async function () {
  )" + call(initialize) + R"(;
  await harness.wait(100);
  var outcomes = [];
  var icons = document.querySelectorAll('.leaflet-marker-icon');
  for (var i = 0; i < icons.length; i++) {
    var tappedMarker = harness.tap(icons[i]);
    await harness.wait(400);
    var box = document.querySelector('.leaflet-popup .tq-tour');
    var size = box ? box.getBoundingClientRect() : null;
    var before = harness.navigations.length;
    var opened = box ? harness.tap(box) : false;
    await harness.wait(100);
    outcomes.push({ tappedMarker: tappedMarker, width: size ? size.width : 0, height: size ? size.height : 0,
                    opened: opened, navigations: harness.navigationsSince(before) });
    map.closePopup();
    await harness.wait(100);
  }
  return outcomes;
});)");
    ASSERT_TRUE(result.is_array());
    ASSERT_EQ(result.size(), 2u);
    const char* ids[] = {"501", "502"};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(ids[i]);
        const auto& outcome = result[i];
        EXPECT_TRUE(outcome["tappedMarker"]);
        EXPECT_GE(outcome["width"].get<double>(), 30) << "a box a finger can reach";
        EXPECT_GE(outcome["height"].get<double>(), 30);
        EXPECT_TRUE(outcome["opened"]);
        EXPECT_EQ(outcome["navigations"], nlohmann::json::array({std::string("js-frame:") + ids[i]}));
    }
}

// A marker near the map's top edge: its popup opens sized for its title, then its picture arrives
// and makes it taller. The whole popup is panned into view again and stays open.
TEST(SearchWorldMapPage, APopupWhosePictureArrivesLateIsPannedIntoViewAgain) {
    PoiMap tour = marker("1234", "Old port", "48.1", "-1.5");
    tour.circuit_imagepath = "https://www.trelvoquest.fr/circuits/thumbHD/1234.jpg";
    auto json = worldMapMarkersJson({tour});
    ASSERT_TRUE(json);
    auto run = runWithPicture(*json, R"(
  var place = map.latLngToContainerPoint([48.1, -1.5]);
  map.panBy([0, place.y - 60]);
  await harness.wait(100);
  var tapped = harness.tap(document.querySelector('.leaflet-marker-icon'));
  await harness.wait(500);
  var box = document.querySelector('.leaflet-popup .tq-tour');
  if (!box) { return { tapped: tapped, opened: false }; }
  var before = box.getBoundingClientRect().top;
  var picture = box.querySelector('img');
  await new Promise(function (arrived) {
    picture.addEventListener('load', arrived);
    picture.src = 'arrived.png';
  });
  await harness.wait(500);
  var shown = document.querySelector('.leaflet-popup .tq-tour');
  var mapBox = document.getElementById('map').getBoundingClientRect();
  return { tapped: tapped, opened: true, before: before, stillOpen: !!shown,
           top: shown ? shown.getBoundingClientRect().top - mapBox.top : null,
           pictureHeight: picture.getBoundingClientRect().height,
           titleReachable: shown ? harness.reachable(shown.querySelector('.tq-title')) : false };)");
    ASSERT_TRUE(run.ok) << run.failure;
    auto report = nlohmann::json::parse(run.report);
    ASSERT_FALSE(report.contains("failure")) << report.dump();
    const auto& result = report["result"];
    ASSERT_TRUE(result["tapped"]);
    ASSERT_TRUE(result["opened"]);
    EXPECT_TRUE(result["stillOpen"]);
    EXPECT_GT(result["pictureHeight"].get<double>(), 50) << "the picture takes room in the popup";
    EXPECT_GE(result["before"].get<double>(), 0) << "the popup opened inside the map";
    EXPECT_GE(result["top"].get<double>(), 0) << "the popup's top is left off the map: " << result.dump();
    EXPECT_TRUE(result["titleReachable"]);
}

// A phone's world map with a tour's popup open, turned on its side: the map is framed again for
// its new shape with the popup whole in it; centring keeps the popup whole, and with no popup
// open it shows every marker whole, none cut at the map's top edge.
TEST(SearchWorldMapPage, AfterATurnTheMapIsFramedAgainWithItsPopupWhole) {
    PoiMap lyon = marker("9101", "Lyon", "45.7626", "4.8270");
    lyon.circuit_imagepath = "https://www.trelvoquest.fr/circuits/thumbHD/9101.jpg";
    auto json = worldMapMarkersJson({lyon, marker("9111", "Annecy", "45.8992", "6.1294"),
                                     marker("9121", "Barcelona", "41.3874", "2.1686")});
    ASSERT_TRUE(json);
    auto run = runWithPicture(*json, std::string(kPlacement) + R"(
  function lyonIcon() { return document.querySelector('.leaflet-marker-icon[title="Lyon"]'); }
  function popup() { return document.querySelector('.leaflet-popup'); }
  // Close enough to tell the markers apart, Lyon low on the upright phone's map.
  map.setView([50.4, 4.8], 6, { animate: false });
  await harness.wait(100);
  var tapped = harness.tap(lyonIcon());
  await harness.wait(500);
  var picture = document.querySelector('.leaflet-popup .tq-tour img');
  if (!picture) { return { tapped: tapped, opened: false }; }
  await new Promise(function (arrived) {
    picture.addEventListener('load', arrived);
    picture.src = 'arrived.png';
  });
  await harness.wait(500);
  // The turn: the map takes the phone's other shape.
  mapBox.style.right = 'auto';
  mapBox.style.bottom = 'auto';
  mapBox.style.width = '844px';
  mapBox.style.height = '390px';
  window.dispatchEvent(new Event('resize'));
  await harness.wait(1000);
  var turned = { popup: whole(popup()), marker: whole(lyonIcon()) };
  )" + call("centerMap();") + R"(;
  await harness.wait(1000);
  var centred = { popup: whole(popup()), marker: whole(lyonIcon()) };
  map.closePopup();
  )" + call("centerMap();") + R"(;
  await harness.wait(1000);
  var icons = document.querySelectorAll('.leaflet-marker-icon');
  return { tapped: tapped, opened: true, turned: turned, centred: centred,
           markers: Array.prototype.map.call(icons, function (icon) { return icon.title + ' ' + whole(icon); }) };)");
    const auto result = resultOf(run);
    ASSERT_FALSE(result.is_null());
    ASSERT_TRUE(result["tapped"]);
    ASSERT_TRUE(result["opened"]);
    EXPECT_EQ(result["turned"], nlohmann::json::parse(R"({"popup": true, "marker": true})")) << "after the turn";
    EXPECT_EQ(result["centred"], nlohmann::json::parse(R"({"popup": true, "marker": true})")) << "after centring";
    EXPECT_EQ(result["markers"], nlohmann::json::array({"Annecy true", "Lyon true", "Barcelona true"}))
        << "centred with no popup open";
}

struct ClearPopupCase {
    const char* name;
    int x, y;          // where the marker stands on the tablet's map
    bool latePicture;  // the popup's picture arrives after it opened, making it taller
};
void PrintTo(const ClearPopupCase& c, std::ostream* out) { *out << c.name; }

// A tablet's popup near the map's left edge, where the zoom buttons lie: once open, and once its
// late picture has made it taller, it lies whole in the map and under none of the map's controls.
class SearchWorldMapPopupClear : public ::testing::TestWithParam<ClearPopupCase> {};

TEST_P(SearchWorldMapPopupClear, APopupLiesWholeAndClearOfTheMapsControls) {
    PoiMap lyon = marker("9101", "Lyon, the old town and its traboules", "45.7626", "4.8270");
    if (GetParam().latePicture) lyon.circuit_imagepath = "https://www.trelvoquest.fr/circuits/thumbHD/9101.jpg";
    auto json = worldMapMarkersJson({lyon});
    ASSERT_TRUE(json);
    auto run = runWithPicture(*json, std::string(kPlacement) + R"(
  map.setView([45.7626, 4.8270], 6, { animate: false });
  var place = map.latLngToContainerPoint([45.7626, 4.8270]);
  map.panBy([place.x - )" + std::to_string(GetParam().x) + ", place.y - " + std::to_string(GetParam().y) + R"(]);
  await harness.wait(100);
  var tapped = harness.tap(document.querySelector('.leaflet-marker-icon'));
  await harness.wait(500);
  var popup = document.querySelector('.leaflet-popup');
  if (!popup) { return { tapped: tapped, opened: false }; }
  var picture = popup.querySelector('img');
  if (picture) {
    await new Promise(function (arrived) {
      picture.addEventListener('load', arrived);
      picture.src = 'arrived.png';
    });
    await harness.wait(500);
  }
  popup = document.querySelector('.leaflet-popup');
  var box = popup.getBoundingClientRect();
  return { tapped: tapped, opened: true, whole: whole(popup), under: controlsOver(popup),
           zoomButtons: !!document.querySelector('.leaflet-control-zoom'),
           at: [Math.round(box.left), Math.round(box.top), Math.round(box.width), Math.round(box.height)] };)",
                              true);
    const auto result = resultOf(run);
    ASSERT_FALSE(result.is_null());
    ASSERT_TRUE(result["tapped"]);
    ASSERT_TRUE(result["opened"]);
    ASSERT_TRUE(result["zoomButtons"]) << "a tablet's map has its zoom buttons";
    EXPECT_TRUE(result["whole"]) << "the popup runs past the map at " << result["at"];
    EXPECT_EQ(result["under"], nlohmann::json::array()) << "the popup at " << result["at"] << " lies under the map's controls";
}

INSTANTIATE_TEST_SUITE_P(
    Tablet, SearchWorldMapPopupClear,
    ::testing::Values(ClearPopupCase{"OpenedBesideTheZoomButtons", 40, 130, false},
                      ClearPopupCase{"GrownUnderTheZoomButtonsByItsPicture", 40, 200, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The map opens on its tours, framed as the centre button frames them, on a phone as on a tablet:
// the tours of neighbouring cities are told apart, not laid on one another over the whole world.
TEST(SearchWorldMapPage, TheMapOpensOnItsToursAsTheCentreButtonFramesThem) {
    auto json = worldMapMarkersJson({marker("9101", "Lyon", "45.7626", "4.8270"),
                                     marker("9111", "Annecy", "45.8992", "6.1294"),
                                     marker("9121", "Barcelona", "41.3874", "2.1686")});
    ASSERT_TRUE(json);
    for (bool tablet : {false, true}) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        auto run = runWithPicture(*json, std::string(kPlacement) + R"(
  await harness.wait(300);
  function view() {
    var icons = Array.prototype.slice.call(document.querySelectorAll('.leaflet-marker-icon'));
    var overlapping = [];
    icons.forEach(function (a, i) {
      icons.slice(i + 1).forEach(function (b) {
        if (!apart(a.getBoundingClientRect(), b.getBoundingClientRect())) { overlapping.push(a.title + ' ' + b.title); }
      });
    });
    var centre = map.getCenter();
    return { zoom: map.getZoom(), centre: [centre.lat.toFixed(3), centre.lng.toFixed(3)],
             whole: icons.map(function (icon) { return icon.title + ' ' + whole(icon); }), overlapping: overlapping };
  }
  var first = view();
  )" + call("centerMap();") + R"(;
  await harness.wait(1000);
  return { first: first, centred: view() };)",
                                  tablet);
        const auto result = resultOf(run);
        ASSERT_FALSE(result.is_null());
        const auto& first = result["first"];
        EXPECT_EQ(first["whole"], nlohmann::json::array({"Annecy true", "Lyon true", "Barcelona true"})) << first;
        EXPECT_EQ(first["overlapping"], nlohmann::json::array()) << "markers on one another: " << first;
        EXPECT_EQ(first, result["centred"]) << "the first view is the centre button's";
    }
}

TEST(SearchWorldMapPage, ShowsRemovesAndCentresOnThePosition) {
    auto json = worldMapMarkersJson({marker("5", "Five", "10.0", "20.0")});
    ASSERT_TRUE(json);
    const std::string initialize = worldMapInitializeCall(*json, "tiles/{z}/{x}/{y}.png", true);
    const std::string locate = *worldMapLocationCall(48.0, 5e-05);
    auto result = runScenario(R"(
harness.scenario(async function () {
  var early = )" + call("centerMap();") + R"(;
  )" + call(initialize) + R"(;
  )" + call(locate) + R"(;
  var shown = document.querySelectorAll('.leaflet-marker-icon').length;
  var centred = )" + call("centerMap();") + R"(;
  var here = map.getCenter();
  )" + call("removeCurrentLocation();") + R"(;
  var afterRemoval = document.querySelectorAll('.leaflet-marker-icon').length;
  )" + call("centerMap();") + R"(;
  var onMarkers = map.getCenter();
  return { early: early, shown: shown, centred: centred, here: [here.lat, here.lng], afterRemoval: afterRemoval,
           onMarkers: [Math.round(onMarkers.lat), Math.round(onMarkers.lng)],
           tablet: document.body.classList.contains('tq-tablet'), zoomControl: !!document.querySelector('.leaflet-control-zoom') };
});)");
    ASSERT_FALSE(result.is_null());
    EXPECT_FALSE(result["early"].contains("error")) << "centring before the markers does no harm";
    EXPECT_EQ(result["shown"], 2) << "the tour and the position";
    EXPECT_FALSE(result["centred"].contains("error"));
    EXPECT_NEAR(result["here"][0].get<double>(), 48.0, 1e-6);
    EXPECT_NEAR(result["here"][1].get<double>(), 5e-05, 1e-6);
    EXPECT_EQ(result["afterRemoval"], 1);
    EXPECT_EQ(result["onMarkers"], nlohmann::json::array({10, 20}));
    EXPECT_TRUE(result["tablet"]);
    EXPECT_TRUE(result["zoomControl"]);
}

}  // namespace
}  // namespace tq::test
