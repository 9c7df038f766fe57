#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "DesktopFixture.h"
#include "PointerClicks.h"
#include "WindowWalk.h"
#include "app/AppDelegate.h"
#include "screens/browse/CatalogController.h"
#include "screens/browse/CatalogueCell.h"
#include "screens/browse/NetworkController.h"
#include "screens/tour/TourDetailController.h"
#include "service/Network.h"
#include "storage/DBManager.h"
#include "storage/TourStore.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

struct ListsCase {
    const char* name;
    desktop::DeviceChoice device;
    LanguageIndex language;
};

// A catalogue long enough to scroll: the head of a network of tours first, then tours in the
// three languages, with and without a distance.
std::string catalogueReply() {
    nlohmann::json tours = nlohmann::json::array();
    tours.push_back({{"circuit_id", "9131"}, {"title", "Lyon en deux balades"}, {"language", "fr"},
                     {"is_circuit_head", "1"}, {"rating_total_score", "0"}, {"city_name_fr", "Lyon"},
                     {"city_name_en", "Lyon"}, {"country_nom_fr", "France"}, {"country_nom_es", "Francia"}});
    const char* languages[] = {"fr", "en", "es"};
    for (int i = 0; i < 13; ++i) {
        nlohmann::json tour = {{"circuit_id", std::to_string(900 + i)},
                               {"title", "Tour " + std::to_string(900 + i)},
                               {"language", languages[i % 3]},
                               {"rating_total_score", std::to_string(i)},
                               {"rating_total_counter", "3"},
                               {"city_name_fr", "Québec"},
                               {"city_name_en", "Quebec"},
                               {"country_nom_fr", "Canada"}};
        if (i % 2) tour["distance"] = "3.5";
        tours.push_back(tour);
    }
    return nlohmann::json{{"results", tours}, {"status", "success"}}.dump();
}

std::string storedTour(const std::string& id) {
    return nlohmann::json{{"results",
                           {{{"circuit_id", id},
                             {"title", "Tour " + id},
                             {"language", "fr"},
                             {"city", {{"name", "Lyon"}, {"country_name", "France"}}}}}},
                          {"status", "success"}}
        .dump();
}

// An organisation's catalogue of six tours: short enough to need no scrolling on a phone held
// upright, long enough to scroll turned.
std::string organisationReply() {
    const char* titles[] = {"Vieux Lyon", "La Croix-Rousse", "Les traboules", "Presqu'île",
                            "Fourvière hill", "Lyon en deux balades"};
    nlohmann::json tours = nlohmann::json::array();
    for (int i = 0; i < 6; ++i) {
        tours.push_back({{"circuit_id", std::to_string(9140 + i)}, {"title", titles[i]}, {"language", "fr"},
                         {"rating_total_score", "4"}, {"rating_total_counter", "1"}, {"city_name_fr", "Lyon"},
                         {"country_nom_fr", "France"}});
    }
    return nlohmann::json{{"results", tours}, {"status", "success"}}.dump();
}

Area boundsIn(GtkWidget* widget, GtkWidget* stage) {
    graphene_rect_t r;
    if (!widget || !gtk_widget_compute_bounds(widget, stage, &r)) return {0, 0, 0, 0};
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

// The tour lists filled from the web service and the device, drawn on both devices, upright and
// turned, in French and Spanish, and held to the window walk's checks: the catalogue (with a
// network head's badge), the catalogue back from a tour's presentation opened with the keys after
// scrolling, and after a turn under it, the stored tours with their update button, in and out of
// editing mode, and an organisation's tour list. A PNG of each goes to build/screenshots/.
class FilledLists : public ::testing::TestWithParam<ListsCase> {
protected:
    FilledLists() : app(GetParam().device) {}

    void SetUp() override {
        app.service.replyToPrefix("/public/webservice/getSimpleListCatalogV2/", ScriptedReply::json(catalogueReply()));
        app.service.replyToPrefix("/public/webservice/getFullCircuit/", ScriptedReply::json(fixtureText("full-tour.json")));
        auto& delegate = app.env->shared<AppDelegate>();
        delegate.didFinishLaunching();
        useLanguage(delegate, GetParam().language);
        nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
        app.open(showInWindow(nav));
    }

    std::string board() const { return GetParam().device.idiom == DeviceIdiom::pad ? "Main-ipad" : "Main"; }

    std::string where(const std::string& what) {
        return std::string("lists-") + GetParam().name + "-" + (app.env->device().isLandscape() ? "landscape" : "portrait") +
               "-" + what;
    }

    std::shared_ptr<CatalogController> openCatalog(bool favorites) {
        auto screen = StoryboardRegistry::shared().named(board())->instantiate<CatalogController>("CatalogController");
        EXPECT_TRUE(screen);
        if (!screen) return nullptr;
        screen->isFavorites = favorites;
        nav->pushViewController(screen, false);
        app.env.advance(2.0);  // the rows come in
        app.settle();
        return screen;
    }

    void turnDevice() {
        app.desktop->rotate();
        app.env.advance(1.0);
        app.settle();
    }

    // Every row that the list's window shows has its cell drawn there.
    void expectRowsDrawnWhereTheListShows(TableView& table, const std::string& when) {
        GtkWidget* scrolled = findWidget(app.widgetOf(table), [](GtkWidget* w) { return GTK_IS_SCROLLED_WINDOW(w); });
        ASSERT_TRUE(scrolled) << when;
        const double shownTop =
            gtk_adjustment_get_value(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled)));
        EXPECT_NEAR(shownTop, table.contentOffset().y, 1) << when << ": the window shows another part of the list";
        for (int row = 0; row < table.numberOfRows(0); ++row) {
            const auto rect = table.rectForRow({0, row});
            ASSERT_TRUE(rect);
            const bool inSight = rect->origin.y + rect->height() > shownTop + 1 &&
                                 rect->origin.y < shownTop + gtk_widget_get_height(scrolled) - 1;
            if (!inSight) continue;
            auto cell = table.cellForRowAt({0, row});
            GtkWidget* drawn = cell ? app.widgetOf(*cell) : nullptr;
            EXPECT_TRUE(drawn && gtk_widget_get_mapped(drawn)) << when << ": row " << row << " is blank";
        }
    }

    DesktopFixture app;
    std::shared_ptr<NavigationController> nav;
};

TEST_P(FilledLists, TheToursListsPassTheWindowChecks) {
    WindowWalk walk(app);
    if (GetParam().language == kReferenceLanguage) walk.keepReferencePictures();
    GtkWidget* stage = gtk_window_get_child(app.desktop->gtkWindow());

    // The online catalogue: the network head shows its organisation badge.
    auto catalogue = openCatalog(false);
    ASSERT_TRUE(catalogue);
    ASSERT_GT(catalogue->tableView->numberOfRows(0), 10);
    const std::string first = where("catalogue");
    walk.check(first);
    auto head = std::dynamic_pointer_cast<CatalogueCell>(catalogue->tableView->cellForRowAt({0, 0}));
    ASSERT_TRUE(head);
    ASSERT_EQ(head->lblTitle->text(), "Lyon en deux balades");
    const auto& badge = app.env->device().isLandscape() ? head->imgNetworkLand : head->imgNetwork;
    const Area badgeArea = boundsIn(app.widgetOf(*badge), stage);
    EXPECT_GT(badgeArea.width, 20) << "the organisation's row shows no badge";
    EXPECT_GT(badgeArea.height, 10) << "the organisation's row shows no badge";

    // Scrolled, then back from a tour's presentation opened with the keys: the rows in sight are
    // drawn, and the row that opened it has the focus again.
    auto& table = *catalogue->tableView;
    ASSERT_TRUE(table.scrollTo({0, std::min(400.0, table.contentSize().height - table.frame().height())}));
    app.settle();
    const auto picked = table.indexPathsForVisibleRows().at(1);
    const Opening presentation{[&] {
                                   auto cell = table.cellForRowAt(picked);
                                   return cell ? app.widgetOf(*cell) : nullptr;
                               },
                               [&] { return nav->topViewController() != catalogue; }};
    ASSERT_TRUE(walk.openWithKeys(first, presentation)) << "the row opened no tour";
    walk.backWithKeys(first, [&] { return nav->topViewController() == catalogue; });
    expectRowsDrawnWhereTheListShows(table, "back from a presentation");
    // The person's focus goes, as with a click on the list's ground: the turns below start afresh.
    gtk_window_set_focus(app.desktop->gtkWindow(), nullptr);
    app.desktop->keyboardFocus().hideOutline();

    // Turned under another screen, and turned on top.
    table.scrollTo({0, 0});
    app.settle();
    const auto fresh = layoutSnapshot(app.mirror(), catalogue->view());
    turnDevice();
    walk.check(where("catalogue"));
    walk.checkTurnUnderAnother(first, *nav, catalogue->view(), fresh);
    expectRowsDrawnWhereTheListShows(table, "back after a turn under another screen");
    nav->popToRootViewController(false);
    app.settle();

    // The stored tours, one with a newer version; then in editing mode, where each row makes room
    // for its delete control.
    auto& db = app.env->shared<TourStore>().database;
    for (const char* id : {"31", "32", "33"}) {
        bool added = false;
        db.addTour(id, storedTour(id), [&](bool success) { added = success; });
        ASSERT_TRUE(added);
    }
    db.setTourNeedUpdate("32");
    for (int turn = 0; turn < 2; ++turn) {
        auto stored = openCatalog(true);
        ASSERT_TRUE(stored);
        ASSERT_EQ(stored->catalogue.size(), 3u);
        walk.check(where("stored"));
        stored->editFavorites();
        app.settle();
        ASSERT_TRUE(stored->tableView->isEditing());
        walk.check(where("stored-editing"));
        for (const auto& cell : stored->tableView->visibleCells()) {
            auto& row = dynamic_cast<CatalogueCell&>(*cell);
            GtkWidget* control =
                findWidget(app.widgetOf(row), [](GtkWidget* w) { return gtk_widget_get_mapped(w) && std::string(gtk_widget_get_name(w)) == "tq-delete-control"; });
            ASSERT_TRUE(control) << "no delete control in editing mode";
            const Area drawn = boundsIn(control, stage);
            const Area picture = boundsIn(app.widgetOf(*row.thumbnail), stage);
            EXPECT_LE(drawn.x + drawn.width, picture.x) << where("stored-editing") << ": the delete control lies over the picture";
        }
        nav->popToRootViewController(false);
        app.settle();
        if (turn == 0) turnDevice();
    }
}

// The organisation's presentation, opened from its row, upright and turned: its black network
// button, language heading and description each keep their own room.
TEST_P(FilledLists, TheOrganisationsPresentationPassesTheWindowChecks) {
    auto head = nlohmann::json::parse(fixtureText("full-tour.json"))["results"][0];
    head["circuit_id"] = "9131";
    head["is_circuit_head"] = "1";
    // Its own version only: the language heading shows instead of the version buttons.
    for (auto& [key, value] : head.items()) {
        if (key.starts_with("id_circuit_") && key != "id_circuit_fr") value = "0";
    }
    app.service.replyToPrefix("/public/webservice/getFullCircuit/9131",
                              ScriptedReply::json(nlohmann::json{{"results", {head}}, {"status", "success"}}.dump()));
    WindowWalk walk(app);
    if (GetParam().language == kReferenceLanguage) walk.keepReferencePictures();
    GtkWidget* stage = gtk_window_get_child(app.desktop->gtkWindow());
    for (int turn = 0; turn < 2; ++turn) {
        auto catalogue = openCatalog(false);
        ASSERT_TRUE(catalogue);
        ASSERT_TRUE(catalogue->tableView->selectRow({0, 0}));
        app.env.advance(2.0);  // the tour and the organisation's tours come in
        app.settle();
        ASSERT_NE(nav->topViewController(), catalogue) << "the organisation's row opened nothing";
        walk.check(where("organisation"));
        // The language name keeps its whole height above the description.
        auto presentation = std::dynamic_pointer_cast<TourDetailController>(nav->topViewController());
        ASSERT_TRUE(presentation);
        const bool landscape = app.env->device().isLandscape();
        const Area language = boundsIn(app.widgetOf(*(landscape ? presentation->lblCurrentLangLand : presentation->lblCurrentLang)), stage);
        const Area description = boundsIn(app.widgetOf(*(landscape ? presentation->descriptionViewLand : presentation->descriptionView)), stage);
        EXPECT_GE(description.y, language.y + language.height - 0.5) << where("organisation") << ": the description cuts the language name";
        nav->popToRootViewController(false);
        app.settle();
        if (turn == 0) turnDevice();
    }
}

// An organisation's tour list, opened upright and opened turned (the walk scrolls each to its end
// and turns it both ways).
TEST_P(FilledLists, TheOrganisationsListPassesTheWindowChecks) {
    app.service.replyToPrefix("/public/webservice/getOrganizationCatalog/", ScriptedReply::json(organisationReply()));
    auto& network = Network::shared();
    auto opener = std::make_shared<Tour>();
    opener->circuit_id = "9131";
    opener->title = "Lyon à pied";
    WindowWalk walk(app);
    if (GetParam().language == kReferenceLanguage) walk.keepReferencePictures();
    for (int turn = 0; turn < 2; ++turn) {
        network.currentTour = opener;
        network.lastNetworkId = "12";
        auto list = StoryboardRegistry::shared().named(board())->instantiate<NetworkController>("NetworkController");
        ASSERT_TRUE(list);
        list->setForNetwork(false);
        nav->pushViewController(list, false);
        app.env.advance(1.0);  // the rows come in
        app.settle();
        ASSERT_EQ(list->tableView->numberOfRows(0), 6);
        walk.check(where("organisation-list"));
        nav->popToRootViewController(false);
        app.settle();
        if (turn == 0) turnDevice();
    }
}

INSTANTIATE_TEST_SUITE_P(Walk, FilledLists,
                         ::testing::Values(ListsCase{"phone-fr", desktop::DeviceChoice::phone(), kFrench},
                                           ListsCase{"phone-es", desktop::DeviceChoice::phone(), kSpanish},
                                           ListsCase{"tablet-fr", desktop::DeviceChoice::tablet(), kFrench},
                                           ListsCase{"tablet-es", desktop::DeviceChoice::tablet(), kSpanish}),
                         WalkCaseName{});

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
