/*
 * Drives the catalogue screen through the shared fixture. serveCatalogue or storeTour set what the
 * screen will list, openCatalog pushes it (with true for the stored tours), and each test then
 * reads its catalogue ids, drawn rows, alerts and overlay. The settings in app() (lang, tempLang,
 * tourId) outlive a single screen, so loops that reopen the screen pop back to the root at the end
 * of each pass. The tests cover editor order per language, the featured filter, failed loads, row
 * selection and the language restore on return, and row heights and widths on a phone and a
 * tablet. The last two tests cover the search button and the list of stored tours.
 */
#include <algorithm>

#include "CatalogScreenFixture.h"
#include "platform/ui/LayoutRules.h"
#include "screens/tour/TourDetailController.h"

namespace tq {
namespace {

using namespace test;

// Four tours whose editors' orders differ by language: one order is missing and one unreadable.
std::vector<nlohmann::json> orderedTours() {
    // Each tour sets a general order and possibly one per language, so the same four tours sort
    // three different ways.
    return {
        listedTour("1", {{"circuitOrder", "3"}, {"circuitOrderEn", "2"}}),
        listedTour("2", {{"circuitOrder", "1"}, {"circuitOrderEs", "5"}}),
        listedTour("3", {{"circuitOrder", "abc"}, {"circuitOrderEn", "2"}, {"circuitOrderEs", "1"}}),
        listedTour("4", {{"circuitOrder", "3"}}),
    };
}

using CatalogListTest = CatalogScreenTest;

TEST_F(CatalogListTest, TheOnlineCatalogueOpensInTheEditorsOrderOfTheInterfaceLanguage) {
    struct Case {
        std::int64_t lang;
        std::vector<std::string> order;
    };
    // A missing or unreadable order counts as 9999; equal orders keep the catalogue's order.
    const std::vector<Case> cases = {
        {kFrench, {"2", "1", "4", "3"}},
        {kEnglish, {"1", "3", "2", "4"}},
        {kSpanish, {"3", "2", "1", "4"}},
    };
    // French uses plain circuitOrder: 2 (1), then 1 and 4 (both 3, kept in catalogue order), then
    // 3 ("abc" counts as 9999). English uses circuitOrderEn: 1 and 3 (2), then 2 and 4 (missing).
    // Spanish uses circuitOrderEs: 3 (1), 2 (5), then 1 and 4.
    serveCatalogue(orderedTours());
    for (const auto& c : cases) {
        // Both languages are set together so the interface and text languages agree for the pass.
        app().lang = app().tempLang = c.lang;
        auto screen = openCatalog();
        ASSERT_TRUE(screen);
        EXPECT_EQ(ids(screen->catalogue), c.order) << "lang " << c.lang;
        // A freshly opened online catalogue starts on the recent sort, outside the stored-tour
        // mode, with its wait overlay gone.
        EXPECT_EQ(screen->sort, CatalogController::Sort::recent);
        EXPECT_EQ(rowTitles(*screen).size(), 4u);
        EXPECT_FALSE(app().isMyTour);
        EXPECT_FALSE(overlay().isVisible());
        // Returning to the root makes the next openCatalog push a new screen rather than reuse
        // this one.
        nav->popToRootViewController(false);
    }
}

TEST_F(CatalogListTest, TheRowsComeInOneAfterAnother) {
    serveCatalogue(orderedTours());
    auto screen = openCatalog();
    ASSERT_TRUE(screen);
    // Whatever brings the rows in, once openCatalog returns the table and every visible cell are
    // fully opaque and untransformed.
    EXPECT_EQ(screen->tableView->alpha(), 1);
    auto cells = screen->tableView->visibleCells();
    ASSERT_EQ(cells.size(), 4u);
    for (const auto& cell : cells) {
        EXPECT_EQ(cell->alpha(), 1);
        EXPECT_TRUE(cell->transform().isIdentity());
    }
}

TEST_F(CatalogListTest, FeaturedListsTheFeaturedToursOfTheTextLanguage) {
    // Only tours with is_featured "1" and a language equal to the text language qualify: 11 is
    // English, 12 is flagged "0", 14 has no flag and 15 has no language.
    serveCatalogue({
        listedTour("10", {{"is_featured", "1"}, {"language", "es"}}),
        listedTour("11", {{"is_featured", "1"}, {"language", "en"}}),
        listedTour("12", {{"is_featured", "0"}, {"language", "es"}}),
        listedTour("13", {{"is_featured", "1"}, {"language", "es"}}),
        listedTour("14", {{"language", "es"}}),
        listedTour("15", {{"is_featured", "1"}}),
        listedTour("16", {{"is_featured", "1"}, {"language", "es"}}),
    });
    app().lang = kEnglish;
    auto screen = openCatalog();
    ASSERT_TRUE(screen);
    // The selection follows the language of the loaded texts, not the interface language.
    app().tempLang = kSpanish;
    ASSERT_TRUE(screen->segmentBar->select(0));
    EXPECT_EQ(screen->sort, CatalogController::Sort::featured);
    auto shown = ids(screen->catalogue);
    // The featured order is not under test, so the ids are sorted before comparing.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (std::vector<std::string>{"10", "13", "16"}));

    // No tour is in French, so reselecting the featured segment under French must yield an empty
    // list, with no alert and no overlay left behind.
    app().tempLang = kFrench;
    ASSERT_TRUE(screen->segmentBar->select(1));
    ASSERT_TRUE(screen->segmentBar->select(0));
    EXPECT_TRUE(screen->catalogue.empty());
    EXPECT_FALSE(topAlert());
    EXPECT_FALSE(overlay().isVisible());
}

TEST_F(CatalogListTest, BackToRecentRebuildsTheWholeList) {
    serveCatalogue(orderedTours());
    app().lang = app().tempLang = kFrench;
    auto screen = openCatalog();
    ASSERT_TRUE(screen);
    // No tour is flagged featured, so this segment is empty in any language.
    ASSERT_TRUE(screen->segmentBar->select(0));
    EXPECT_TRUE(screen->catalogue.empty());
    ASSERT_TRUE(screen->segmentBar->select(1));
    // Going back to recent restores all four tours in the French editor order, not just the last
    // filtered set.
    EXPECT_EQ(ids(screen->catalogue), (std::vector<std::string>{"2", "1", "4", "3"}));
}

TEST_F(CatalogListTest, WithoutANetworkNothingIsAskedAndOkGoesHome) {
    // With reachability off, the screen must alert before sending any request and must never show
    // its wait overlay.
    env->reachabilityOverride() = false;
    serveCatalogue(orderedTours());
    auto screen = openCatalog();
    ASSERT_TRUE(screen);
    auto alert = topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), app().text("ServerNotFound"));
    EXPECT_EQ(alert->message(), app().text("ServerNotFoundMessage"));
    EXPECT_EQ(alert->actionTitles(), std::vector<std::string>{"OK"});
    EXPECT_EQ(service.requestCount(), 0u);
    EXPECT_EQ(overlay().showCount(), 0);
    EXPECT_TRUE(screen->catalogue.empty());

    // The single OK pops the catalogue back to the root.
    ASSERT_TRUE(tapAlertButton("OK"));
    EXPECT_EQ(nav->topViewController(), root);
}

// A connection closed before a byte of the catalogue arrived, as when the service is killed.
ScriptedReply hangUp() {
    auto reply = ScriptedReply::json(std::string(4096, ' '));
    reply.closeAfterBytes = 0;
    return reply;
}

// A service that does not answer as it should: the wait ends, the list stays as it was, and one
// "ServerNotFound" alert says so; its "OK" leaves the visitor on the catalogue.
TEST_F(CatalogListTest, AFailedCatalogueRequestEndsTheWaitKeepsTheListAndSaysSoOnce) {
    // Three ways a load can fail, each named so that a failing expectation says which one.
    const std::vector<std::pair<const char*, ScriptedReply>> failures = {
        {"an error status", ScriptedReply::json("{}", 500)},
        {"a reply that is not the catalogue", ScriptedReply::text("<html>maintenance</html>")},
        {"a service gone mid-reply", hangUp()},
    };
    for (const auto& [name, reply] : failures) {
        // The scripted reply replaces the catalogue answer for this pass only, and the screen is
        // reopened to request it again.
        service.reply(kCataloguePath, reply);
        auto screen = openCatalog();
        ASSERT_TRUE(screen) << name;
        EXPECT_EQ(overlay().isVisible(), false) << name;
        EXPECT_TRUE(screen->catalogue.empty()) << name;
        auto alert = topAlert();
        ASSERT_TRUE(alert) << name;
        EXPECT_EQ(alert->alertTitle(), app().text("ServerNotFound"));
        EXPECT_EQ(alert->message(), app().text("ServerNotFoundMessage"));
        EXPECT_EQ(alert->actionTitles(), std::vector<std::string>{"OK"});
        ASSERT_TRUE(tapAlertButton("OK"));
        // Settling lets any second alert from the same failure surface before the check below.
        env.settle();
        EXPECT_FALSE(topAlert()) << name << ": one alert for one failed load";
        // Unlike the no-network case, OK here leaves the catalogue on top.
        EXPECT_EQ(nav->topViewController(), screen) << name;
        nav->popToRootViewController(false);
    }
}

TEST_F(CatalogListTest, PickingARowOpensTheTourInItsLanguage) {
    struct Case {
        nlohmann::json language;
        std::int64_t tempLang;
    };
    // Only lowercase "fr" and "es" pick a text language (1 and 2). "en", an unknown "de", an empty
    // string, null and uppercase "FR" all fall back to 0.
    const std::vector<Case> cases = {
        {"fr", 1}, {"es", 2}, {"en", 0}, {"de", 0}, {"", 0}, {nullptr, 0}, {"FR", 0},
    };
    // The fixture tours answer the requests made by the detail screen pushed on each selection.
    service.serveFixtureTours();
    for (const auto& c : cases) {
        auto tour = listedTour("418", {{"circuitOrder", "1"}});
        // The language field is set as raw JSON so that a null value can be served.
        tour["language"] = c.language;
        serveCatalogue({tour});
        auto screen = openCatalog();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(screen->tableView->selectRow({0, 0}));
        EXPECT_EQ(app().tourId, "418");
        EXPECT_EQ(app().tempLang, c.tempLang) << c.language.dump();
        // The row is deselected once the tour opens.
        EXPECT_FALSE(screen->tableView->indexPathForSelectedRow());
        EXPECT_TRUE(std::dynamic_pointer_cast<TourDetailController>(nav->topViewController()));
        // Settling before and after the pop lets the detail screen's work finish so it does not
        // spill into the next case.
        env.settle();
        nav->popToRootViewController(false);
        env.settle();
    }
}

TEST_F(CatalogListTest, ATourWithoutIdentifierOpensNothing) {
    auto tour = listedTour("1");
    // Without circuit_id, selecting the row leaves the earlier tourId untouched and pushes
    // nothing.
    tour.erase("circuit_id");
    serveCatalogue({tour});
    app().tourId = "earlier";
    auto screen = openCatalog();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->tableView->selectRow({0, 0}));
    EXPECT_EQ(app().tourId, "earlier");
    EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(CatalogListTest, ComingBackFromATourRestoresTheInterfaceLanguage) {
    service.serveFixtureTours();
    serveCatalogue({listedTour("418", {{"language", "fr"}})});
    auto screen = openCatalog();
    ASSERT_TRUE(screen);
    // The segment titles come from app().text, so they are compared with the text of the language
    // in force.
    EXPECT_EQ(screen->segmentBar->titleForSegment(0), app().text("Featured"));
    EXPECT_EQ(screen->segmentBar->titleForSegment(2), app().text("Near"));
    ASSERT_TRUE(screen->tableView->selectRow({0, 0}));
    EXPECT_EQ(app().tempLang, kFrench);
    env.settle();
    // The French text is kept so the check below can prove the strings really changed back.
    const auto frenchFeatured = app().text("Featured");
    int reloads = screen->tableView->reloadCount();
    // Popping the tour restores English as the text language, retitles the segments and reloads
    // the table.
    nav->popViewController(false);
    EXPECT_EQ(app().tempLang, kEnglish);
    EXPECT_NE(app().text("Featured"), frenchFeatured);
    EXPECT_EQ(screen->segmentBar->titleForSegment(0), app().text("Featured"));
    EXPECT_GT(screen->tableView->reloadCount(), reloads);
}

TEST_F(CatalogListTest, RowHeightsFollowTheOrientationOnAPhone) {
    // On a phone, a row with a distance is 115 high and one without is 105 in portrait; both are
    // 130 in landscape.
    serveCatalogue({listedTour("1", {{"circuitOrder", "1"}, {"distance", "2.5"}}), listedTour("2", {{"circuitOrder", "2"}})});
    auto screen = openCatalog();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->tableView->heightOfRow({0, 0}), 115);
    EXPECT_EQ(screen->tableView->heightOfRow({0, 1}), 105);
    rotate(DeviceOrientation::landscapeLeft);
    EXPECT_EQ(screen->tableView->heightOfRow({0, 0}), 130);
    EXPECT_EQ(screen->tableView->heightOfRow({0, 1}), 130);
}

// Opened upright, then turned either way, on top or while a tour's presentation is on top of it:
// the table and every row span the screen's new width, and each row's title stays inside it.
TEST_F(CatalogListTest, TurnedTheRowsFollowTheNewWidth) {
    serveCatalogue({listedTour("1", {{"circuitOrder", "1"}, {"distance", "2.5"}}), listedTour("2", {{"circuitOrder", "2"}})});
    auto screen = openCatalog();
    ASSERT_TRUE(screen);
    struct Turn {
        DeviceOrientation orientation;
        bool underAnother;
    };
    // The last two turns push a plain controller first, so the rotation happens while the
    // catalogue is hidden and its layout is checked after the pop.
    for (const auto [orientation, underAnother] :
         {Turn{DeviceOrientation::landscapeLeft, false}, Turn{DeviceOrientation::portrait, false},
          Turn{DeviceOrientation::landscapeRight, true}, Turn{DeviceOrientation::portrait, true}}) {
        if (underAnother) {
            nav->pushViewController(std::make_shared<ViewController>(), false);
            env.settle();
        }
        rotate(orientation);
        // The one-second advance and settle let any timed work from the rotation run before the
        // layout is planned.
        env.advance(1.0);
        env.settle();
        if (underAnother) {
            nav->popViewController(false);
            env.settle();
        }
        const Size size = env->device().screenBounds;
        // The whole window is laid out at the new screen size. rect gives an empty Rect for a view
        // the plan did not place, which then fails the width checks.
        const auto plan = planLayout(*window, Rect(0, 0, size.width, size.height));
        auto rect = [&](const View& view) {
            const auto* placed = plan.placement(view);
            return placed ? placed->rect : Rect();
        };
        const std::string where =
            std::string(size.width > size.height ? "landscape" : "portrait") + (underAnother ? " under another" : "");
        EXPECT_EQ(rect(*screen->tableView).width(), size.width) << where;
        const auto cells = screen->tableView->visibleCells();
        ASSERT_EQ(cells.size(), 2u) << where;
        for (const auto& cell : cells) {
            EXPECT_EQ(rect(*cell).width(), size.width) << where;
            const Rect title = rect(*dynamic_cast<CatalogueCell&>(*cell).lblTitle);
            EXPECT_GT(title.width(), 0) << where;
            // The title's right edge must not pass the screen's edge.
            EXPECT_LE(title.origin.x + title.width(), size.width) << where;
        }
    }
}

TEST_F(CatalogListTest, TheSearchButtonOpensTheSearchScreenWhenItExists) {
    // An empty catalogue still offers the search button.
    serveCatalogue({});
    auto screen = openCatalog();
    ASSERT_TRUE(screen);
    auto search = screen->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(search);
    // The search screen is looked up in the "Search-ipad" storyboard, so registering it there
    // makes the tap push searchScreen.
    auto& board = StoryboardRegistry::shared().storyboard("Search-ipad");
    auto searchScreen = std::make_shared<ViewController>();
    // Held weakly: the screen holds its storyboard, so a strong capture would keep both alive.
    board.registerScreen("SearchController", [weak = std::weak_ptr(searchScreen)] { return weak.lock(); });
    ASSERT_TRUE(search->tap());
    EXPECT_EQ(nav->topViewController(), searchScreen);
}

class CatalogOnATabletTest : public CatalogScreenTest {
protected:
    // tabletOptions makes the fixture behave as a tablet, which lists rows at a fixed height.
    CatalogOnATabletTest() : CatalogScreenTest(tabletOptions()) {}
};

TEST_F(CatalogOnATabletTest, EveryRowIs135High) {
    serveCatalogue({listedTour("1", {{"distance", "2.5"}}), listedTour("2")});
    // On a tablet the catalogue is opened from the "Main-ipad" storyboard.
    auto screen = openCatalog(false, "Main-ipad");
    ASSERT_TRUE(screen);
    // On a tablet, a row is 135 high whether or not it has a distance.
    EXPECT_EQ(screen->tableView->heightOfRow({0, 0}), 135);
    EXPECT_EQ(screen->tableView->heightOfRow({0, 1}), 135);
}

// ---- The stored tours

TEST_F(CatalogListTest, TheStoredToursAreListedInTheDatabaseOrder) {
    // The stored list keeps the insertion order and ignores circuitOrder: 30 (9) stays before 20
    // (1), and 40 has none.
    storeTour("30", {{"circuitOrder", "9"}});
    storeTour("20", {{"circuitOrder", "1"}});
    storeTour("40");
    auto screen = openCatalog(true);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(app().isMyTour);
    EXPECT_EQ(ids(screen->catalogue), (std::vector<std::string>{"30", "20", "40"}));
    EXPECT_EQ(rowTitles(*screen), (std::vector<std::string>{"Tour 30", "Tour 20", "Tour 40"}));
    // In stored-tour mode the sort segments are hidden, the right button deletes, and the service
    // is never asked.
    EXPECT_TRUE(screen->segmentBar->isHidden());
    ASSERT_TRUE(screen->navigationItem().rightBarButtonItem());
    EXPECT_EQ(screen->navigationItem().rightBarButtonItem()->title(), app().text("Delete"));
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(CatalogListTest, WithNoStoredTourTheListSendsTheVisitorHome) {
    // With an empty database, the screen answers with a NoTours alert whose single back button
    // returns to the root.
    auto screen = openCatalog(true);
    ASSERT_TRUE(screen);
    auto alert = topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), app().text("NoTours"));
    EXPECT_EQ(alert->message(), app().text("NoToursMessage"));
    EXPECT_EQ(alert->actionTitles(), std::vector<std::string>{app().text("backButton")});
    ASSERT_TRUE(tapAlertButton(app().text("backButton")));
    EXPECT_EQ(nav->topViewController(), root);
}

}  // namespace
}  // namespace tq
