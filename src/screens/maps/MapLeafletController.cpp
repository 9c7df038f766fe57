// The web map's creation, set-up, page loading, preparation of the tour's points, phone layout and
// leaving.
#include "screens/maps/MapLeafletController.h"

#include <algorithm>

#include "app/AppDelegate.h"
#include "model/Json.h"
#include "platform/foundation/Environment.h"
#include "platform/media/AudioPlayer.h"
#include "platform/services/FileURL.h"
#include "platform/ui/Animation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "screens/maps/MapPageCalls.h"
#include "screens/tour/MediaPlayers.h"
#include "service/Network.h"
#include "ui/common/HomeButton.h"

namespace tq {
namespace {

// The fade-in starts 0.9 s after the page is requested and lasts 0.8 s, so the map and its buttons
// are fully shown 1.7 s after the request.
constexpr double kFadeInDelay = 0.9;
constexpr double kFadeInDuration = 0.8;
// Audio volume ramps to zero over 1 s. When the screen is popped, the player is stopped 0.3 s
// after that ramp ends. Going home stops it as the ramp ends.
constexpr double kAudioFade = 1.0;
constexpr double kStopAfterPop = 1.3;
constexpr double kStopAfterHome = 1.0;

// The console capture the page gets at each load: its console.log goes to the "logHandler" handler.
constexpr const char* consoleCaptureScript =
    "function captureLog(msg) { window.webkit.messageHandlers.logHandler.postMessage(msg); } "
    "window.console.log = captureLog;";

}  // namespace

MapLeafletController::MapLeafletController()
    : app(AppDelegate::shared()),
      locationManager(std::make_unique<LocationManager>()),
      audioPlayer(MediaPlayers::shared()) {}

MapLeafletController::~MapLeafletController() = default;

// This only works while the screen is owned by a shared pointer, which shared_from_this needs.
std::weak_ptr<MapLeafletController> MapLeafletController::weakSelf() {
    return std::static_pointer_cast<MapLeafletController>(shared_from_this());
}

// The app's flag is read once, on first call. Later changes to it are not seen unless setIsMyTour
// overwrites the copy.
bool MapLeafletController::isMyTour() {
    if (!isMyTour_) isMyTour_ = app.isMyTour;
    return *isMyTour_;
}

// Only the exact text "1" turns the custom map on. "true" or "01" do not.
bool MapLeafletController::isCustomMap() const { return tour && tour->use_custom_map == "1"; }

bool MapLeafletController::isPad() const { return Environment::current().device().idiom == DeviceIdiom::pad; }

std::string MapLeafletController::pageLanguage() const { return mapPage::pageLanguage(app.tempLang); }

// This is zero when there is no tour or the tour has no point list.
std::size_t MapLeafletController::pointCount() const { return tour && tour->poi ? tour->poi->size() : 0; }

// With three points, indexes 0 to 2 map to themselves, and 3 or -1 give nothing. Negatives are
// rejected before the unsigned cast.
std::optional<std::size_t> MapLeafletController::pointPosition(std::int64_t index) const {
    if (index < 0 || static_cast<std::uint64_t>(index) >= pointCount()) return std::nullopt;
    return static_cast<std::size_t>(index);
}

// This does nothing when the map web view is absent.
void MapLeafletController::evaluate(const std::string& text) {
    if (map) map->evaluateJavaScript(text);
}

void MapLeafletController::evaluate(const std::optional<std::string>& text) {
    if (text) evaluate(*text);
}

// ---- Life cycle

void MapLeafletController::viewDidLoad() {
    ViewController::viewDidLoad();
    const bool pad = isPad();
    bgNext->setCornerRadius(pad ? 45 : 35);
    bgPrev->setCornerRadius(pad ? 45 : 35);
    webViewHow->setCornerRadius(20);
    bgShare->setCornerRadius(5);
    btnDirections->setCornerRadius(4);

    // The tour is read once, when the view loads.
    tour = Network::shared().currentTour;

    for (const auto& webView : {map, webViewHow}) {
        webView->setNavigationDelegate(this);
        webView->setUIDelegate(this);
    }
    // What a screen reader calls the pages, which the window cannot read into.
    map->setAccessibilityLabel(app.text("Map"));
    webViewHow->setAccessibilityLabel(app.text("HowItWorks"));
    // This lets the help page, loaded from a file URL, read other local files.
    webViewHow->configuration().setPreferenceValue("allowFileAccessFromFileURLs", "YES");
    webViewHow->scrollView().setShowsVerticalScrollIndicator(true);
    webViewHow->scrollView().setContentInset({50, 0, 0, 0});

    // The map web view is configured here, before viewWillAppear loads its page, so the console
    // capture applies to that load.
    loadHowItWorks();
    setupMapWebView();
    if (isCustomMap()) decodeCustomMapMetadata();
    locationManager->setDelegate(this);
    locationManager->setDesiredAccuracy(LocationAccuracy::best);

    setTitle("");
    installHomeButton(*this, &MapLeafletController::toHome);

    // The phone constants are set only on phones. Pads keep the layout's values.
    if (!pad) applyPhoneLayoutOnLoad();
}

void MapLeafletController::setupMapWebView() {
    // The round backgrounds stay faint behind the stepping buttons.
    bgPrev->setAlpha(0.3);
    bgNext->setAlpha(0.3);
    btnNext->setAlpha(1.0);
    map->setNavigationDelegate(this);
    map->setUIDelegate(this);
    auto& configuration = map->configuration();
    configuration.setPreferenceValue("allowFileAccessFromFileURLs", "YES");
    // This lets the page loaded from a file URL read other local files. It is set under both the
    // plain and the underscored key.
    configuration.setValue("allowUniversalAccessFromFileURLs", "true");
    configuration.setValue("_allowUniversalAccessFromFileURLs", "true");
    // The map stays invisible until prepareTourPois fades it in.
    map->setAlpha(0);
    auto& content = configuration.userContentController();
    content.addUserScript({consoleCaptureScript, UserScriptInjectionTime::atDocumentEnd, false});
    // This name must match the handler the console capture script posts to.
    content.addScriptMessageHandler(this, "logHandler");
}

void MapLeafletController::decodeCustomMapMetadata() {
    if (tour) applyCustomMapStart(*tour, Environment::current().console());
}

void MapLeafletController::viewWillAppear(bool animated) {
    (void)animated;
    // Under another screen during a turn, this one heard nothing of it: it catches up now.
    auto& device = Environment::current().device();
    // The constants were last set for laidOutFor_. A different screen size means a turn happened
    // while this screen was covered.
    if (device.idiom != DeviceIdiom::pad && device.screenBounds != laidOutFor_) applyPhoneLayoutForTurn(device.screenBounds);
    ProgressOverlay::shared().setOffset({0, 200});
    // The page is requested only on the first push. Coming back from a content screen does not
    // reload it.
    if (isMovingToParent() && !pageRequested_) {
        pageRequested_ = true;
        auto& env = Environment::current();
        std::optional<std::filesystem::path> page;
        // Downloaded tours use offline.html from the cache. Others use the bundle's main.html,
        // which may be missing.
        if (isMyTour()) {
            page = env.cacheDir() / "offline.html";
        } else {
            page = env.bundle().pathForResource("main", "html");
        }
        if (page) {
            // The page may read files in its own folder.
            map->loadFileURL(fileURL(*page), fileURL(page->parent_path()));
        } else {
            env.console().log("main.html is missing from the bundle");
        }
        // Points are prepared right after the request, without waiting for the page to finish
        // loading.
        prepareTourPois();
        ProgressOverlay::shared().show();
    }
    // Following resumes when the app-wide follow-me flag is set.
    if (app.followMe) locationManager->startUpdatingLocation();
}

void MapLeafletController::prepareTourPois() {
    if (tour && tour->poi) {
        // The client's order, which the tour screen also used to find a linked point's position:
        // sorting any other way would move the map to another point.
        sortPointsByOrder(*tour->poi);
        for (const auto& point : *tour->poi) {
            if (!point || !point->content) continue;
            for (const auto& content : *point->content) {
                // Each content's metadata is parsed before the contents are sorted by order.
                if (content) content->parseMetadata();
            }
            sortContentsByOrder(*point->content);
        }
    }
    // This takes the first point after sorting. It is null when there are no points or that entry
    // is null.
    currentPOI = pointCount() > 0 ? (*tour->poi)[0] : nullptr;
    if (!currentPOI) {
        // Nothing to step through: the map stays empty and the buttons do nothing.
        btnNext->setEnabled(false);
        btnPrev->setEnabled(false);
    }
    centerOnCurrentPoi();

    auto weak = weakSelf();
    animate(
        kFadeInDuration, kFadeInDelay, AnimationOptions{.curve = AnimationCurve::linear},
        [weak] {
            // If the screen is gone, nothing is faded. The completion below does not use the
            // screen, so the overlay is still dismissed.
            auto self = weak.lock();
            if (!self) return;
            self->bgShare->setAlpha(1.0);
            self->viewBtnBottom->setAlpha(1.0);
            self->map->setAlpha(1.0);
        },
        [](bool) { ProgressOverlay::shared().dismiss(); });
}

void MapLeafletController::viewWillDisappear(bool animated) {
    (void)animated;
    // Location stops whenever the screen is covered, even by a content screen. viewWillAppear
    // restarts it.
    locationManager->stopUpdatingLocation();
    // Audio is stopped only when the map is popped, not when a screen is pushed over it.
    if (isMovingFromParent() && audioPlayer.audioStillRunning) fadeOutAndStopAudio(kStopAfterPop);
}

void MapLeafletController::fadeOutAndStopAudio(double stopAfter) {
    if (auto player = audioPlayer.player) player->setVolume(0.0, kAudioFade);
    // Only the player that was faded is stopped: a later content may have replaced it meanwhile.
    std::weak_ptr<AudioPlayer> faded = audioPlayer.player;
    // The stop step captures the players object, not the screen.
    auto* players = &audioPlayer;
    Environment::current().loop().postAfter(stopAfter, [players, faded] {
        auto player = faded.lock();
        if (!player) return;
        player->stop();
        // The running flag is cleared only if no other player has replaced the faded one
        // meanwhile.
        if (players->player == player) players->audioStillRunning = false;
    });
}

void MapLeafletController::toHome() {
    if (audioPlayer.audioStillRunning) fadeOutAndStopAudio(kStopAfterHome);
    // The temporary language returns to the app's language, and its dictionary is reloaded before
    // going back to the root.
    app.tempLang = app.lang;
    app.loadLanguageDictionary();
    if (auto nav = navigationController()) nav->popToRootViewController(true);
}

// ---- Phone layout

void MapLeafletController::applyPhoneLayoutOnLoad() {
    auto& device = Environment::current().device();
    const double w = device.screenBounds.width;
    const double h = device.screenBounds.height;
    const bool turnedRight = device.orientation == DeviceOrientation::landscapeRight;
    // In portrait at 375x812, the values are 16 and 0. In landscape-left at 812x375, they are 46
    // and 0. In landscape-right at 812 wide, they are 46 and -47. In landscape-right at 667 wide,
    // they are 46 and 0.
    constShareTrailing->setConstant(turnedRight || (w > h && w != 667) ? 46 : 16);
    constMapLead->setConstant(turnedRight && w > h ? (w == 667 ? 0 : -47) : 0);
    // The help panel is shortened by 80 only for a custom map held upright.
    constHowHeight->setConstant(isCustomMap() && device.orientation == DeviceOrientation::portrait ? -80 : 0);
    laidOutFor_ = device.screenBounds;
}

void MapLeafletController::viewWillTransitionToSize(Size size, TransitionCoordinator& coordinator) {
    ViewController::viewWillTransitionToSize(size, coordinator);
    if (Environment::current().device().idiom == DeviceIdiom::pad) return;
    applyPhoneLayoutForTurn(size);
}

void MapLeafletController::applyPhoneLayoutForTurn(Size size) {
    auto& device = Environment::current().device();
    // Width comes from the device's current bounds. In landscape-right, 812 gives 46 and -47, and
    // 667 gives 16 and 0. Any other orientation gives 16 and 0.
    const double w = device.screenBounds.width;
    const bool turnedRight = device.orientation == DeviceOrientation::landscapeRight;
    constShareTrailing->setConstant(turnedRight ? (w == 667 ? 16 : 46) : 16);
    constMapLead->setConstant(turnedRight ? (w == 667 ? 0 : -47) : 0);
    // The incoming size decides whether the screen is upright, for example 375x812.
    constHowHeight->setConstant(isCustomMap() && size.width < size.height ? -80 : 0);
    laidOutFor_ = size;
}

// Every resize refits the options card, so its table's rows match the new frame.
void MapLeafletController::viewDidResize() { fitOptionsToScreen(); }

}  // namespace tq
