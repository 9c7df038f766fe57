/*
 * Lets the user pick a country, state or city for the search screen, all from one table whose rows
 * follow selectRegionType, with an unset type counting as country. Countries come from the network
 * service and are sorted by their name in the app's language when the view loads. States are
 * filtered to the search screen's current country, and cities are the service's list as it stands.
 * A pick is written into the search screen reached through the weak sc pointer, and it asks the
 * service for the next level where needed. It then refreshes the search fields and pops the
 * picker.
 */
#include "screens/browse/SelectRegionController.h"

#include <algorithm>
#include <numeric>

#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "app/AppDelegate.h"
#include "platform/ui/LayoutBuilder.h"
#include "platform/ui/LayoutRules.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "screens/browse/ListScreenLayout.h"
#include "screens/browse/SearchController.h"
#include "service/Network.h"

namespace tq {
namespace {

constexpr const char* kRegionCell = "regionCell";

// A key whose byte order is the plain comparison of texts: canonical composition makes equivalent
// spellings equal, and UTF-8 bytes order as Unicode scalar values do.
std::string plainKey(const std::string& name) {
    // Any ICU failure falls back to the raw name, so that name still sorts, by its own bytes.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return name;
    icu::UnicodeString composed = nfc->normalize(icu::UnicodeString::fromUTF8(name), status);
    if (U_FAILURE(status)) return name;
    std::string key;
    composed.toUTF8String(key);
    return key;
}

// The collation key of a name under the locale, comparable byte by byte.
std::string collationKey(icu::Collator& collator, const std::string& name) {
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    // Uses two passes: the first call, with no buffer, returns the key length, and the second
    // fills a buffer of exactly that size.
    int32_t length = collator.getSortKey(text, nullptr, 0);
    std::string key(static_cast<std::size_t>(length), '\0');
    collator.getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), length);
    return key;
}

}  // namespace

void sortCountries(std::vector<Country>& countries, std::int64_t lang) {
    std::vector<std::string> keys;
    keys.reserve(countries.size());
    if (lang == kFrench) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale("ca", "FR"), status));
        for (const auto& country : countries) {
            // If the collator can't be created, each French name falls back to its plain key, so
            // the order is still total but no longer follows the locale.
            keys.push_back(U_SUCCESS(status) ? collationKey(*collator, country.country_name_fr)
                                             : plainKey(country.country_name_fr));
        }
    } else {
        for (const auto& country : countries) {
            // Any language other than English or French sorts by the Spanish name.
            keys.push_back(plainKey(lang == kEnglish ? country.country_name_en : country.country_name_es));
        }
    }
    // Sorts indices by the precomputed keys, so each key is built once rather than on every
    // comparison. stable_sort keeps equal names in their input order, so keys "b", "a", "b" give
    // the order 1, 0, 2.
    std::vector<std::size_t> order(countries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<Country> sorted;
    sorted.reserve(countries.size());
    // Each country is moved once into its new place, and the emptied originals are then replaced
    // as a whole.
    for (auto index : order) sorted.push_back(std::move(countries[index]));
    countries = std::move(sorted);
}

std::string regionName(const Country& country, std::int64_t lang) {
    // English and French read their own fields, and any other language reads the Spanish name.
    return lang == kEnglish ? country.country_name_en : lang == kFrench ? country.country_name_fr : country.country_name_es;
}

std::string regionName(const State& state, std::int64_t lang) {
    return lang == kEnglish ? state.state_name_en : lang == kFrench ? state.state_name_fr : state.state_name_es;
}

std::string regionName(const City& city, std::int64_t lang) {
    // Cities carry only optional English and French names. Any language other than English reads
    // the French one, and a missing name gives empty text.
    return (lang == kEnglish ? city.city_name_en : city.city_name_fr).value_or("");
}

SelectRegionController::SelectRegionController() : countries(Network::shared().countries), app(AppDelegate::shared()) {}

void SelectRegionController::registerIn(StoryboardRegistry& registry) {
    registry.storyboard("Search-ipad").registerScreen("SelectRegionController", [] {
        return std::make_shared<SelectRegionController>();
    });
}

void SelectRegionController::loadView() {
    auto root = listScreenRoot();
    setView(root);
    const double width = root->frame().width();
    // The title fills the header row except the last 50 points, where the 50 by 50 close button
    // sits.
    lblTitle = std::make_shared<Label>(Rect(0, 0, width - 50, 50));
    lblTitle->setIdentifier("lblTitle");
    btnClose = std::make_shared<Button>(Rect(width - 50, 0, 50, 50));
    btnClose->setIdentifier("btnClose");
    addHeaderRow(*root, lblTitle, btnClose, 50, 50);
    btnClose->setImage(Image::named("close"));
    tableview = addListTable(*root);

    // The button's action holds the screen weakly, so it doesn't keep a closed picker alive.
    std::weak_ptr<SelectRegionController> weak = std::static_pointer_cast<SelectRegionController>(shared_from_this());
    btnClose->addAction(ControlEvent::touchUpInside, [weak] {
        if (auto self = weak.lock()) self->dismissView();
    });
}

void SelectRegionController::viewDidResize() {
    if (isViewLoaded() && tableview) fitToLayout(view(), *tableview);
}

void SelectRegionController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto self = std::static_pointer_cast<SelectRegionController>(shared_from_this());
    tableview->setDataSource(self);
    tableview->setDelegate(self);
    const char* titleKey = "Countries";
    // The title key follows the region type, and an unset type keeps "Countries".
    if (selectRegionType == RegionType::state) titleKey = "States";
    if (selectRegionType == RegionType::city) titleKey = "Cities";
    lblTitle->setText(app.text(titleKey));
    // The sort uses the app language in force when the picker loads.
    sortCountries(countries, app.lang);
    tableview->reloadData();
}

void SelectRegionController::dismissView() {
    // The picker leaves the way it came: popped when it was pushed, dismissed when presented.
    auto nav = navigationController();
    // The screen is popped only when it is the top of a stack that has a screen beneath it to
    // return to.
    if (nav && nav->viewControllers().size() > 1 && nav->topViewController().get() == this) {
        nav->popViewController(true);
        return;
    }
    dismiss(true);
}

std::vector<State> SelectRegionController::listedStates() const {
    // Without a search screen or a chosen country, there are no states to list.
    auto search = sc.lock();
    std::vector<State> listed;
    if (!search || !search->country) return listed;
    for (const auto& state : Network::shared().states) {
        // A late reply for a country chosen before must not offer that country's states.
        if (state.country_iso == search->country->iso) listed.push_back(state);
    }
    return listed;
}

// Cities are listed unfiltered, exactly as the service holds them.
const std::vector<City>& SelectRegionController::listedCities() const { return Network::shared().cities; }

int SelectRegionController::numberOfSections(TableView&) { return 1; }

int SelectRegionController::numberOfRowsInSection(TableView&, int) {
    // An unset type lists countries, matching the title chosen in viewDidLoad.
    switch (selectRegionType.value_or(RegionType::country)) {
        case RegionType::country: return static_cast<int>(countries.size());
        case RegionType::state: return static_cast<int>(listedStates().size());
        case RegionType::city: return static_cast<int>(listedCities().size());
    }
    return 0;
}

std::string SelectRegionController::rowName(int row) const {
    const auto index = static_cast<std::size_t>(row);
    switch (selectRegionType.value_or(RegionType::country)) {
        case RegionType::country:
            // A row outside the current list reads as empty text.
            return row >= 0 && index < countries.size() ? regionName(countries[index], app.lang) : "";
        case RegionType::state: {
            // The states are filtered afresh on each call, so the row matches what
            // numberOfRowsInSection counted from the same lists.
            auto states = listedStates();
            return row >= 0 && index < states.size() ? regionName(states[index], app.lang) : "";
        }
        case RegionType::city: {
            const auto& cities = listedCities();
            return row >= 0 && index < cities.size() ? regionName(cities[index], app.lang) : "";
        }
    }
    return "";
}

std::shared_ptr<TableViewCell> SelectRegionController::cellForRowAt(TableView& tableView, IndexPath indexPath) {
    auto cell = tableView.dequeueReusableCell(kRegionCell, indexPath);
    cell->textLabel().setText(rowName(indexPath.row));
    return cell;
}

void SelectRegionController::didSelectRowAt(TableView&, IndexPath indexPath) {
    auto search = sc.lock();
    // Nothing is chosen once the search screen is gone, and the picker stays open.
    if (!search || indexPath.row < 0) return;
    const auto index = static_cast<std::size_t>(indexPath.row);
    // The lists are read as they are now: a row that is no longer there chooses nothing.
    switch (selectRegionType.value_or(RegionType::country)) {
        case RegionType::country: {
            if (index >= countries.size()) return;
            search->country = countries[index];
            // A new country clears the city and state picked under the previous one.
            search->city.reset();
            search->state.reset();
            // The iso is copied before the request, so the callback can report which country was
            // asked for even if the search screen's country changes meanwhile.
            const std::string iso = search->country->iso;
            std::weak_ptr<SearchController> weakSearch = search;
            // The search screen is held weakly, so a reply that arrives after it has closed does
            // nothing.
            Network::shared().getStates(iso, [weakSearch, iso](bool success) {
                if (auto screen = weakSearch.lock()) screen->statesLoaded(success, iso);
            });
            break;
        }
        case RegionType::state: {
            auto states = listedStates();
            if (index >= states.size()) return;
            search->state = states[index];
            // Choosing a state leaves the city field as it was and has the search screen load that
            // state's cities.
            search->loadCitiesForState();
            break;
        }
        case RegionType::city: {
            const auto& cities = listedCities();
            if (index >= cities.size()) return;
            search->city = cities[index];
            break;
        }
    }
    // Runs for every accepted pick, before the picker pops. A row that is out of range returned
    // above without closing the picker.
    search->refreshRegionFields();
    // Unlike the close button, a pick always pops, and it does nothing when the picker isn't
    // inside a navigation stack.
    if (auto nav = navigationController()) nav->popViewController(true);
}

}  // namespace tq
