// The world-map tab as the screen drives it, with the headless web view playing the page.
#include "SearchScreenFixture.h"
#include "platform/services/FileURL.h"
#include "screens/browse/WorldMapBridge.h"
#include "screens/tour/TourDetailController.h"

namespace tq::test {
namespace {

// Tile address template the constructor hands the network layer as the leaflet link. It reaches
// the page unchanged, braces included, as the second argument of initializeMap.
const char* const kTiles = "https://{s}.tile.example.org/{z}/{x}/{y}.png";

// Each test starts from a search screen whose service serves the fixture tours, this tile link and
// two markers. Tests that need other values set them before calling openMap, as
// ValuesReachThePageAsData does.
class SearchWorldMapTest : public SearchScreenTest {
protected:
    explicit SearchWorldMapTest(SearchScreenOptions options = {}) : SearchScreenTest(std::move(options)) {
        service.serveFixtureTours();
        network().leafletLink = kTiles;
        // One marker has every field and a title holding double quotes; the other has only an
        // identifier and a position. The expected call then shows both escaping and that absent
        // fields stay absent.
        serveMarkers(nlohmann::json::array({{{"circuit_id", "1234"}, {"title", "Old \"port\""}, {"lat", "48.1"},
                                             {"long", "-1.5"}, {"is_circuit_head", "1"}},
                                            {{"circuit_id", "77"}, {"lat", "45.0"}, {"long", "3.0"}}}));
    }

    // Scripts the marker endpoint's reply, wrapped in the service's envelope. A second call before
    // openMap gives the screen the new list, which later tests rely on.
    void serveMarkers(const nlohmann::json& markers) {
        service.reply(api("getWorldMapPois/newApi/"), ScriptedReply::json(envelope(markers)));
    }

    std::shared_ptr<SearchController> openMap() { return openSearch(); }

    // Keeps, in evaluation order, only scripts that start with "initializeMap(", since rfind from
    // position 0 is a prefix test. Counts therefore ignore other evaluated sources such as
    // centerMap().
    std::vector<std::string> initializeCalls(SearchController& screen) {
        std::vector<std::string> calls;
        for (const auto& source : screen.webView->evaluatedSources()) {
            if (source.rfind("initializeMap(", 0) == 0) calls.push_back(source);
        }
        return calls;
    }
};

TEST_F(SearchWorldMapTest, PageLoadsOnceWithItsConsoleCaptureAndGetsTheMarkers) {
    auto screen = openMap();
    const auto& navigations = screen->webView->navigations();
    // The screen loads the bundled worldmap.html by its file URL exactly once, with a 60-second
    // timeout and the protocol's default cache policy.
    ASSERT_EQ(navigations.size(), 1u);
    auto page = Environment::current().bundle().pathForResource("worldmap", "html");
    ASSERT_TRUE(page);
    EXPECT_EQ(navigations[0].url(), fileURL(*page));
    EXPECT_EQ(navigations[0].action.request.timeoutInterval, 60.0);
    EXPECT_EQ(navigations[0].action.request.cachePolicy, URLRequestCachePolicy::useProtocolCachePolicy);

    // A single user script, run at document end in every frame, replaces console.log with a
    // function that posts its argument to logHandler, the only message handler.
    auto& content = screen->webView->configuration().userContentController();
    ASSERT_EQ(content.userScripts().size(), 1u);
    EXPECT_EQ(content.userScripts()[0].source,
              "function captureLog(msg) { window.webkit.messageHandlers.logHandler.postMessage(msg); } "
              "window.console.log = captureLog;");
    EXPECT_EQ(content.userScripts()[0].injectionTime, UserScriptInjectionTime::atDocumentEnd);
    EXPECT_FALSE(content.userScripts()[0].forMainFrameOnly);
    EXPECT_EQ(content.handlerNames(), std::vector<std::string>{"logHandler"});

    // Markers reach the page only after the environment settles. The call carries the markers as
    // compact JSON in served key order, then the tile link, then false for the phone idiom.
    env.settle();
    ASSERT_EQ(initializeCalls(*screen).size(), 1u);
    EXPECT_EQ(initializeCalls(*screen)[0],
              R"(initializeMap([{"circuit_id":"1234","title":"Old \"port\"","lat":"48.1","long":"-1.5",)"
              R"("is_circuit_head":"1"},{"circuit_id":"77","lat":"45.0","long":"3.0"}],)"
              R"("https://{s}.tile.example.org/{z}/{x}/{y}.png",false);)");
    // loadingMap stays set until the page answers the initializeMap script, and answering it
    // clears the flag.
    EXPECT_TRUE(screen->loadingMap);
    ASSERT_TRUE(screen->webView->driver().answerScript(initializeCalls(*screen)[0], ScriptValue{2.0}));
    EXPECT_FALSE(screen->loadingMap);

    // A reload of the page gets the markers again.
    screen->webView->driver().tapLink(fileURL(*page), NavigationType::reload);
    env.settle();
    EXPECT_EQ(initializeCalls(*screen).size(), 2u);
}

TEST_F(SearchWorldMapTest, ValuesReachThePageAsData) {
    serveMarkers(nlohmann::json::array({{{"circuit_id", "9"}, {"title", "a\u2028b</script>\\"}}}));
    network().leafletLink = "https://t/\"+alert(1)+\"\n{z}";
    auto screen = openMap();
    env.settle();
    auto calls = initializeCalls(*screen);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), R"(initializeMap([{"circuit_id":"9","title":"a\u2028b<\/script>\\"}],)"
                            R"("https://t/\"+alert(1)+\"\n{z}",false);)");
}

TEST_F(SearchWorldMapTest, EmptyMarkerListIsAnEmptyArray) {
    serveMarkers(nlohmann::json::array());
    auto screen = openMap();
    env.settle();
    ASSERT_EQ(initializeCalls(*screen).size(), 1u);
    // An empty list is written as [] rather than left out, so the call still starts with
    // "initializeMap([],".
    EXPECT_EQ(initializeCalls(*screen)[0].rfind("initializeMap([],", 0), 0u);
}

TEST_F(SearchWorldMapTest, FailedMarkerLoadLeavesTheTabEmpty) {
    // When the marker request fails with a 500, the page is never navigated to.
    service.reply(api("getWorldMapPois/newApi/"), ScriptedReply::json("", 500));
    auto screen = openMap();
    EXPECT_TRUE(screen->webView->navigations().empty());
}

TEST_F(SearchWorldMapTest, FailedInitialisationIsPrinted) {
    auto screen = openMap();
    env.settle();
    // When the page throws on initializeMap, the screen prints a console line starting "error eval
    // " followed by the error's message.
    ASSERT_TRUE(screen->webView->driver().failScript(initializeCalls(*screen)[0],
                                            WebError{webErrors::scriptDomain, webErrors::javaScriptExceptionOccurred,
                                                     "initializeMap is not defined"}));
    EXPECT_TRUE(console().containsPrefix("error eval ")) ;
    EXPECT_TRUE(console().containsPrefix("error eval initializeMap is not defined"));
}

TEST_F(SearchWorldMapTest, PageRequestsOpenTheirTour) {
    struct Case {
        std::string address;
        std::optional<std::string> opened;
    };
    // The identifier is the text after "js-frame:" up to any further colon, so "12:34" opens tour
    // 12. An empty identifier opens nothing. Every such address is cancelled rather than loaded.
    const std::vector<Case> cases = {
        {"js-frame:1234", "1234"},
        {"js-frame:12:34", "12"},
        {"js-frame:", std::nullopt},  // no identifier: nothing opens
    };
    auto screen = openMap();
    env.settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // Resetting before each case shows that a case which opens nothing leaves tourId as it
        // was.
        app().tourId = "before";
        int id = screen->webView->driver().tapLink(c.address);
        env.settle();
        EXPECT_EQ(screen->webView->navigation(id)->phase, WebNavigationRecord::Phase::cancelled);
        if (c.opened) {
            EXPECT_EQ(app().tourId, *c.opened);
            auto tourScreen = topAs<TourDetailController>();
            ASSERT_TRUE(tourScreen);
            // On the phone idiom the tour opens from the "Search-ipad" storyboard. Popping it puts
            // the search screen back on top for the next case.
            EXPECT_EQ(tourScreen->storyboard()->name(), "Search-ipad");
            nav->popViewController(false);
            env.settle();
        } else {
            EXPECT_EQ(app().tourId, "before");
            EXPECT_EQ(top(), screen);
        }
    }
}

// The world map lists the service's tours: one opened from it is fetched from the service, even
// when the list of stored tours was the last list shown (the search screen opens from there too).
TEST_F(SearchWorldMapTest, ATourOpenedFromTheMapIsTheServicesAfterTheStoredToursList) {
    auto screen = openMap();
    env.settle();
    // The flags set up a state where the stored-tours list was shown last and no tour is loaded.
    // Tapping marker 77 must still fetch that tour from the service, clear isMyTour and show it
    // without an alert.
    app().isMyTour = true;
    network().currentTour = nullptr;
    screen->webView->driver().tapLink("js-frame:77");
    env.settle();
    auto tourScreen = topAs<TourDetailController>();
    ASSERT_TRUE(tourScreen);
    EXPECT_FALSE(tourScreen->presentedViewController()) << "an alert says the tour cannot be shown";
    ASSERT_TRUE(network().currentTour) << "the tour was not fetched";
    EXPECT_FALSE(app().isMyTour);
}

TEST_F(SearchWorldMapTest, OtherAddressesLoadInThePage) {
    auto screen = openMap();
    env.settle();
    // Addresses other than js-frame are neither cancelled nor left waiting for a policy decision.
    // A navigation without any address leaves no decision pending.
    for (const std::string address : {"https://www.openstreetmap.org/copyright", "file:///tmp/leaflet.js"}) {
        int id = screen->webView->driver().tapLink(address);
        EXPECT_NE(screen->webView->navigation(id)->phase, WebNavigationRecord::Phase::cancelled) << address;
        EXPECT_NE(screen->webView->navigation(id)->phase, WebNavigationRecord::Phase::awaitingPolicy) << address;
    }
    screen->webView->driver().navigateWithoutAddress();
    EXPECT_TRUE(screen->webView->pendingDecisions().empty());
}

TEST_F(SearchWorldMapTest, PageConsoleReachesTheConsole) {
    auto screen = openMap();
    // Each logHandler message is printed as "LOG: " followed by the value, and the number 3.0
    // prints as "3".
    EXPECT_TRUE(screen->webView->driver().postScriptMessage("logHandler", std::string("hello")));
    EXPECT_TRUE(console().contains("LOG: hello"));
    EXPECT_TRUE(screen->webView->driver().postScriptMessage("logHandler", 3.0));
    EXPECT_TRUE(console().contains("LOG: 3"));
}

TEST_F(SearchWorldMapTest, CentreButtonCentresThePage) {
    auto screen = openMap();
    // Segment 1 shows the world-map view and hides the location view. The centre button then
    // evaluates "centerMap();" in the page.
    ASSERT_TRUE(screen->segmentTypeSearch->select(1));
    EXPECT_FALSE(screen->viewWorldSearch->isHidden());
    EXPECT_TRUE(screen->viewLocationSearch->isHidden());
    ASSERT_TRUE(screen->btnCenterMap->tap());
    EXPECT_EQ(screen->webView->evaluatedSources().back(), "centerMap();");
}

class SearchWorldMapOnTabletTest : public SearchWorldMapTest {
protected:
    // Same setup with the pad idiom. It sets the last initializeMap argument to true and opens
    // tours from the "Main-ipad" storyboard.
    SearchWorldMapOnTabletTest() : SearchWorldMapTest({.idiom = DeviceIdiom::pad}) {}
};

TEST_F(SearchWorldMapOnTabletTest, TabletFlagIsTrueAndToursOpenOnTheTabletTourScreen) {
    auto screen = openMap();
    env.settle();
    ASSERT_EQ(initializeCalls(*screen).size(), 1u);
    EXPECT_NE(initializeCalls(*screen)[0].find(",true);"), std::string::npos);
    screen->webView->driver().tapLink("js-frame:77");
    env.settle();
    auto tourScreen = topAs<TourDetailController>();
    ASSERT_TRUE(tourScreen);
    EXPECT_EQ(tourScreen->storyboard()->name(), "Main-ipad");
}

TEST(WorldMapBridgeCalls, PositionsAreWrittenAsShortestDecimalsAndOnlyWhenFinite) {
    // Coordinates are written in short form: 48 as "48.0" and 0.00005 as "5e-05". A NaN latitude
    // yields no call at all.
    EXPECT_EQ(worldMapLocationCall(48.0, 5e-05), "currentLocation(48.0,5e-05);");
    EXPECT_EQ(worldMapLocationCall(-33.8688, 151.2093), "currentLocation(-33.8688,151.2093);");
    EXPECT_FALSE(worldMapLocationCall(std::nan(""), 2.0));
}

}  // namespace
}  // namespace tq::test
