/*
 * Shows the tours a search returned as a table of catalogue cells, with a separate first section
 * for city matches when there are any. Both lists are taken from the network service when the
 * screen is built, and the table reads them through tourAt, which maps a section and row to one of
 * the two lists. Each appearance dismisses the progress overlay that viewDidLoad shows. Only the
 * first appearance fades the rows in one by one, and returning from a tour screen restores the
 * app's interface language. Selecting a row stores the tour and its language on the app delegate
 * before the tour screen opens.
 */
#include "screens/browse/SearchResultsController.h"

#include "app/AppDelegate.h"
#include "platform/foundation/Environment.h"
#include "platform/ui/Animation.h"
#include "platform/ui/LayoutBuilder.h"
#include "platform/ui/LayoutRules.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "screens/browse/CatalogueCell.h"
#include "screens/browse/ListScreenLayout.h"
#include "service/Network.h"

namespace tq {
namespace {

// The phone's transition from a row to the tour screen.
constexpr const char* kRowSegue = "showTourDetail";

}  // namespace

// A pad gets 145 with a distance and 135 without. A portrait phone gets 120 with a distance. Any
// landscape phone gets 130, with or without a distance. A portrait phone without a distance, or a
// square screen, gets 105.
double searchResultRowHeight(DeviceIdiom idiom, Size screen, bool hasDistance) {
    if (idiom == DeviceIdiom::pad) return hasDistance ? 145 : 135;
    if (hasDistance && screen.width < screen.height) return 120;
    if (screen.height < screen.width) return 130;
    return 105;
}

// The screen is created by the search that found the tours, as its reply has come.
SearchResultsController::SearchResultsController()
    : app(AppDelegate::shared()),
      catalogue(Network::shared().searchCatalogue),
      cityCatalogue(Network::shared().searchCatalogueCity) {}

// Only the pad search storyboard can build this screen by name, while the row transition below is
// added to both storyboards.
void SearchResultsController::registerIn(StoryboardRegistry& registry) {
    registry.storyboard("Search-ipad")
        .registerScreen("SearchResultsController", [] { return std::make_shared<SearchResultsController>(); });
    // The phone's home screen shows the list from its own storyboard ("Main"): its rows need the
    // transition there too.
    for (const char* name : {"Search-ipad", "Main"}) {
        registry.storyboard(name).addSegue(
            {.identifier = kRowSegue, .destination = "TourDetailController", .source = "SearchResultsController"});
    }
}

void SearchResultsController::loadView() {
    auto root = listScreenRoot();
    setView(root);
    tableview = addListTable(*root);
    // The rows fade in on the first appearance.
    tableview->setAlpha(0);
}

void SearchResultsController::viewDidResize() {
    // Does nothing until the view and its table exist.
    if (isViewLoaded() && tableview) fitToLayout(view(), *tableview);
}

void SearchResultsController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The overlay stays up until viewDidAppear dismisses it.
    ProgressOverlay::shared().show();
    app.isMyTour = false;
    // The table holds the screen itself as data source and delegate, so the screen must be owned
    // by a shared pointer, as shared_from_this requires.
    auto self = std::static_pointer_cast<SearchResultsController>(shared_from_this());
    tableview->setDataSource(self);
    tableview->setDelegate(self);
    CatalogueCell::registerIn(*tableview);
    // Only a list opened from the home screen gets the black strip under the status bar.
    if (isShowFromHome) addStatusBarStrip();
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
}

void SearchResultsController::addStatusBarStrip() {
    statusBarStrip = std::make_shared<View>();
    statusBarStrip->setIdentifier("statusBarStrip");
    statusBarStrip->setBackgroundColor(Color::black());
    auto shownIn = window();
    // Without a window yet, the strip gets zero height.
    const double height = shownIn ? shownIn->statusBarHeight() : 0;
    statusBarStrip->setFrame(Rect(0, 0, view().frame().width(), height));
    // Pinned to the top: first in the screen's column, the list under it.
    view().insertSubview(statusBarStrip, 0);
    sizeConstraint(view(), statusBarStrip, LayoutAttribute::height, height, "statusBarStripHeight");
    // Lays the table out again so it sits under the new strip.
    fitToLayout(view(), *tableview);
}

void SearchResultsController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Back from the tour screen, which may have switched the dictionary to the tour's language.
    if (!isMovingToParent()) {
        app.tempLang = app.lang;
        app.loadLanguageDictionary();
    }
    tableview->reloadData();
}

void SearchResultsController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    ProgressOverlay::shared().dismiss();
    // Returning from a pushed screen only dismisses the overlay, because the reload and the
    // entrance animation belong to the first appearance alone.
    if (!isMovingToParent()) return;
    tableview->reloadData();
    playEntranceAnimation();
    // The table turns visible only after every visible cell has been made transparent, so rows
    // don't show at full size before animating.
    tableview->setAlpha(1);
}

void SearchResultsController::playEntranceAnimation() {
    // Each visible cell starts transparent, shrunk to a fifth and moved 30 points down, then
    // animates back over 0.3 s. Start times step by 0.05 s, so four cells start at 0, 0.05, 0.1
    // and 0.15 s, and the last settles at 0.45 s.
    double delay = 0;
    for (const auto& cell : tableview->visibleCells()) {
        cell->setAlpha(0);
        cell->setTransform(Transform::scale(0.2, 0.2).concatenating(Transform::translation(0, 30)));
        // Held weakly so that a cell released before its delayed animation runs is skipped.
        std::weak_ptr<View> weakCell = cell;
        animate(0.3, delay, {}, [weakCell] {
            if (auto row = weakCell.lock()) {
                row->setAlpha(1);
                row->setTransform(Transform::identity());
            }
        });
        delay += 0.05;
    }
}

void SearchResultsController::viewWillTransitionToSize(Size size, TransitionCoordinator& coordinator) {
    ViewController::viewWillTransitionToSize(size, coordinator);
    // Row heights depend on the orientation.
    tableview->reloadData();
}

// ---- Table

bool SearchResultsController::showsCitySection() const { return !cityCatalogue.empty(); }

int SearchResultsController::numberOfSections(TableView&) {
    // With no city matches there is one section of catalogue tours. With city matches, section 0
    // holds the cities and section 1 the catalogue, unless the catalogue is empty, which leaves
    // only the city section.
    if (!showsCitySection()) return 1;
    return catalogue.empty() ? 1 : 2;
}

int SearchResultsController::numberOfRowsInSection(TableView&, int section) {
    if (section == 0 && showsCitySection()) return static_cast<int>(cityCatalogue.size());
    return static_cast<int>(catalogue.size());
}

TourRef SearchResultsController::tourAt(IndexPath indexPath) const {
    // A row outside the chosen list gives null, and the cell, the height and the selection each
    // cope with that.
    const auto& list = indexPath.section == 0 && showsCitySection() ? cityCatalogue : catalogue;
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(indexPath.row)];
}

// The rows are the catalogue's own, in online mode; no cell delegate, since search results offer
// no update button.
std::shared_ptr<TableViewCell> SearchResultsController::cellForRowAt(TableView& tableView, IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<CatalogueCell>(tableView.dequeueReusableCell(CatalogueCell::cellIdentifier, indexPath));
    // A dequeued cell of another class yields no cell.
    if (!cell) return nullptr;
    cell->tour = tourAt(indexPath);
    cell->configureCell();
    return cell;
}

std::optional<double> SearchResultsController::heightForRowAt(TableView&, IndexPath indexPath) {
    auto tour = tourAt(indexPath);
    const auto& device = Environment::current().device();
    // A row with no tour is measured as having no distance.
    return searchResultRowHeight(device.idiom, device.screenBounds, tour && tour->distance.has_value());
}

// Zero hides the headers between the city and catalogue sections.
std::optional<double> SearchResultsController::heightForHeaderInSection(TableView&, int) { return 0; }

void SearchResultsController::didSelectRowAt(TableView& tableView, IndexPath indexPath) {
    auto tour = tourAt(indexPath);
    // The list may have changed since the row was drawn, and a tour without identifier cannot be
    // opened.
    if (!tour || !tour->circuit_id) {
        tableView.deselectRow(indexPath, false);
        return;
    }
    app.tourId = *tour->circuit_id;
    const auto language = tour->language.value_or("");
    // A missing language, or any language other than "fr" or "es", opens the tour in English.
    app.tempLang = language == "fr" ? kFrench : language == "es" ? kSpanish : kEnglish;
    app.loadLanguageDictionary();
    setTitle("");
    if (Environment::current().device().idiom == DeviceIdiom::pad) {
        // The pad builds the tour screen from the pad's main storyboard. If that storyboard or
        // screen can't be made, nothing opens, but the row is still deselected below.
        auto board = StoryboardRegistry::shared().named("Main-ipad");
        auto tourScreen = board ? board->instantiateViewController("TourDetailController") : nullptr;
        if (tourScreen) show(tourScreen);
    } else {
        // The phone uses the registered transition and passes the tapped cell as the sender.
        triggerSegue(kRowSegue, tableView.cellForRowAt(indexPath));
    }
    tableView.deselectRow(indexPath, false);
}

}  // namespace tq
