#pragma once

// The web map of a fixture tour, as the tests of its panels and keys open it.

#include <memory>

#include "DesktopFixture.h"
#include "app/AppDelegate.h"
#include "screens/maps/MapLeafletController.h"
#include "screens/tour/TourDetailController.h"
#include "support/UiTestHelpers.h"

namespace tq::test {

// The web map pushed over its tour's presentation, faded in; the hand hint shows when `hintShown`
// is false (a first visit).
inline std::shared_ptr<MapLeafletController> openMap(DesktopFixture& app, bool phone, bool hintShown = true,
                                                     LanguageIndex language = kFrench) {
    app.service.serveFixtureTours();
    app.launch();
    auto nav = app.navigation();
    if (!nav) return nullptr;
    auto& delegate = app.env->shared<AppDelegate>();
    delegate.lang = delegate.tempLang = language;
    delegate.loadLanguageDictionary();
    delegate.tourId = "418";
    delegate.isMyTour = false;
    app.env->settings().setBool("PopUp-MapHand-Showed", hintShown);
    auto board = StoryboardRegistry::shared().named(phone ? "Main" : "Main-ipad");
    nav->pushViewController(board->instantiate<TourDetailController>("TourDetailController"), false);
    app.settle();
    auto map = board->instantiate<MapLeafletController>("MapLeafletController");
    if (!map) return nullptr;
    nav->pushViewController(map, false);
    app.settle();
    app.env.advance(3.0);
    app.settle();
    return map;
}

}  // namespace tq::test
