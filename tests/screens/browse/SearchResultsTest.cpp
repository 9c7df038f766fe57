// The results list: its sections, row heights, and the tour screen opened from a row.
#include "SearchScreenFixture.h"
#include "platform/ui/LayoutRules.h"
#include "screens/browse/CatalogueCell.h"
#include "screens/tour/TourDetailController.h"

namespace tq::test {
namespace {

// Builds a tour with only an identifier and a language, French by default. withDistance sets a
// distance of "1.2", which makes the row taller (120 instead of 105 on an upright phone).
TourRef tour(const std::string& id, const std::string& language = "fr", bool withDistance = false) {
    auto t = std::make_shared<Tour>();
    t->circuit_id = id;
    t->language = language;
    if (withDistance) t->distance = "1.2";
    return t;
}

class SearchResultsTest : public SearchScreenTest {
protected:
    // The options go to the search screen fixture; the tablet subclass uses them to pick the pad
    // idiom. Fixture tours are served before any test body runs.
    explicit SearchResultsTest(SearchScreenOptions options = {}) : SearchScreenTest(std::move(options)) {
        service.serveFixtureTours();
    }

    // Pushes a results screen from the given storyboard: "Search-ipad" by default, "Main" for the
    // phone's home screen. isShowFromHome is set before the push. Returns null, with a failure
    // recorded, when the storyboard has no such controller.
    std::shared_ptr<SearchResultsController> showResults(bool fromHome = false, const std::string& board = "Search-ipad") {
        auto results = StoryboardRegistry::shared().named(board)->instantiate<SearchResultsController>("SearchResultsController");
        EXPECT_TRUE(results);
        if (!results) return nullptr;
        results->isShowFromHome = fromHome;
        nav->pushViewController(results, true);
        env.settle();
        return results;
    }

    // Reads the table back as identifiers per section through tourAt. "?" marks a tour without an
    // identifier and "none" a row with no tour. For example, city tour 1 with search tours 3 and 4
    // gives {{"1"}, {"3", "4"}}.
    std::vector<std::vector<std::string>> sections(SearchResultsController& results) {
        std::vector<std::vector<std::string>> shown;
        for (int s = 0; s < results.tableview->numberOfSections(); ++s) {
            std::vector<std::string> ids;
            for (int r = 0; r < results.tableview->numberOfRows(s); ++r) {
                auto t = results.tourAt({s, r});
                ids.push_back(t ? t->circuit_id.value_or("?") : "none");
            }
            shown.push_back(ids);
        }
        return shown;
    }
};

TEST_F(SearchResultsTest, CityMatchesComeFirstInTheirOwnSection) {
    using Sections = std::vector<std::vector<std::string>>;
    struct Case {
        std::string name;
        std::vector<TourRef> city;
        std::vector<TourRef> search;
        Sections shown;
    };
    const std::vector<Case> cases = {
        {"city names only", {tour("1"), tour("2")}, {}, {{"1", "2"}}},
        {"search only", {}, {tour("3")}, {{"3"}}},
        {"both", {tour("1")}, {tour("3"), tour("4")}, {{"1"}, {"3", "4"}}},
        {"nothing", {}, {}, {{}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        network().searchCatalogueCity = c.city;
        network().searchCatalogue = c.search;
        auto results = showResults();
        EXPECT_EQ(sections(*results), c.shown);
        EXPECT_EQ(results->tableview->alpha(), 1);
        EXPECT_FALSE(results->tourAt({0, 7})) << "rows outside the lists hold no tour";
        // Popping to the root lets each case push a fresh results screen onto the same root.
        nav->popToRootViewController(false);
    }
}

TEST_F(SearchResultsTest, RowsAreOnlineCatalogueRowsOfTheirTour) {
    auto titled = tour("3");
    titled->title = "Les quais";
    network().searchCatalogue = {titled};
    // isMyTour is set beforehand so the test can see that showing the rows clears it.
    app().isMyTour = true;
    auto results = showResults();
    auto cell = std::dynamic_pointer_cast<CatalogueCell>(results->tableview->cellForRowAt({0, 0}));
    ASSERT_TRUE(cell) << "search results use the catalogue's row";
    EXPECT_EQ(cell->tour, titled);
    EXPECT_EQ(cell->lblTitle->text(), "Les quais");
    EXPECT_FALSE(app().isMyTour) << "the rows show online tours";
    // An expired weak delegate shows that no cell delegate was attached.
    EXPECT_TRUE(cell->cellDelegate.expired()) << "search results offer no update";
}

TEST_F(SearchResultsTest, RowsFadeInOneAfterAnother) {
    network().searchCatalogue = {tour("3"), tour("4")};
    auto results = showResults();
    auto cells = results->tableview->visibleCells();
    ASSERT_EQ(cells.size(), 2u);
    // After 0.3 seconds the first row has reached full alpha and the second row's transform is
    // back to identity.
    env.advance(0.3);
    EXPECT_EQ(cells[0]->alpha(), 1);
    EXPECT_TRUE(cells[1]->transform().isIdentity());
}

// A phone in landscape gives 130 whether or not the tour has a distance. An upright phone gives
// 120 with a distance and 105 without.
TEST(SearchResultRowHeight, FollowsDeviceOrientationAndDistance) {
    struct Case {
        DeviceIdiom idiom;
        Size screen;
        bool distance;
        double height;
    };
    const Size portrait{390, 844}, landscape{844, 390};
    const std::vector<Case> cases = {
        {DeviceIdiom::pad, portrait, true, 145},    {DeviceIdiom::pad, landscape, false, 135},
        {DeviceIdiom::phone, portrait, true, 120},  {DeviceIdiom::phone, portrait, false, 105},
        {DeviceIdiom::phone, landscape, true, 130}, {DeviceIdiom::phone, landscape, false, 130},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(searchResultRowHeight(c.idiom, c.screen, c.distance), c.height);
    }
}

TEST_F(SearchResultsTest, RowsTakeTheirHeightWhenTheDeviceTurns) {
    // Only the first tour has a distance, so the upright rows differ (120 and 105). After the
    // turn, the row without a distance takes the landscape height of 130.
    network().searchCatalogue = {tour("3", "fr", true), tour("4")};
    auto results = showResults();
    EXPECT_EQ(results->tableview->heightOfRow({0, 0}), 120);
    EXPECT_EQ(results->tableview->heightOfRow({0, 1}), 105);
    rotate(DeviceOrientation::landscapeLeft);
    env.advance(1);
    EXPECT_EQ(results->tableview->heightOfRow({0, 1}), 130);
}

TEST_F(SearchResultsTest, PickedRowOpensTheTourInItsLanguageAndBackRestoresTheInterfaceLanguage) {
    network().searchCatalogue = {tour("418", "es")};
    auto results = showResults();
    // A title is set so the test can see that picking a row clears it.
    results->setTitle("Nearby");
    ASSERT_TRUE(results->tableview->selectRow({0, 0}));
    EXPECT_EQ(app().tourId, "418");
    // The Spanish tour switches only the temporary language; the interface language is left alone.
    EXPECT_EQ(app().tempLang, kSpanish);
    EXPECT_FALSE(app().isMyTour);
    EXPECT_EQ(results->title(), "");
    auto tourScreen = topAs<TourDetailController>();
    ASSERT_TRUE(tourScreen) << "the row's transition shows the tour screen";
    EXPECT_EQ(tourScreen->storyboard()->name(), "Search-ipad");
    // The picked row does not stay selected.
    EXPECT_FALSE(results->tableview->indexPathForSelectedRow());
    env.settle();

    nav->popViewController(false);
    // Going back resets the temporary language to the interface language. The "Close" lookup shows
    // that the English dictionary is loaded again.
    EXPECT_EQ(app().tempLang, app().lang);
    EXPECT_EQ(app().text("Close"), "Close") << "the English dictionary is back";
}

// On a phone the home screen shows the tours near the visitor from its own storyboard: a row
// there opens its tour as well.
TEST_F(SearchResultsTest, RowsOfTheHomeScreensResultsOpenTheirTour) {
    network().searchCatalogue = {tour("418", "fr")};
    auto results = showResults(true, "Main");
    ASSERT_TRUE(results->tableview->selectRow({0, 0}));
    EXPECT_EQ(app().tourId, "418");
    EXPECT_EQ(results->title(), "");
    auto tourScreen = topAs<TourDetailController>();
    ASSERT_TRUE(tourScreen) << "the row's transition shows the tour screen";
    EXPECT_EQ(tourScreen->storyboard()->name(), "Main");
    env.settle();
}

// The temporary language starts as French, so the check shows that a German tour replaces it with
// English rather than leaving it as it was.
TEST_F(SearchResultsTest, TourOfAnyOtherLanguageOpensInEnglish) {
    network().searchCatalogue = {tour("418", "de")};
    app().tempLang = kFrench;
    auto results = showResults();
    ASSERT_TRUE(results->tableview->selectRow({0, 0}));
    EXPECT_EQ(app().tempLang, kEnglish);
    env.settle();
}

// A tour without a circuit_id makes the row's selection do nothing: no screen is pushed and the
// earlier tourId is kept.
TEST_F(SearchResultsTest, RowWithoutTourIdentifierOpensNothing) {
    auto anonymous = std::make_shared<Tour>();
    network().searchCatalogue = {anonymous};
    app().tourId = "earlier";
    auto results = showResults();
    ASSERT_TRUE(results->tableview->selectRow({0, 0}));
    EXPECT_EQ(top(), results);
    EXPECT_EQ(app().tourId, "earlier");
}

TEST_F(SearchResultsTest, FromTheHomeScreenAStripCoversTheStatusBar) {
    // The bar is hidden first so the test can see that results shown from the home screen bring it
    // back.
    nav->setNavigationBarHidden(true);
    auto fromHome = showResults(true);
    ASSERT_TRUE(fromHome->statusBarStrip);
    EXPECT_EQ(fromHome->statusBarStrip->backgroundColor(), Color::black());
    EXPECT_FALSE(nav->isNavigationBarHidden());
    // Pinned to the top, as high as the status bar, as wide as the screen; the list under it.
    const Size size = env->device().screenBounds;
    // The layout is planned over the whole screen, so the strip's and the list's placements can be
    // compared with the screen's size.
    const auto plan = planLayout(*window, Rect(0, 0, size.width, size.height));
    const auto* screen = plan.placement(fromHome->view());
    const auto* strip = plan.placement(*fromHome->statusBarStrip);
    const auto* list = plan.placement(*fromHome->tableview);
    ASSERT_TRUE(screen && strip && list);
    const double statusBar = env->device().statusBarHeight();
    // A status bar of positive height keeps the strip and list checks from passing trivially at
    // zero.
    ASSERT_GT(statusBar, 0);
    EXPECT_EQ(strip->rect, Rect(0, screen->rect.origin.y, size.width, statusBar));
    EXPECT_EQ(list->rect.origin.y, screen->rect.origin.y + statusBar);
    EXPECT_EQ(list->rect.origin.y + list->rect.height(), size.height);
    nav->popToRootViewController(false);
    // Results shown from the search screen get no strip.
    auto fromSearch = showResults();
    EXPECT_FALSE(fromSearch->statusBarStrip);
}

class SearchResultsOnTabletTest : public SearchResultsTest {
protected:
    // Runs the same fixture on the pad idiom.
    SearchResultsOnTabletTest() : SearchResultsTest({.idiom = DeviceIdiom::pad}) {}
};

TEST_F(SearchResultsOnTabletTest, PickedRowPushesTheTabletTourScreen) {
    network().searchCatalogueCity = {tour("418", "fr", true)};
    network().searchCatalogue = {tour("5")};
    auto results = showResults();
    // The city section's tour has a distance (145); the search section's tour has none (135).
    EXPECT_EQ(results->tableview->heightOfRow({0, 0}), 145);
    EXPECT_EQ(results->tableview->heightOfRow({1, 0}), 135);
    ASSERT_TRUE(results->tableview->selectRow({0, 0}));
    auto tourScreen = topAs<TourDetailController>();
    ASSERT_TRUE(tourScreen);
    // On a tablet the tour screen comes from "Main-ipad", whatever storyboard the results came
    // from.
    EXPECT_EQ(tourScreen->storyboard()->name(), "Main-ipad");
    EXPECT_EQ(app().tempLang, kFrench);
    env.settle();
}

}  // namespace
}  // namespace tq::test
