/*
 * Drives the two map pages, offline.html and main.html, in a headless browser and checks what they
 * draw and what they hand back to the application. Each fixture copies the bundle's page files
 * into a PageHarness folder and writes coloured tile PNGs around three fixture points. Each test
 * then runs a JavaScript scenario assembled from the mapPage call texts, whose returned object
 * comes back as JSON for the assertions. Scenarios read the page through TourMap.describe() and
 * the probe helpers, wait in virtual time, and tap elements through the harness, which records the
 * page's navigations. OnlinePageTest and PhoneFramePageTest load main.html instead; the latter
 * runs once per phone frame, in a browser window larger than the frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "screens/maps/MapPageCalls.h"
#include "support/HeadlessBrowser.h"
#include "support/ScenarioResult.h"
#include "support/TestPng.h"

namespace tq::test {
namespace {

using nlohmann::json;

// The files the map pages load, as the bundle (and the offline copy in the cache) holds them.
const char* const pageFiles[] = {"offline.html",        "main.html",          "leaflet.js",       "leaflet.css",
                                 "jquery-3.3.1.min.js", "default_tile_en.png", "default_tile_fr.png",
                                 "position.png",        "marker-icon.png",    "marker-shadow.png",
                                 "leaflet-rotate-src-modified.js"};

// Three points of Quebec City a few hundred metres apart, in the order the screen hands them over.
json fixtureTour() {
    // Coordinates and ids stay strings, with an empty content array, in the shape the page
    // receives them from the screen.
    auto point = [](const char* id, const char* name, const char* lat, const char* lon) {
        return json{{"poi_id", id}, {"poi_name", name}, {"lat", lat}, {"long", lon}, {"content", json::array()}};
    };
    // The zoom bounds 13 to 18 match the range writeTiles covers and the fixed bounds showMapCall
    // passes.
    return json{{"circuit_id", "418"},
                {"use_custom_map", "0"},
                {"poi_count", "3"},
                {"min_zoom", "13"},
                {"max_zoom", "18"},
                {"poi", json::array({point("9003", "Place Royale", "46.8126", "-71.2031"),
                                     point("9001", "Château Frontenac", "46.8119", "-71.2049"),
                                     point("9002", "Quartier Petit-Champlain", "46.8130", "-71.2025")})}};
}

// Slippy-map column: the longitude's share of 360 degrees, times 2^z, floored. Example: lon
// -71.2031 at z=17 gives 108.7969/360 × 131072 ≈ 39611.7, so column 39611.
int tileX(double lon, int z) { return static_cast<int>(std::floor((lon + 180.0) / 360.0 * (1 << z))); }
// Web Mercator row: (1 − ln(tan φ + sec φ)/π)/2 × 2^z, floored, with φ in radians. Rows grow
// southward, and 1 << z stays within int for the zooms used here (at most 18).
int tileY(double lat, int z) {
    const double r = lat * M_PI / 180.0;
    return static_cast<int>(std::floor((1.0 - std::log(std::tan(r) + 1.0 / std::cos(r)) / M_PI) / 2.0 * (1 << z)));
}

// A JavaScript string literal of a call text, so that the scenario evaluates exactly that text.
std::string literal(const std::string& text) { return json(text).dump(); }

class MapPagesTest : public ::testing::Test {
protected:
    // Every name in pageFiles is copied from TQ_TEST_BUNDLE_DIR into the harness folder before any
    // test runs, so a page can load its scripts, styles and pictures beside itself. Subclasses
    // pass main.html in place of the default page.
    explicit MapPagesTest(const char* page = "offline.html") : harness(page) {
        for (const char* file : pageFiles) harness.copyIn(std::filesystem::path(TQ_TEST_BUNDLE_DIR) / file);
    }

    // Tiles around the points for every zoom, except the one named `missing` ("z/x/y").
    void writeTiles(const std::string& missing = "") {
        // At each zoom, a 7×7 block of tiles is written, centred on the tile under (-71.2035,
        // 46.8125), which lies among the three points.
        for (int z = 13; z <= 18; ++z) {
            const int cx = tileX(-71.2035, z), cy = tileY(46.8125, z);
            for (int x = cx - 3; x <= cx + 3; ++x) {
                for (int y = cy - 3; y <= cy + 3; ++y) {
                    auto name = std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y);
                    // A skipped name leaves a hole, so the page has to fall back to its default
                    // tile there.
                    if (name == missing) continue;
                    // Neighbouring tiles alternate between two colours in a checkerboard, so tile
                    // seams show in screenshots.
                    Rgba fill = (x + y) % 2 ? Rgba{205, 225, 205, 255} : Rgba{225, 215, 190, 255};
                    harness.writeFile("tiles/" + name + ".png", makeTilePng(fill));
                }
            }
        }
    }

    // poi_count is read from the tour, with "3" when it is absent, while the zoom bounds are
    // always "13" and "18". The tile folder is the harness's tiles directory. The 844 and the ipad
    // flag are passed through unchanged.
    std::string showMapCall(const json& tour, const std::string& language = "fr", bool ipad = false) {
        return mapPage::showMap({tour.value("poi_count", std::string("3")),
                                 std::string("13"), std::string("18"), language, (harness.folder() / "tiles").string(),
                                 tour.dump(), 844, ipad});
    }

    // The scenario runs in the harness's page, and scenarioResult turns its outcome into the JSON
    // the assertions index.
    json run(const std::string& scenario) {
        return scenarioResult(harness.run(scenario));
    }

    // Owns the folder the page, its files and the tiles live in. It is built with the page name
    // given to the constructor.
    PageHarness harness;
};

// Shared scenario helpers: what the map shows, read through the page's own description.
const char* const probe = R"(
function seen() {
  var d = TourMap.describe();
  var viewport = document.getElementById('viewport');
  return {
    viewport: [viewport.clientWidth, viewport.clientHeight, window.innerWidth, window.innerHeight],
    markers: d.markers.map(function (m) { return m ? harness.reachable(m) : null; }),
    current: d.current,
    currentMarked: d.markers.map(function (m) { return !!m && m.classList.contains('tq-current'); }),
    numbers: d.markers.map(function (m) { var n = m && m.querySelector('.tq-number'); return n ? n.textContent : null; }),
    // true, or where a shadow lies apart from its pin
    shadowsUnderPins: (function () {
      var pins = d.markers.filter(Boolean);
      var shadows = Array.prototype.slice.call(document.querySelectorAll('.leaflet-shadow-pane img'));
      if (shadows.length !== pins.length) { return shadows.length + ' shadows for ' + pins.length + ' pins'; }
      var apart = [];
      pins.forEach(function (pin, i) {
        var a = pin.getBoundingClientRect();
        var b = shadows[i].getBoundingClientRect();
        if (!(Math.abs(a.left - b.left) < 1 && Math.abs(a.top - b.top) < 1 && b.width === 41)) {
          apart.push('pin ' + (i + 1) + ' at ' + [a.left, a.top, a.width, a.height].join(',') +
                     ', its shadow at ' + [b.left, b.top, b.width, b.height].join(',') +
                     (shadows[i].complete ? '' : ' (picture not loaded)'));
        }
      });
      return apart.length === 0 ? true : apart.join('; ');
    })(),
    bearing: d.bearing,
    position: d.position ? harness.reachable(d.position) : null,
    around: d.around.map(function (m) { return harness.reachable(m); })
  };
}
// The map has stopped moving and its pins' pictures are in: what a person looks at.
function mapStill() {
  var map = TourMap.describe().map;
  var pictures = Array.prototype.slice.call(document.querySelectorAll('.leaflet-marker-pane img, .leaflet-shadow-pane img'));
  return !(map._panAnim && map._panAnim._inProgress) && !map._animatingZoom &&
         pictures.every(function (picture) { return picture.complete; });
}
function tiles() {
  var all = Array.prototype.slice.call(document.querySelectorAll('img.leaflet-tile'));
  return {
    fromFolder: all.filter(function (t) { return t.src.indexOf('/tiles/') >= 0 && t.naturalWidth === 256; }).length,
    defaults: all.filter(function (t) { return /default_tile_(en|fr)\.png$/.test(t.src); })
                 .map(function (t) { return t.src.replace(/^.*\//, ''); })
  };
}
)";

// centreOnPoint(0) is called before showMap to check that an early call is harmless. After
// drawing, the scenario waits two seconds, then for mapStill (up to five), before reading the pins
// and tiles. It then recentres on point 2 and finally calls centerMap.
TEST_F(MapPagesTest, OfflinePageDrawsTheTourOnItsTilesWithEveryPinWithinReach) {
    writeTiles();
    auto tour = fixtureTour();
    auto r = run(std::string(probe) + R"(
harness.scenario(async function () {
  var early = harness.call()" + literal(mapPage::centreOnPoint(0)) + R"();
  var drawn = harness.call()" + literal(showMapCall(tour)) + R"();
  await harness.wait(2000);
  await harness.waitUntil(mapStill, 5000);
  var first = seen();
  var tileCount = tiles();
  harness.call()" + literal(mapPage::centreOnPoint(2)) + R"();
  await harness.wait(1000);
  await harness.waitUntil(mapStill, 5000);
  var centred = seen();
  harness.call()" + literal(mapPage::centerMap) + R"();
  await harness.wait(1000);
  return { early: early, drawn: drawn, first: first, tiles: tileCount, centred: centred, afterCentreMap: seen() };
});)");
    // Each harness.call result is an object; a call is counted as failed when that object has an
    // "error" key.
    EXPECT_FALSE(r["early"].contains("error")) << "a call before showMap does nothing: " << r["early"].dump();
    EXPECT_FALSE(r["drawn"].contains("error")) << r["drawn"].dump();
    const auto& viewport = r["first"]["viewport"];
    // viewport holds the #viewport client size, followed by the window's inner size, so entries 0
    // and 2 compare widths and entries 1 and 3 compare heights.
    EXPECT_EQ(viewport[0], viewport[2]) << "the map fills the window: " << viewport;
    EXPECT_EQ(viewport[1], viewport[3]) << "the map fills the window: " << viewport;
    // Each entry is the harness.reachable value of that pin, or null where the page made no pin.
    EXPECT_EQ(r["first"]["markers"], json::array({true, true, true})) << "every pin is on screen and on top";
    EXPECT_EQ(r["first"]["numbers"], json::array({"1", "2", "3"})) << "each pin shows its point's number";
    // More than four tiles loaded from the folder at their natural 256-pixel width, with no
    // default tile, means the written tiles were used throughout.
    EXPECT_GT(r["tiles"]["fromFolder"].get<int>(), 4);
    EXPECT_EQ(r["tiles"]["defaults"], json::array());
    // After centreOnPoint(2), the current index is 2 and only the third pin carries the tq-current
    // class.
    EXPECT_EQ(r["centred"]["current"], 2);
    EXPECT_EQ(r["centred"]["currentMarked"], json::array({false, false, true}));
    EXPECT_EQ(r["centred"]["numbers"], json::array({"1", "2", "3"})) << "the current pin keeps its number";
    EXPECT_EQ(r["first"]["shadowsUnderPins"], true) << "each pin's shadow lies at its foot";
    // shadowsUnderPins is true, or a text naming each pin whose shadow is more than a pixel off
    // its corner or is not 41 pixels wide.
    EXPECT_EQ(r["centred"]["shadowsUnderPins"], true) << "a pin made anew keeps its shadow at its foot";
    EXPECT_EQ(r["afterCentreMap"]["markers"], json::array({true, true, true}));
}

// One run covers every way back to the application. Tapping pin 1 then its callout's show button
// gives poiValue 1; tapping a point around gives poiAroundValue 0; the silence button sends
// stopAudio. Hiding the points around then empties them. navigationsSince(marked) counts only what
// followed the drawing.
TEST_F(MapPagesTest, TapsOnThePageLeadBackToTheApplication) {
    writeTiles();
    auto around = json::array({json{{"poi_name", "Musée"}, {"lat", "46.8122"}, {"long", "-71.2040"}}});
    auto r = run(std::string(probe) + R"(
harness.scenario(async function () {
  harness.call()" + literal(showMapCall(fixtureTour())) + R"();
  await harness.wait(2000);
  var d = TourMap.describe();
  var marked = harness.navigations.length;
  var tappedPin = harness.tap(d.markers[1]);
  await harness.wait(500);
  var show = document.querySelector('.leaflet-popup .tq-show');
  var popupName = document.querySelector('.leaflet-popup .tq-name');
  var tappedShow = harness.tap(show);
  await harness.wait(100);
  TourMap.describe().map.closePopup();
  var answer = harness.call()" + literal(mapPage::poiValue) + R"();
  harness.call()" + literal(mapPage::showAround(true, "fr", around.dump(), false)) + R"();
  await harness.wait(500);
  var withAround = seen();
  var tappedAround = harness.tap(TourMap.describe().around[0]);
  await harness.wait(100);
  var aroundAnswer = harness.call()" + literal(mapPage::poiAroundValue) + R"();
  var tappedSilence = harness.tap(document.querySelector('.tq-silence'));
  await harness.wait(100);
  harness.call()" + literal(mapPage::showAround(false, "fr", around.dump(), false)) + R"();
  var afterHiding = seen();
  return { tappedPin: tappedPin, tappedShow: tappedShow, popupName: popupName && popupName.textContent,
           navigations: harness.navigationsSince(marked), answer: answer, withAround: withAround,
           tappedAround: tappedAround, aroundAnswer: aroundAnswer, tappedSilence: tappedSilence,
           afterHiding: afterHiding };
});)");
    EXPECT_TRUE(r["tappedPin"]);
    // markers[1] is the second point of the fixture, so its callout carries that point's name.
    EXPECT_EQ(r["popupName"], "Château Frontenac");
    EXPECT_TRUE(r["tappedShow"]);
    // poiValue answers with the index of the pin whose show button was tapped.
    EXPECT_EQ(r["answer"]["value"], 1);
    EXPECT_EQ(r["withAround"]["around"], json::array({true}));
    EXPECT_TRUE(r["tappedAround"]);
    // The tapped point around is the first and only one of the array given to showAround.
    EXPECT_EQ(r["aroundAnswer"]["value"], 0);
    EXPECT_TRUE(r["tappedSilence"]);
    // The navigations come in tap order: the pin's index, then show, then Around, then stopAudio.
    EXPECT_EQ(r["navigations"],
              json::array({"js-frame:1", "js-frame:show", "js-frame:Around", "js-frame:stopAudio"}));
    // showAround(false) removes the points it added, leaving describe().around empty.
    EXPECT_EQ(r["afterHiding"]["around"], json::array());
}

// A callout left open names the current point: stepping with next moves it to the new current
// point, and a step to a point the map cannot place closes it.
TEST_F(MapPagesTest, AnOpenCalloutFollowsTheStepsOfNext) {
    writeTiles();
    auto tour = fixtureTour();
    // A fourth point with empty coordinates gives the page a point it cannot place, which the
    // scenario steps to with centreOnPoint(3).
    tour["poi"].push_back(json{{"poi_id", "9004"}, {"poi_name", "Nowhere"}, {"lat", ""}, {"long", ""},
                               {"content", json::array()}});
    auto r = run(std::string(probe) + R"(
function callout() {
  var name = document.querySelector('.leaflet-popup .tq-name');
  return name ? name.textContent : null;
}
harness.scenario(async function () {
  harness.call()" + literal(showMapCall(tour)) + R"();
  await harness.wait(1500);
  harness.tap(TourMap.describe().markers[0]);
  await harness.wait(300);
  var tapped = callout();
  harness.call()" + literal(mapPage::centreOnPoint(1)) + R"();
  await harness.wait(500);
  var stepped = { callout: callout(), marked: seen().currentMarked };
  harness.tap(document.querySelector('.leaflet-popup .tq-show'));
  var answer = harness.call()" + literal(mapPage::poiValue) + R"();
  harness.call()" + literal(mapPage::centreOnPoint(3)) + R"();
  await harness.wait(300);
  var unplaced = { callout: callout(), current: seen().current };
  TourMap.describe().map.closePopup();
  harness.call()" + literal(mapPage::centreOnPoint(2)) + R"();
  await harness.wait(300);
  return { tapped: tapped, stepped: stepped, answer: answer, unplaced: unplaced, closedStaysClosed: callout() };
});)");
    EXPECT_EQ(r["tapped"], "Place Royale");
    EXPECT_EQ(r["stepped"]["callout"], "Château Frontenac") << "the callout names the point the red pin marks";
    // The marks have four entries, the unplaced point included, and only the new current pin,
    // index 1, is marked.
    EXPECT_EQ(r["stepped"]["marked"], json::array({false, true, false, false}));
    EXPECT_EQ(r["answer"]["value"], 1) << "its button opens the point it names";
    // Stepping to the unplaced point closes the open callout, yet current still moves to 3, as the
    // next assertion checks.
    EXPECT_TRUE(r["unplaced"]["callout"].is_null()) << "no callout names a point left behind";
    EXPECT_EQ(r["unplaced"]["current"], 3);
    // After the visitor's close, stepping to point 2 must leave the callout closed.
    EXPECT_TRUE(r["closedStaysClosed"].is_null()) << "stepping opens no callout the visitor did not open";
}

// currentLocation and deviceRotation return optional call texts, dereferenced here. The first
// rotation comes before compass mode and must leave the bearing at 0. The second, with
// mapFollowsDirection(true), turns the map to 90 degrees, and the position's centre is measured
// before and after.
TEST_F(MapPagesTest, ThePositionTurnsWithTheMapAroundItsCentreAndStaysUpright) {
    writeTiles();
    auto r = run(std::string(probe) + R"(
function centreOf(element) {
  var box = element.getBoundingClientRect();
  return [box.left + box.width / 2, box.top + box.height / 2];
}
harness.scenario(async function () {
  harness.call()" + literal(showMapCall(fixtureTour())) + R"();
  await harness.wait(1500);
  harness.call()" + literal(*mapPage::currentLocation(46.8124, -71.2036)) + R"();
  await harness.wait(200);
  var before = centreOf(TourMap.describe().position);
  harness.call()" + literal(*mapPage::deviceRotation(90.0)) + R"();
  var ignored = seen().bearing;
  harness.call()" + literal(mapPage::mapFollowsDirection(true)) + R"();
  harness.call()" + literal(*mapPage::deviceRotation(90.0)) + R"();
  await harness.wait(500);
  var turned = seen();
  var picture = TourMap.describe().position.querySelector('img');
  var after = centreOf(TourMap.describe().position);
  var pictureTurn = picture.style.transform;
  // Pictures that arrive on a turned map are turned back too: points around, and the pins drawn
  // again when another point becomes the current one.
  harness.call()" + literal(mapPage::showAround(true, "en", R"([{"poi_id":"77","lat":"46.8121","long":"-71.2040"}])", false)) + R"();
  var aroundTurn = TourMap.describe().around[0].querySelector('img.tq-upright').style.transform;
  harness.call()" + literal(mapPage::centreOnPoint(1)) + R"();
  var pinTurns = TourMap.describe().markers.map(function (m) { return m.querySelector('img.tq-upright').style.transform; });
  harness.call()" + literal(mapPage::mapFollowsDirection(false)) + R"();
  var upright = seen().bearing;
  harness.call()" + literal(mapPage::removeCurrentLocation) + R"();
  return { ignored: ignored, turned: turned, before: before, after: after, middle: [innerWidth / 2, innerHeight / 2],
           pictureTurn: pictureTurn, aroundTurn: aroundTurn, pinTurns: pinTurns, upright: upright,
           removed: seen().position };
});)");
    EXPECT_EQ(r["ignored"], 0) << "the heading turns the map only in compass mode";
    EXPECT_EQ(r["turned"]["bearing"], 90);
    // Turning the map by -90 degrees around the middle of the window takes (dx, dy) to (dy, -dx).
    const double dx = r["before"][0].get<double>() - r["middle"][0].get<double>();
    const double dy = r["before"][1].get<double>() - r["middle"][1].get<double>();
    EXPECT_NEAR(r["after"][0].get<double>(), r["middle"][0].get<double>() + dy, 2.0) << r.dump();
    EXPECT_NEAR(r["after"][1].get<double>(), r["middle"][1].get<double>() - dx, 2.0) << r.dump();
    // The position picture is counter-rotated by the map's bearing, so it looks upright on a map
    // turned by 90 degrees.
    EXPECT_EQ(r["pictureTurn"], "rotate(90deg)") << "the picture is turned back to stay upright";
    EXPECT_EQ(r["aroundTurn"], "rotate(90deg)") << "a point around added on the turned map";
    // Pins redrawn by centreOnPoint on the turned map each get the same counter-rotation.
    EXPECT_EQ(r["pinTurns"], json::array({"rotate(90deg)", "rotate(90deg)", "rotate(90deg)"})) << "pins drawn again";
    EXPECT_EQ(r["turned"]["markers"], json::array({true, true, true}));
    // Leaving compass mode puts the bearing back to 0, and removeCurrentLocation leaves
    // describe().position null.
    EXPECT_EQ(r["upright"], 0);
    EXPECT_TRUE(r["removed"].is_null());
}

TEST_F(MapPagesTest, AMissingTileShowsTheLanguagesDefaultTileAndSpanishUsesTheEnglishOne) {
    // The fitted zoom for these points is 17: leave out the tile under the first point there.
    const int z = 17;
    // The name built is 17/column/row of the first point (lon -71.2031, lat 46.8126), the one tile
    // left out of every otherwise full block.
    writeTiles(std::to_string(z) + "/" + std::to_string(tileX(-71.2031, z)) + "/" + std::to_string(tileY(46.8126, z)));
    // The bundle holds default tiles only for en and fr, so the es run must fall back to the
    // English one.
    for (const char* language : {"fr", "es"}) {
        auto r = run(std::string(probe) + R"(
harness.scenario(async function () {
  harness.call()" + literal(showMapCall(fixtureTour(), language)) + R"();
  await harness.wait(2000);
  return { zoom: TourMap.describe().map.getZoom(), tiles: tiles() };
});)");
        // The assertion that follows depends on the page fitting the points at zoom 17, where the
        // hole lies.
        EXPECT_EQ(r["zoom"], z) << language;
        // Exactly one default tile must show, in place of the single missing tile.
        EXPECT_EQ(r["tiles"]["defaults"],
                  json::array({std::string(language) == "fr" ? "default_tile_fr.png" : "default_tile_en.png"}))
            << language;
    }
}

// The first name carries an img with onerror, a U+2028 line separator and text that closes a
// quoted call. The tour title closes a script tag. Each would set window.hacked to its own value
// (1, 2 or 3), so a failure tells which one ran. The second point's latitude is not numeric.
TEST_F(MapPagesTest, HostileTourTextsStayTextAndPointsWithoutCoordinatesAreSkipped) {
    writeTiles();
    auto tour = fixtureTour();
    tour["poi"][0]["poi_name"] = "<img src=x onerror=\"window.hacked=1\">\u2028'); window.hacked=2; ('";
    tour["poi"][1]["lat"] = "not a number";
    tour["title"] = "</script><script>window.hacked=3</script>";
    auto r = run(std::string(probe) + R"(
harness.scenario(async function () {
  harness.call()" + literal(showMapCall(tour)) + R"();
  await harness.wait(1500);
  var d = TourMap.describe();
  var markers = seen().markers;
  harness.tap(d.markers[0]);
  await harness.wait(300);
  var name = document.querySelector('.leaflet-popup .tq-name');
  return { hacked: window.hacked || 0, markers: markers, name: name && name.textContent,
           images: name ? name.querySelectorAll('img').length : -1 };
});)");
    EXPECT_EQ(r["hacked"], 0);
    // The point with the unreadable latitude gets no pin, shown as null between the two drawn
    // pins.
    EXPECT_EQ(r["markers"], json::array({true, nullptr, true}));
    // The callout shows the whole hostile name as plain text, equal to the input string, with no
    // img element inside.
    EXPECT_EQ(r["name"], tour["poi"][0]["poi_name"]);
    EXPECT_EQ(r["images"], 0);
}

// With use_custom_map "1", the page centres on customMapLat and customMapLong instead of the
// points. The centre is rounded to four decimals before comparing, so small floating-point noise
// does not fail the equality.
TEST_F(MapPagesTest, ACustomMapIsCentredOnItsOwnPosition) {
    writeTiles();
    auto tour = fixtureTour();
    tour["use_custom_map"] = "1";
    tour["customMapLat"] = "46.8140";
    tour["customMapLong"] = "-71.2000";
    auto r = run(std::string(probe) + R"(
harness.scenario(async function () {
  harness.call()" + literal(showMapCall(tour)) + R"();
  await harness.wait(1000);
  var c = TourMap.describe().map.getCenter();
  return { centre: [Math.round(c.lat * 10000) / 10000, Math.round(c.lng * 10000) / 10000] };
});)");
    EXPECT_EQ(r["centre"], json::array({46.814, -71.2}));
}

// Takes a picture of the offline page with its tiles and pins, for a person to look at; it is
// kept when TQ_PAGE_SCREENSHOTS names a folder.
TEST_F(MapPagesTest, ScreenshotOfTheOfflinePage) {
    writeTiles();
    // pageWithScenario gives a page that makes the three calls on load: the tour, a current
    // position, and point 1 as current. The headless browser then has 4000 ms of virtual time to
    // draw before the shot.
    auto page = harness.pageWithScenario(R"(
window.addEventListener('load', function () {
  harness.call()" + literal(showMapCall(fixtureTour())) + R"();
  harness.call()" + literal(*mapPage::currentLocation(46.8124, -71.2036)) + R"();
  harness.call()" + literal(mapPage::centreOnPoint(1)) + R"();
});)");
    auto png = harness.folder() / "offline.png";
    HeadlessBrowser browser;
    auto shot = browser.screenshot(page, png, BrowserOptions{.virtualTimeBudgetMs = 4000, .extraSwitches = {}});
    ASSERT_TRUE(shot.succeeded()) << shot.errorOutput;
    ASSERT_TRUE(std::filesystem::exists(png));
    // Beyond existing, the picture must reach at least 5000 bytes.
    EXPECT_GT(std::filesystem::file_size(png), 5000u);
    // The picture is copied out only when the variable is set, replacing an earlier offline.png in
    // that folder.
    if (const char* keep = std::getenv("TQ_PAGE_SCREENSHOTS")) {
        std::filesystem::create_directories(keep);
        std::filesystem::copy_file(png, std::filesystem::path(keep) / "offline.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

class OnlinePageTest : public MapPagesTest {
protected:
    // Same files, tiles and helpers, with main.html loaded in place of offline.html.
    OnlinePageTest() : MapPagesTest("main.html") {}
};

TEST_F(OnlinePageTest, MainPageDrawsTheTourFromTheTileTemplateAndOffersTheSameBridge) {
    writeTiles();
    auto tour = fixtureTour();
    const std::string tileTemplate = "file://" + (harness.folder() / "tiles").string() + "/{z}/{x}/{y}.png";
    // The ten names listed are the bridge the application calls, and all must exist as functions
    // on window. Tapping the third pin and its show button must give js-frame:2 then
    // js-frame:show, and poiValue must then answer 2.
    auto r = run(std::string(probe) + R"(
harness.scenario(async function () {
  var drawn = harness.call()" + literal(mapPage::initializeMap(tour.dump(), false, "en", tileTemplate)) + R"();
  await harness.wait(2000);
  var first = seen();
  var tileCount = tiles();
  var functions = ['next', 'poiValue', 'poiAroundValue', 'centerMap', 'panToLocation', 'currentLocation',
                   'removeCurrentLocation', 'deviceRotation', 'mapFollowsDirection', 'showAround']
                  .filter(function (name) { return typeof window[name] === 'function'; });
  var marked = harness.navigations.length;
  harness.tap(TourMap.describe().markers[2]);
  await harness.wait(300);
  harness.tap(document.querySelector('.leaflet-popup .tq-show'));
  await harness.wait(100);
  return { drawn: drawn, first: first, tiles: tileCount, functions: functions.length,
           navigations: harness.navigationsSince(marked), answer: harness.call('poiValue();') };
});)");
    EXPECT_FALSE(r["drawn"].contains("error")) << r["drawn"].dump();
    EXPECT_EQ(r["first"]["markers"], json::array({true, true, true}));
    EXPECT_GT(r["tiles"]["fromFolder"].get<int>(), 4);
    EXPECT_EQ(r["functions"], 10);
    EXPECT_EQ(r["navigations"], json::array({"js-frame:2", "js-frame:show"}));
    EXPECT_EQ(r["answer"]["value"], 2);
}

// The public tiles do not show the tour's walk: the online page draws it, point to point in the
// tour's order, skipping a point without coordinates; the downloaded tour's tiles carry their own.
TEST_F(OnlinePageTest, TheOnlinePageDrawsTheRouteBetweenThePointsInOrder) {
    writeTiles();
    auto tour = fixtureTour();
    // Blanking the second point's latitude must leave the route joining only the first and third
    // points.
    tour["poi"][1]["lat"] = "";
    const std::string tileTemplate = "file://" + (harness.folder() / "tiles").string() + "/{z}/{x}/{y}.png";
    auto r = run(std::string(probe) + R"(
harness.scenario(async function () {
  harness.call()" + literal(mapPage::initializeMap(tour.dump(), false, "en", tileTemplate)) + R"();
  await harness.wait(1500);
  var d = TourMap.describe();
  var box = d.routeElement ? d.routeElement.getBoundingClientRect() : null;
  return { route: d.route, drawn: !!box && box.width > 10 && box.height > 10 };
});)");
    // The route holds numbers, not the tour's strings, in tour order, with the blanked point left
    // out.
    EXPECT_EQ(r["route"], json::array({json::array({46.8126, -71.2031}), json::array({46.8130, -71.2025})}));
    // The drawn line's box must exceed 10 pixels both ways, so it is not a zero-size element.
    EXPECT_TRUE(r["drawn"]) << "the line is drawn where the visitor sees it";
}

// The keyboard reaches the pins, the points of other tours and the open callout's button (which
// belongs to its pin: aria-owns), never the map's own enlarged element; whatever holds the focus
// shows a white ring inside a blue one.
TEST_F(OnlinePageTest, PinsAndTheCalloutsButtonTakeTheKeyboardFocusWithARing) {
    // Three pins and one point around give four tab indexes. This run needs no probe helpers,
    // since it reads describe() and focusRing directly. The pin's aria-owns must name the open
    // callout and disappear once that callout closes.
    writeTiles();
    const std::string tileTemplate = "file://" + (harness.folder() / "tiles").string() + "/{z}/{x}/{y}.png";
    auto around = json::array({json{{"poi_name", "Musée"}, {"lat", "46.8122"}, {"long", "-71.2040"}}});
    auto r = run(R"(
harness.scenario(async function () {
  harness.call()" + literal(mapPage::initializeMap(fixtureTour().dump(), false, "fr", tileTemplate)) + R"();
  harness.call()" + literal(mapPage::showAround(true, "fr", around.dump(), false)) + R"();
  await harness.wait(1500);
  var d = TourMap.describe();
  var tabIndexes = d.markers.concat(d.around).map(function (m) { return m.tabIndex; });
  var pin = d.markers[1];
  var pinRing = harness.focusRing(pin);
  harness.tap(pin);
  await harness.wait(300);
  var owns = pin.getAttribute('aria-owns');
  var callout = owns ? document.getElementById(owns) : null;
  var show = callout ? callout.querySelector('.tq-show') : null;
  var showRing = show ? harness.focusRing(show) : null;
  d.map.closePopup();
  return { tabIndexes: tabIndexes, mapTabIndex: d.map.getContainer().tabIndex, pinRing: pinRing,
           owned: !!show && show.textContent, showRing: showRing, ownsAfterClosing: pin.getAttribute('aria-owns'),
           silence: document.querySelector('.tq-silence').tabIndex };
});)");
    // Order: the three pins, then the one point around.
    EXPECT_EQ(r["tabIndexes"], json::array({0, 0, 0, 0})) << "pins and points around take the focus";
    EXPECT_EQ(r["silence"], 0);
    EXPECT_LT(r["mapTabIndex"].get<int>(), 0) << "the map's enlarged element takes no focus";
    // The show button is reached through the pin's aria-owns id, and its French label proves it is
    // the open callout's button.
    EXPECT_EQ(r["owned"], "Voir le contenu") << "the open callout belongs to its pin";
    EXPECT_TRUE(r["ownsAfterClosing"].is_null());
    // The pin and the callout's button are each checked for focus, a 3-pixel white outline, and a
    // shadow that includes a 6-pixel blue spread.
    for (const char* focused : {"pinRing", "showRing"}) {
        SCOPED_TRACE(focused);
        EXPECT_TRUE(r[focused]["focused"]);
        EXPECT_EQ(r[focused]["outline"], "solid 3px rgb(255, 255, 255)");
        EXPECT_NE(r[focused]["shadow"].get<std::string>().find("rgb(0, 122, 255) 0px 0px 0px 6px"), std::string::npos)
            << r[focused]["shadow"];
    }
}

// The map's frame on a phone as the screen lays it out: upright, and turned, where the screen
// pulls the map 47 points past the window's left edge. Over its top right lies the screen's share
// and directions plate (100 x 44, 10 points down, 16 or 46 points in from the right).
struct PhoneFrame {
    // Used as the test instance's suffix and to pick the other frame in the turn test.
    const char* name;
    int width, height;
    // Width in points of the strip past the window's left edge, hidden from the visitor.
    int hiddenLeft;
    // Distance of the plate's right edge from the frame's right edge.
    int plateTrailing;
};
// Upright: 375×624, nothing hidden, plate 16 points in from the right. Turned: 859×231, 47 points
// hidden on the left, plate 46 points in.
const PhoneFrame phoneFrames[] = {{"upright", 375, 624, 0, 16}, {"turned", 859, 231, 47, 46}};

// The page in the map's frame (the browser's window has a least size of its own), where the
// screen's controls lie over it, and whether a page element stays clear of them.
std::string controlsProbe(const PhoneFrame& frame) {
    // Sizes html and body to the frame, so the page lays out in the frame inside a larger browser
    // window. The plate becomes a rectangle from W−(trailing+100) to W−trailing, 10 to 54 down;
    // for upright that is 259 to 359. clearOfControls also avoids the silence button and the
    // attribution, except when checking that element itself.
    const std::string w = std::to_string(frame.width), h = std::to_string(frame.height);
    return R"(
document.documentElement.style.cssText = 'width: )" + w + R"(px; height: )" + h + R"(px';
document.body.style.cssText = 'width: )" + w + R"(px; height: )" + h + R"(px; position: relative';
var W = )" + w + R"(, H = )" + h + R"(;
var plate = { left: W - )" + std::to_string(frame.plateTrailing + 100) + R"(, top: 10, right: W - )" +
           std::to_string(frame.plateTrailing) + R"(, bottom: 54 };
var hiddenLeft = )" + std::to_string(frame.hiddenLeft) + R"(;
function overlaps(a, b) { return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom; }
function inSight(box) {
  return box.left >= hiddenLeft && box.top >= 0 && box.right <= W && box.bottom <= H;
}
function clearOfControls(element) {
  var box = element.getBoundingClientRect();
  var others = [plate];
  ['.tq-silence', '.leaflet-control-attribution'].forEach(function (selector) {
    var other = document.querySelector(selector);
    if (other && other !== element) { others.push(other.getBoundingClientRect()); }
  });
  return inSight(box) && !others.some(function (other) { return overlaps(box, other); });
}
)";
}

class PhoneFramePageTest : public MapPagesTest, public ::testing::WithParamInterface<PhoneFrame> {
protected:
    PhoneFramePageTest() : MapPagesTest("main.html") {}
    // The window is made 100 wider and 300 taller than the frame.
    BrowserOptions options() const {
        BrowserOptions o;
        o.windowWidth = GetParam().width + 100;
        o.windowHeight = GetParam().height + 300;
        return o;
    }
    // Same as run, with the window sized for the current frame.
    json runFramed(const std::string& scenario) {
        return scenarioResult(harness.run(scenario, options()));
    }
    std::string initializeCall() {
        const std::string tileTemplate = "file://" + (harness.folder() / "tiles").string() + "/{z}/{x}/{y}.png";
        return literal(mapPage::initializeMap(fixtureTour().dump(), false, "fr", tileTemplate));
    }
};

// The tour as first fitted: every pin, the silence button and the attribution lie in sight and
// clear of the screen's plate and of one another.
TEST_P(PhoneFramePageTest, TheFittedTourKeepsItsPinsAndButtonsClearOfTheControls) {
    // The page's own first fit, with no taps: the three pins and the silence button are checked
    // against the plate, the edges and one another.
    writeTiles();
    auto r = runFramed(controlsProbe(GetParam()) + R"(
harness.scenario(async function () {
  harness.call()" + initializeCall() + R"();
  await harness.wait(1500);
  var pins = TourMap.describe().markers.map(function (m) { return clearOfControls(m.querySelector('img.tq-upright')); });
  var viewport = document.getElementById('viewport');
  return { size: [viewport.clientWidth, viewport.clientHeight], pins: pins,
           silence: clearOfControls(document.querySelector('.tq-silence')),
           silenceReachable: harness.reachable(document.querySelector('.tq-silence')) };
});)");
    // Since html and body are sized to the frame, the viewport must match it, not the larger
    // window.
    EXPECT_EQ(r["size"], json::array({GetParam().width, GetParam().height})) << "the window is not the map's frame";
    EXPECT_EQ(r["pins"], json::array({true, true, true}));
    EXPECT_TRUE(r["silence"]) << "the silence button lies under the plate or past the edge";
    EXPECT_TRUE(r["silenceReachable"]);
}

// A callout opened on a pin, and moved along by "next", shows whole with its button within reach.
TEST_P(PhoneFramePageTest, ACalloutShowsWholeWhenOpenedAndAfterNext) {
    // The callout is opened on the first pin, then next(1) and next(2) must move it to each
    // following point, checked whole and with a reachable button every time.
    writeTiles();
    auto r = runFramed(controlsProbe(GetParam()) + R"(
function callout() {
  var popup = document.querySelector('.leaflet-popup');
  if (!popup) { return null; }
  var b = popup.getBoundingClientRect();
  return { box: [b.left, b.top, b.right, b.bottom], whole: clearOfControls(popup), button: harness.reachable(popup.querySelector('.tq-show')),
           name: popup.querySelector('.tq-name').textContent };
}
harness.scenario(async function () {
  harness.call()" + initializeCall() + R"();
  await harness.wait(1500);
  var seen = [];
  harness.tap(TourMap.describe().markers[0]);
  await harness.wait(800);
  seen.push(callout());
  for (var i = 1; i <= 2; ++i) {
    harness.call('next(' + i + ')');
    await harness.wait(1500);
    seen.push(callout());
  }
  return seen;
});)");
    const char* names[] = {"Place Royale", "Château Frontenac", "Quartier Petit-Champlain"};
    // Asserted first, so r[i] below is never indexed past the end.
    ASSERT_EQ(r.size(), 3u) << r.dump();
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_TRUE(r[i].is_object()) << "no callout";
        EXPECT_EQ(r[i]["name"], names[i]);
        EXPECT_TRUE(r[i]["whole"]) << "the callout runs out of sight or under the plate: " << r[i]["box"];
        EXPECT_TRUE(r[i]["button"]) << "its button cannot be reached";
    }
}

// A callout open on each pin in turn, the phone turned either way: the whole callout, its tip and
// its pin are brought back into the map's new frame, clear of the controls, with its button within
// reach, as after next.
TEST_P(PhoneFramePageTest, AnOpenCalloutIsBroughtWholeIntoSightAfterATurn) {
    writeTiles();
    // The other entry of phoneFrames is the frame the phone turns from.
    const PhoneFrame& to = GetParam();
    const PhoneFrame& from = std::string(to.name) == phoneFrames[0].name ? phoneFrames[1] : phoneFrames[0];
    BrowserOptions browser = options();
    // Room for the larger of both frames, plus the same margins options() adds.
    browser.windowWidth = std::max(from.width, to.width) + 100;
    browser.windowHeight = std::max(from.height, to.height) + 300;
    browser.virtualTimeBudgetMs = 30000;  // three pins opened and turned
    // For each pin, the page is laid out in the from frame and next(i) opens that pin's callout
    // (for i=0, the tapped one). The map is panned by −(W−120)/2, −(H−120)/2, so the pin lies near
    // the far corner, before switching to the to frame. For upright that pan is 127.5 by 252; for
    // turned, 369.5 by 55.5. W and H come from controlsProbe(to).
    auto r = scenarioResult(harness.run(controlsProbe(to) + R"(
function frameAs(w, h) {
  document.documentElement.style.cssText = 'width: ' + w + 'px; height: ' + h + 'px';
  document.body.style.cssText = 'width: ' + w + 'px; height: ' + h + 'px; position: relative';
}
function callout(pin) {
  var popup = document.querySelector('.leaflet-popup');
  if (!popup) { return null; }
  var b = popup.getBoundingClientRect();
  var parts = [popup, popup.querySelector('.leaflet-popup-tip-container'), pin.querySelector('img.tq-upright')];
  return { box: [b.left, b.top, b.right, b.bottom], whole: parts.every(clearOfControls),
           button: harness.reachable(popup.querySelector('.tq-show')) };
}
harness.scenario(async function () {
  frameAs()" + std::to_string(from.width) + ", " + std::to_string(from.height) + R"();
  harness.call()" + initializeCall() + R"();
  await harness.wait(1500);
  var seen = [];
  var markers = TourMap.describe().markers;
  harness.tap(markers[0]);
  await harness.wait(800);
  for (var i = 0; i < markers.length; ++i) {
    frameAs()" + std::to_string(from.width) + ", " + std::to_string(from.height) + R"();
    window.dispatchEvent(new Event('resize'));
    await harness.wait(500);
    // With the callout open, next moves the map at once and opens the next point's callout.
    harness.call('next(' + i + ')');
    await harness.wait(800);
    // Where the map's pans leave it, near its frame's far corner.
    TourMap.describe().map.panBy([-(W - 120) / 2, -(H - 120) / 2], { animate: false });
    frameAs(W, H);
    window.dispatchEvent(new Event('resize'));
    await harness.wait(800);
    seen.push(callout(markers[i]));
  }
  return seen;
});)", browser));
    ASSERT_EQ(r.size(), 3u) << r.dump();
    for (std::size_t i = 0; i < 3; ++i) {
        // The trace names the pin and the direction of the turn, since each frame is reached from
        // the other.
        SCOPED_TRACE("pin " + std::to_string(i + 1) + " turned " + from.name + " to " + to.name);
        ASSERT_TRUE(r[i].is_object()) << "no callout";
        EXPECT_TRUE(r[i]["whole"]) << "the callout, its tip or its pin runs out of sight or under a control: " << r[i]["box"];
        EXPECT_TRUE(r[i]["button"]) << "its button cannot be reached";
    }
}

// Each test runs once per frame, suffixed by the frame's name: upright or turned.
INSTANTIATE_TEST_SUITE_P(Phone, PhoneFramePageTest, ::testing::ValuesIn(phoneFrames),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tq::test
