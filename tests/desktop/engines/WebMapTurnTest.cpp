// The web map drawn by WebKitGTK on a phone, its callout open: each turn of the device, either way,
// brings the whole callout, its tip and its pin back into the map's new frame, clear of the screen's
// plate over its top, of the attribution at its foot and of the strip the turned phone hides at its
// left.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "DesktopFixture.h"
#include "WebMapScene.h"
#include "app/AppDelegate.h"
#include "desktop/engines/InstallEngines.h"
#include "platform/services/SystemURLOpener.h"
#include "platform/web/WebView.h"
#include "screens/maps/MapLeafletController.h"
#include "screens/tour/TourDetailController.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {

// "whole" when the open callout, its tip and its pin lie inside the page's frame, clear of the plate
// (its bottom 54 points down), of the attribution and of the hidden strip; else what lies where.
const char* const kCalloutInSight = R"((function () {
  var popup = document.querySelector('.leaflet-popup');
  if (!popup) { return 'no callout'; }
  var viewport = document.getElementById('viewport'), room = viewport.getBoundingClientRect();
  var hidden = viewport.classList.contains('tq-left-hidden') ? 47 : 0;
  var foot = document.querySelector('.leaflet-control-attribution').getBoundingClientRect();
  var pin = TourMap.describe().markers[2].querySelector('img.tq-upright');
  var parts = { callout: popup, tip: popup.querySelector('.leaflet-popup-tip-container'), pin: pin };
  var out = Object.keys(parts).filter(function (name) {
    var b = parts[name].getBoundingClientRect();
    var clear = b.bottom <= foot.top || b.right <= foot.left;
    return !(b.left >= room.left + hidden && b.top >= room.top + 54 && b.right <= room.right && b.bottom <= room.bottom && clear);
  }).map(function (name) {
    var b = parts[name].getBoundingClientRect();
    return name + ' at ' + [Math.round(b.left), Math.round(b.top), Math.round(b.right), Math.round(b.bottom)].join(',');
  });
  return out.length ? out.join('; ') + ' in ' + [room.width, room.height].join('x') : 'whole';
})())";

TEST(WebMapTurnTest, AnOpenCalloutComesWholeIntoTheMapAfterEachTurn) {
    DesktopFixture app(desktop::DeviceChoice::phone());
    desktop::EngineOptions options;
    options.audioSink = "fakesink sync=true";
    desktop::installEngines(app.env.env(), options);
    app.env->shared<SystemURLOpener>().setHandOff({});
    auto map = openMap(app, true, true, kSpanish);
    ASSERT_TRUE(map);
    WebView& web = *map->map;

    // The page's answer to `script`, asked again until it is `wanted`.
    auto ask = [&](const std::string& script, const std::string& wanted) {
        auto answer = std::make_shared<std::optional<std::string>>();
        auto asking = std::make_shared<bool>(false);
        app.waitFor([&] {
            if (*asking) return false;
            if (*answer && **answer == wanted) return true;
            *asking = true;
            web.evaluateJavaScript(script, [answer, asking](const ScriptValue& value, const std::optional<WebError>& error) {
                *answer = error ? "error: " + error->description : describeScriptValue(value);
                *asking = false;
            });
            return false;
        }, 30.0);
        return answer->value_or("no answer");
    };
    ASSERT_EQ(ask("TourMap.describe().markers.filter(function (m) { return !!m; }).length", "3"), "3")
        << "the map page did not draw the tour's pins";
    // The last pin's callout, the map moved so that it stands near the frame's bottom right corner.
    ASSERT_EQ(ask("TourMap.describe().markers[2].click(); document.querySelectorAll('.leaflet-popup').length", "1"), "1");
    ask("var m = TourMap.describe().map, v = document.getElementById('viewport');"
        "m.panBy([-(v.clientWidth / 2 - 60), -(v.clientHeight / 2 - 60)], { animate: false }); 'moved'",
        "moved");
    for (const char* turn : {"turned", "upright-again", "turned-again"}) {
        SCOPED_TRACE(turn);
        app.desktop->rotate();
        app.env.advance(1.0);
        app.settle();
        EXPECT_EQ(ask(kCalloutInSight, "whole"), "whole");
        app.screenshot(std::string("web-map-callout-turn-phone-") + turn);
    }
}

}  // namespace
}  // namespace tq::test
