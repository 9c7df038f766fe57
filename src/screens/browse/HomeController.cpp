/*
 * Runs the home screen: each time it appears it picks the logo and the button pictures for the
 * interface language and shows the portrait or landscape panel and video that fit the screen, and
 * each time it leaves it stops and rewinds both videos. Loading may jump straight to the
 * catalogue, and it prepares the videos, the observers and the size constants once. Appearing asks
 * for location permission and checks the stored tours for updates. A turn swaps panel and video
 * only when the width changes. Search and settings are pushed from their own storyboards, and both
 * my-tours segues open the catalogue as favourites.
 */
#include "screens/browse/HomeController.h"

#include "app/AppDelegate.h"
#include "platform/foundation/Environment.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "storage/DBManager.h"

namespace tq {
namespace {

// The language code of the button images: 0 "en", 1 "fr", anything else "es".
std::string buttonLanguageCode(std::int64_t lang) {
    if (lang == kEnglish) return "en";
    if (lang == kFrench) return "fr";
    return "es";
}

bool isLandscapeOrientation(DeviceOrientation orientation) {
    return orientation == DeviceOrientation::landscapeLeft || orientation == DeviceOrientation::landscapeRight;
}

}  // namespace

HomeController::HomeController() : locationManager(std::make_unique<LocationManager>()), app(AppDelegate::shared()) {}

HomeController::~HomeController() {
    // Stops the scan timer, if one was started, so it does not fire once the screen is destroyed.
    if (scanTimer_) scanTimer_->invalidate();
}

std::weak_ptr<HomeController> HomeController::weakSelf() {
    // This works only while the controller is held by a shared pointer, because it goes through
    // shared_from_this.
    return std::static_pointer_cast<HomeController>(shared_from_this());
}

// ---- Life cycle

void HomeController::viewDidLoad() {
    ViewController::viewDidLoad();
    // The catalogue segue runs during loading, before the home screen has appeared.
    if (app.openListDirectly) performSegue("showCatalog", weak_from_this().lock());
    navigationItem().setBackButtonDisplayMode(BackButtonDisplayMode::minimal);
    // The overlay is shared, so this radius applies to every screen that shows it.
    ProgressOverlay::shared().setCornerRadius(40);
    setupPortraitVideo();
    setupLandscapeVideo();
    registerObservers();
    // The screen size is read only here, so a turn does not apply these constants again. A screen
    // with no side matching a known size keeps the layout's defaults.
    applyConstantsForScreenSize();
}

void HomeController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
    auto logo = Image::named(app.lang == kFrench ? "trelvo-fr" : "trelvo-en");
    imageLogo->setImage(logo);
    imageLogoLand->setImage(logo);
    localizeHomeButtons();

    const Size screen = Environment::current().device().screenBounds;
    const bool landscape = screen.width > screen.height;
    showVideo(landscape, 0.5);
    // On a phone the band is 40 points in portrait and 0 in landscape; setTopOffset gives a tablet
    // 72 either way.
    setTopOffset(landscape ? 0 : 40);
    isViewVisible = true;
}

void HomeController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    locationManager->setDelegate(this);
    locationManager->setDesiredAccuracy(LocationAccuracy::best);
    locationManager->requestWhenInUseAuthorization();
    // The result of the update check is ignored here.
    DBManager::shared().checkToursForUpdates([](bool) {});
}

void HomeController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // A player that was never made is skipped. Seeking to 0 makes the video start from the
    // beginning when the screen appears again.
    for (const auto& video : {player, playerLand}) {
        if (!video) continue;
        video->pause();
        video->seek(0);
    }
    isViewVisible = false;
}

void HomeController::viewWillTransitionToSize(Size size, TransitionCoordinator& coordinator) {
    ViewController::viewWillTransitionToSize(size, coordinator);
    const double width = view().frame().width();
    // A size change that keeps the width (a tablet's split view) leaves panel and video as they are.
    if (size.width == width) return;
    // The orientation follows from comparing the widths. A 375-wide view turning to 667 is
    // landscape, and 667 turning to 375 is portrait.
    const bool landscape = size.width > width;
    showButtonPanel(landscape);
    rewindVideos();
    showVideo(landscape, 0);
    setTopOffset(landscape ? 0 : 40);
}

void HomeController::setTopOffset(double phoneOffset) {
    const bool phone = Environment::current().device().idiom == DeviceIdiom::phone;
    constTopBlackOverlay->setConstant(phone ? phoneOffset : 72);
}

// ---- Buttons

void HomeController::showButtonPanel(bool landscape) {
    landscapeButtonView->setHidden(!landscape);
    portraitButtonView->setHidden(landscape);
    backgroundImage->setHidden(landscape);
    backgroundImageLand->setHidden(!landscape);
}

void HomeController::localizeHomeButtons() {
    const std::string code = buttonLanguageCode(app.lang);
    auto& device = Environment::current().device();
    // The bounds also decide, so an orientation value that is neither landscape one still gives
    // landscape when the screen is wider than it is tall.
    const bool landscape =
        isLandscapeOrientation(device.orientation) || device.screenBounds.width > device.screenBounds.height;
    showButtonPanel(landscape);
    btnSettings->setCornerRadius(16);

    // Each button's caption is drawn in its picture: a screen reader reads the dictionary's word
    // (once the dictionary of the language shown is loaded).
    struct Pair {
        std::shared_ptr<Button> portrait, landscape;
        std::string image;
        bool hasSelected;
        const char* word;
    };
    // For example, with French shown the catalogue button gets "catalog-fr" when normal and
    // "catalog-fr-sh" when selected. The compass has no selected picture.
    const Pair pairs[] = {
        {btnSettings, btnSettingsLand, "about-" + code, true, "About"},
        {btnSearch, btnSearchLand, "search-" + code, true, "Search"},
        {btnMyTours, btnMyToursLand, "favoris-" + code, true, "MyTours"},
        {btnCatalog, btnCatalogLand, "catalog-" + code, true, "Catalog"},
        {btnCompass, btnCompassLand, "boussole-" + code, false, "Near"},
    };
    for (const auto& pair : pairs) {
        pair.portrait->setImage(Image::named(pair.image), ControlState::normal);
        pair.landscape->setImage(Image::named(pair.image), ControlState::normal);
    }
    for (const auto& pair : pairs) {
        if (!pair.hasSelected) continue;
        pair.portrait->setImage(Image::named(pair.image + "-sh"), ControlState::selected);
        pair.landscape->setImage(Image::named(pair.image + "-sh"), ControlState::selected);
    }
    // The dictionary has to be loaded before the labels below read their words from it.
    app.loadLanguageDictionary();
    for (const auto& pair : pairs) {
        pair.portrait->setAccessibilityLabel(app.text(pair.word));
        pair.landscape->setAccessibilityLabel(app.text(pair.word));
    }
}

void HomeController::showSearch() {
    auto nav = navigationController();
    auto board = StoryboardRegistry::shared().named("Search-ipad");
    auto search = board ? board->instantiateViewController("SearchController") : nullptr;
    // Nothing happens when the storyboard, the screen or the navigation controller is missing.
    if (nav && search) nav->show(search, weak_from_this().lock());
}

void HomeController::showSettings() {
    auto nav = navigationController();
    auto board = StoryboardRegistry::shared().named("Settings-ipad");
    auto settings = board ? board->instantiateViewController("ParameterViewController") : nullptr;
    if (nav && settings) nav->show(settings, weak_from_this().lock());
}

void HomeController::prepareForSegue(StoryboardSegue& segue, const std::any&) {
    // Only the two my-tours segues mark the catalogue as favourites. "showCatalog" leaves it as it
    // is.
    if (segue.identifier() != "myToursSegue2" && segue.identifier() != "myToursSegue") return;
    if (auto catalogue = segue.destinationAs<CatalogController>()) catalogue->isFavorites = true;
}

}  // namespace tq
