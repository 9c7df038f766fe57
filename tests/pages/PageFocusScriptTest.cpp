// The window's keyboard script for pages (page-focus.js) in the headless browser, on a small page
// with a control of every kind it must take or pass over.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/HeadlessBrowser.h"
#include "support/ScenarioResult.h"

namespace tq::test {
namespace {

using nlohmann::json;

// Added out of the page's order: two controls ranked by their tab index; controls no click reaches
// (disabled, not shown, invisible, out of the tab order, covered, cut off by the map's box); a pin
// that owns a callout placed further down; a field; a link far below the window.
const char* const page = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8">
<style>
  body { margin: 0; font: 16px sans-serif; }
  #map { position: relative; width: 200px; height: 120px; overflow: hidden; background: #ddd; }
  .pin { position: absolute; top: 10px; width: 20px; height: 30px; background: #36c; }
  #cover { position: absolute; left: 100px; top: 0; width: 60px; height: 60px; background: #fff; }
  #far { display: block; margin-top: 2000px; }
</style></head><body>
<a id="first" href="https://example.test/first">first</a>
<button id="ranked" tabindex="2">ranked</button>
<button id="disabled" disabled>disabled</button>
<a id="gone" href="#" style="display: none">gone</a>
<a id="invisible" href="#" style="visibility: hidden">invisible</a>
<span id="minus" tabindex="-1">minus</span>
<div id="map">
  <div class="pin" id="pin1" tabindex="0" style="left: 10px"></div>
  <div class="pin" id="covered" tabindex="0" style="left: 115px"></div>
  <div class="pin" id="cut" tabindex="0" style="left: 250px"></div>
  <div class="pin" id="pin2" tabindex="0" style="left: 60px" aria-owns="callout"></div>
  <div id="cover"></div>
</div>
<input id="field" type="text">
<div id="callout"><button id="show">Voir le contenu</button></div>
<a id="far" href="https://example.test/far">far</a>
<button id="ranked1" tabindex="1">ranked1</button>
<script src="page-focus.js"></script>
</body></html>
)";

json run(const std::string& scenario) {
    PageHarness harness("keys.html");
    harness.writeFile("keys.html", page);
    harness.copyIn(std::filesystem::path(TQ_TEST_SOURCE_DIR) / "src/desktop/engines/webkit/page-focus.js");
    return scenarioResult(harness.run(scenario));
}

// Steps through the page both ways: each step's answer and the control that holds the focus then.
const char* const walk = R"(
function where(answer) {
  var active = document.activeElement;
  return answer + ':' + (active && active !== document.body ? active.id : '-');
}
function steps(first, then, count) {
  var seen = [where(tqPageFocus.move(first))];
  for (var i = 0; i < count; i++) { seen.push(where(tqPageFocus.move(then))); }
  return seen;
}
)";

TEST(PageFocusScript, StepsThroughWhatAClickReachesInThePagesOrderAndOutAtBothEnds) {
    auto r = run(std::string(walk) + R"(
harness.scenario(async function () {
  var forward = steps('first', 'next', 8);
  var back = steps('last', 'previous', 8);
  var farInSight = (function () {
    tqPageFocus.move('last');
    var box = document.getElementById('far').getBoundingClientRect();
    return box.top >= 0 && box.bottom <= window.innerHeight;
  })();
  document.activeElement.blur();
  var fromNothing = [where(tqPageFocus.move('next')), (document.activeElement.blur(), where(tqPageFocus.move('previous')))];
  document.getElementById('covered').focus();
  var fromOutOfReach = where(tqPageFocus.move('next'));
  return { forward: forward, back: back, farInSight: farInSight, fromNothing: fromNothing, fromOutOfReach: fromOutOfReach };
});)");
    EXPECT_EQ(r["forward"], json::array({"inside:ranked1", "inside:ranked", "inside:first", "inside:pin1", "inside:pin2",
                                         "inside:show", "inside:field", "inside:far", "outside:-"}))
        << "ranked first, then the document's order with the owned callout after its pin; past the end, no focus";
    EXPECT_EQ(r["back"], json::array({"inside:far", "inside:field", "inside:show", "inside:pin2", "inside:pin1",
                                      "inside:first", "inside:ranked", "inside:ranked1", "outside:-"}));
    EXPECT_TRUE(r["farInSight"]) << "a control below the window is scrolled into sight";
    EXPECT_EQ(r["fromNothing"], json::array({"inside:ranked1", "inside:far"}));
    EXPECT_EQ(r["fromOutOfReach"], "inside:pin2") << "from a control out of reach, the next one in the document";
}

// Return or Space on a control is one click on it; keys in a field, and keys with a modifier, stay
// the page's own.
TEST(PageFocusScript, ReturnAndSpaceOnAControlAreAClick) {
    auto r = run(R"(
var clicks = {};
['pin1', 'show', 'field'].forEach(function (id) {
  document.getElementById(id).addEventListener('click', function () { clicks[id] = (clicks[id] || 0) + 1; });
});
function press(id, key, extra) {
  var target = document.getElementById(id);
  target.focus();
  var event = new KeyboardEvent('keydown', Object.assign({ key: key, bubbles: true, cancelable: true }, extra || {}));
  target.dispatchEvent(event);
  return event.defaultPrevented;
}
harness.scenario(async function () {
  var kept = {
    pinReturn: press('pin1', 'Enter'), pinSpace: press('pin1', ' '), showReturn: press('show', 'Enter'),
    fieldReturn: press('field', 'Enter'), fieldSpace: press('field', ' '), pinShiftReturn: press('pin1', 'Enter', { shiftKey: true }),
    pinRepeat: press('pin1', 'Enter', { repeat: true }), pinLetter: press('pin1', 'a')
  };
  press('first', ' ');
  await harness.wait(100);
  return { prevented: kept, clicks: clicks, navigations: harness.navigations };
});)");
    EXPECT_EQ(r["prevented"], (json{{"pinReturn", true}, {"pinSpace", true}, {"showReturn", true}, {"fieldReturn", false},
                                    {"fieldSpace", false}, {"pinShiftReturn", false}, {"pinRepeat", false},
                                    {"pinLetter", false}}));
    EXPECT_EQ(r["clicks"], (json{{"pin1", 2}, {"show", 1}}));
    EXPECT_EQ(r["navigations"], json::array({"https://example.test/first"})) << "Space follows a link";
}

}  // namespace
}  // namespace tq::test
