/*
 * Runs the search screen's three tabs: pick a region, browse a world map, or search by keyword.
 * viewWillAppear checks that the server can be reached, then on the first arrival localizes the
 * labels and fetches countries and world-map points. Keyword search is a chain of network calls: a
 * city search, then an exact search or a title-and-description search. The shared searchRequest
 * counter lets only the newest chain reach showKeywordResults, which opens SearchResultsController
 * when either shared catalogue holds results.
 */
#include "screens/browse/SearchController.h"

#include <string_view>

#include "app/AppDelegate.h"
#include "product/ProductSites.h"
#include "platform/foundation/Environment.h"
#include "platform/net/PercentEncoding.h"
#include "platform/net/Reachability.h"
#include "platform/services/Analytics.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "service/Network.h"
#include "ui/common/TextFieldHelpers.h"

namespace tq {
namespace {

// Values match the segment indices of segmentTypeSearch.
enum Tab { regionTab = 0, worldMapTab = 1, keywordTab = 2 };

// The characters the keyword search drops before it sends a keyword.
constexpr std::string_view kDroppedKeywordCharacters = "().:<\\/?[>]+,{}";

}  // namespace

// Removes the dropped characters and turns apostrophes into "%27" before the whole string is
// percent-encoded with the host character set. For example, "a.b/c" becomes "abc" before encoding,
// and "().:" becomes empty, which searchByKeyword rejects.
std::string encodeSearchKeyword(const std::string& typed) {
    std::string cleaned;
    for (char c : typed) {
        if (kDroppedKeywordCharacters.find(c) != std::string_view::npos) continue;
        if (c == '\'') {
            cleaned += "%27";
        } else {
            cleaned += c;
        }
    }
    return percentEncode(cleaned, PercentEncoding::urlHost);
}

// languageSelected counts from 1 into network.languages, and 0 or any index past the end means
// every language. For example, 2 with three languages gives languages[1].lang_iso, and 4 gives
// "all".
std::string keywordSearchLanguage(std::int64_t languageSelected, const Network& network) {
    if (languageSelected >= 1 && languageSelected <= static_cast<std::int64_t>(network.languages.size())) {
        return network.languages[static_cast<std::size_t>(languageSelected - 1)].lang_iso;
    }
    return "all";
}

SearchController::SearchController()
    : app(AppDelegate::shared()), locationManager(std::make_shared<LocationManager>()), network(Network::shared()) {}

SearchController::~SearchController() = default;

std::weak_ptr<SearchController> SearchController::weakSelf() {
    return std::static_pointer_cast<SearchController>(shared_from_this());
}

// ---- Actions

void SearchController::wireActions() {
    auto weak = weakSelf();
    // Adapts a no-argument member function into a control handler that holds the controller
    // weakly, so a closed screen ignores late taps.
    auto on = [weak](auto method) {
        return [weak, method] {
            if (auto self = weak.lock()) ((*self).*method)();
        };
    };
    segmentTypeSearch->addAction(ControlEvent::valueChanged, on(&SearchController::switchSearchTab));
    btnCountry->addAction(ControlEvent::touchUpInside, on(&SearchController::chooseCountry));
    btnState->addAction(ControlEvent::touchUpInside, on(&SearchController::chooseState));
    btnCity->addAction(ControlEvent::touchUpInside, on(&SearchController::chooseCity));
    btnSearchPlaces->addAction(ControlEvent::touchUpInside, on(&SearchController::searchByPlaces));
    btnSearchkeywords->addAction(ControlEvent::touchUpInside, on(&SearchController::searchByKeyword));
    btnCenterMap->addAction(ControlEvent::touchUpInside, on(&SearchController::centerMap));
    btnLocateMe->addAction(ControlEvent::touchUpInside, on(&SearchController::locateMe));
    btnSearchAround->addAction(ControlEvent::touchUpInside, on(&SearchController::searchAround));
    // Return hides the keyboard and runs the same keyword search as the button.
    txtKeyword->setShouldReturn([weak](TextField& field) {
        field.resignFirstResponder();
        if (auto self = weak.lock()) self->searchByKeyword();
        return true;
    });
}

// ---- Life cycle

void SearchController::viewDidLoad() {
    ViewController::viewDidLoad();
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
    txtKeyword->setCornerRadius(10);
    for (const auto& button : {btnSearchAround, btnSearchPlaces, btnSearchkeywords}) button->setCornerRadius(20);
    webView->setNavigationDelegate(this);
    webView->setAccessibilityLabel(app.text("Map"));
    webView->setUIDelegate(this);
    // Allows a page loaded from a file URL to read other local files.
    webView->configuration().setPreferenceValue("allowFileAccessFromFileURLs", "YES");
    segmentTypeSearch->setTitleTextAttributes({Color::white(), std::nullopt}, ControlState::selected);
    segmentTypeSearch->setTitleTextAttributes({Color::black(), std::nullopt}, ControlState::normal);
    addKeyboardToolbar(*txtKeyword);
    setTitle("");
}

void SearchController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    auto& env = Environment::current();
    // With the server unreachable, the screen loads nothing and its alert's OK returns to the
    // navigation root.
    if (!Reachability::isConnectedToNetwork(env, ProductSites::french)) {
        auto alert = std::make_shared<AlertController>(app.text("ServerNotFound"), app.text("ServerNotFoundMessage"));
        std::weak_ptr<NavigationController> weakNav = navigationController();
        alert->addAction({"OK", AlertActionStyle::defaultStyle, [weakNav] {
                              if (auto nav = weakNav.lock()) nav->popToRootViewController(true);
                          }});
        if (auto nav = navigationController()) nav->present(alert, true);
        return;
    }
    // When coming back from a pushed screen, tempLang is reset to lang and the dictionary is
    // reloaded, so the texts match the stored language again.
    if (!isMovingToParent()) {
        app.tempLang = app.lang;
        app.loadLanguageDictionary();
    }
    // Both flags are cleared on every appearance, including a return from the results.
    resultPresented = false;
    loadingAround = false;
    // Localizing and fetching happen only when the screen is first pushed, not on each return.
    if (!isMovingToParent()) return;

    localizeSearchLabels();
    // The result is not checked here; the countries are only being fetched in advance.
    network.getCountries([](bool) {});
    auto weak = weakSelf();
    network.getWorldMapPois([weak](bool success) {
        auto self = weak.lock();
        if (!self) return;
        if (success) {
            self->loadWorldMapPage();
        } else {
            // No markers, no page: positions have no map to wait for.
            self->loadingMap = false;
        }
    });
}

void SearchController::localizeSearchLabels() {
    lblChoosePlace->setText(app.text("SearchRegion"));
    lblSearchAround->setText(app.text("SearchAroundMe"));
    lblExactSearch->setText(app.text("ExactSearch"));
    lblChooseKeyword->setText(app.text("SearchKeyWord"));
    segmentTypeSearch->setTitle(app.text("SearchSeg"), regionTab);
    segmentTypeSearch->setTitle(app.text("Map"), worldMapTab);
    // The keyword tab draws a magnifying glass: it reads as the search it opens.
    segmentTypeSearch->setAccessibilityLabelForSegment(app.text("SearchKeyWord"), keywordTab);
    txtViewCountry->setText(app.text("ChooseCountry"));
    txtViewState->setText(app.text("ChooseState"));
    txtViewCity->setText(app.text("ChooseCity"));
    for (const auto& button : {btnSearchAround, btnSearchPlaces, btnSearchkeywords}) button->setTitle(app.text("Search"));
    // Each "Search" reads as the search its section starts.
    btnSearchPlaces->setAccessibilityLabel(app.text("SearchRegion"));
    btnSearchkeywords->setAccessibilityLabel(app.text("SearchKeyWord"));
    btnSearchAround->setAccessibilityLabel(app.text("SearchAroundMe"));
    btnLocateMe->setTitle(app.text(isLocateMe ? "LocationStop" : "Locate"));
    btnCenterMap->setTitle(app.text("CenterMap"));

    AttributedString placeholder;
    placeholder.text = app.text("Search");
    placeholder.foregroundColor = Color{0.5, 0.5, 0.5, 1};
    placeholder.font = Font{"System-Italic", 15};
    txtKeyword->setAttributedPlaceholder(placeholder);
    txtKeyword->setLeftViewMode(ViewMode::always);
    setLeftIcon(*txtKeyword, Image::named("magnifyingglass"));
}

void SearchController::switchSearchTab() {
    // Both are hidden first, so only the selected tab's view becomes visible.
    viewWorldSearch->setHidden(true);
    viewLocationSearch->setHidden(true);
    switch (segmentTypeSearch->selectedSegmentIndex()) {
        case regionTab:
            // One tab's view shows at a time: the keyword view is hidden on the other two tabs
            // rather than left under them.
            viewKeywordSearch->setHidden(true);
            viewLocationSearch->setHidden(false);
            txtKeyword->resignFirstResponder();
            break;
        case worldMapTab:
            viewKeywordSearch->setHidden(true);
            viewWorldSearch->setHidden(false);
            txtKeyword->resignFirstResponder();
            if (isLocateMe) startLocating();
            break;
        case keywordTab:
            viewKeywordSearch->setHidden(false);
            txtKeyword->becomeFirstResponder();
            break;
        default:
            break;
    }
}

// ---- Shared steps

void SearchController::clearSearchResults() {
    // Both catalogues are shared through Network, so earlier results must be emptied before a new
    // search fills them.
    network.searchCatalogue.clear();
    network.searchCatalogueCity.clear();
}

void SearchController::showResults(const std::optional<std::string>& title) {
    auto board = storyboard();
    auto results = board ? board->instantiateViewController("SearchResultsController") : nullptr;
    if (!results) return;
    if (title) results->setTitle(*title);
    show(results);
    // Marks that the results screen was opened; viewWillAppear clears the mark on return.
    resultPresented = true;
}

void SearchController::presentCloseAlert(const std::string& titleKey, const std::string& messageKey) {
    auto alert = std::make_shared<AlertController>(app.text(titleKey), app.text(messageKey));
    alert->addAction({app.text("Close"), AlertActionStyle::defaultStyle, {}});
    present(alert, true);
}

void SearchController::openTourDetail(const std::string& tourId) {
    app.tourId = tourId;
    // The map's tours are the service's: a stored-tours list shown before must not make the tour
    // screen look for this one among the stored tours.
    app.isMyTour = false;
    const bool pad = Environment::current().device().idiom == DeviceIdiom::pad;
    // Pads take the tour screen from "Main-ipad"; phones use the current storyboard, which
    // registerIn fills with the "Main" screens.
    auto board = pad ? StoryboardRegistry::shared().named("Main-ipad") : storyboard();
    auto tourScreen = board ? board->instantiateViewController("TourDetailController") : nullptr;
    if (tourScreen) show(tourScreen);
}

// ---- Keyword search

void SearchController::searchByKeyword() {
    clearSearchResults();
    // The language is fixed at the start and passed on to both stages, so the two requests ask
    // about the same language.
    const std::string language = keywordSearchLanguage(languageSelected, network);
    const std::string keyword = encodeSearchKeyword(txtKeyword->text());
    // Nothing typed, or only characters the search drops: there is nothing to ask for.
    if (keyword.empty()) {
        presentCloseAlert("Search", "SearchError");
        return;
    }
    const bool exact = switchExactSearch->isOn();
    Analytics::shared().logEvent(exact ? "Recherche_mot_cle_exact" : "Recherche_mot_cle_normal", {{"mot_cle", keyword}});
    auto weak = weakSelf();
    // Each search takes a new number, and a reply is used only if no search started after it. For
    // example, if search 1 is still pending when search 2 starts, the late reply to search 1 sees
    // searchRequest at 2 and is dropped.
    const int request = ++searchRequest;
    network.searchByKeywordsCity(keyword, language, [weak, request, keyword, language, exact](bool success) {
        auto self = weak.lock();
        if (self && request == self->searchRequest) self->keywordSecondStage(success, keyword, language, exact);
    });
}

void SearchController::keywordSecondStage(bool success, const std::string& keyword, const std::string& language,
                                          bool exact) {
    if (!success) {
        presentCloseAlert("Search", "SearchNoResult");
        return;
    }
    auto weak = weakSelf();
    // Captures the current searchRequest value, so a search started during this stage also drops
    // this stage's reply.
    auto done = [weak, request = searchRequest](bool found) {
        auto self = weak.lock();
        if (self && request == self->searchRequest) self->showKeywordResults(found);
    };
    // The switch state read when the search started picks the second request, even if the switch
    // has changed since.
    if (exact) {
        network.searchByKeywordsExact(keyword, language, done);
    } else {
        network.searchByKeywordsTitleDescription(keyword, language, done);
    }
}

void SearchController::showKeywordResults(bool success) {
    // A reported success still counts as no result when both catalogues are empty.
    if (success && (!network.searchCatalogue.empty() || !network.searchCatalogueCity.empty())) {
        showResults();
        return;
    }
    presentCloseAlert("Search", "SearchNoResult");
}

}  // namespace tq
