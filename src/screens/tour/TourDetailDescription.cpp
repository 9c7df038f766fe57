// The tour screen's description pages, language versions, hidden-content notice, intro video and
// rotation.
#include <array>

#include "app/AppDelegate.h"
#include "product/ProductSites.h"
#include "platform/foundation/Environment.h"
#include "platform/media/AudioPlayer.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/UiApplication.h"
#include "screens/tour/MediaPlayers.h"
#include "screens/tour/WebAddresses.h"
#include "screens/tour/TourDetailController.h"
#include "ui/common/LanguageNames.h"

namespace tq {
namespace {

// Wraps the description in a page with an 18px body font, a grey background and an initial scale
// of 1.
const char* const kPageHead =
    "<html><style>body { font-size:18px; font-family: -apple-system, Helvetica; sans-serif; "
    "background-color:rgb(235, 235, 235); }</style><head><meta name='viewport' content='initial-scale=1.0'/>"
    "</head><body>";
const char* const kPageTail = "</body></html>";

// The language versions after the tour's own, in the order their segments are filled.
const std::array<const char*, 15> kVersions = {"fr", "es", "en", "ru", "it", "de", "pt", "tr",
                                              "tw", "el", "ar", "ja", "cn", "pl", "ko"};

// A version counts only when its identifier exists and is not "0".
bool versionPresent(const Tour& tour, const char* code) {
    const auto id = versionIdentifier(tour, code);
    return id && *id != "0";
}

void removeAll(std::string& text, const std::string& what) {
    // After an erase the search restarts at the same position, because the rest of the text has
    // shifted into it. That way adjacent copies such as "a\n\nb" also go, leaving "ab".
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
}

// Escape sequences written out as text ("\n" as two characters) disappear; real line breaks stay.
std::string cleanedDescription(std::string text) {
    // The order matters. Two-character sequences go first, then doubled backslashes, then any lone
    // backslash, so "C:\dir" becomes "C:dir".
    removeAll(text, "\\n");
    removeAll(text, "\\r");
    removeAll(text, "\\\\");
    removeAll(text, "\\");
    return text;
}

bool staysInDescription(const std::string& address) {
    const std::string site = ProductSites::french;
    const std::string mobileSite = "m." + (site.rfind("www.", 0) == 0 ? site.substr(4) : site);
    // Content of the page itself, the site, its mobile form and blank pages load in place; any
    // other address leaves the view.
    return address.rfind("applewebdata://", 0) == 0 || beginsWithSite(address, "http://" + site) ||
           beginsWithSite(address, "http://" + mobileSite) || address == "about:blank";
}

}  // namespace

// ---- Description

void TourDetailController::loadDescriptionHtml() {
    if (!tour) return;
    auto page = kPageHead + cleanedDescription(tour->description.value_or("")) + kPageTail;
    // Both views get the same page. Their heights are set later, once each one finishes loading.
    descriptionView->loadHTMLString(page);
    descriptionViewLand->loadHTMLString(page);
}

void TourDetailController::didFinishNavigation(WebView& webView, const WebNavigation&) {
    std::weak_ptr<View> weakView = std::static_pointer_cast<View>(webView.shared_from_this());
    auto weak = weakSelf();
    // Measures the rendered page. The controller and the web view are held weakly, so a reply
    // after either is gone does nothing.
    webView.evaluateJavaScript("document.body.scrollHeight", [weak, weakView](const ScriptValue& result,
                                                                             const std::optional<WebError>& error) {
        auto self = weak.lock();
        auto view = weakView.lock();
        auto height = scriptNumber(result);
        // Without a number the height stays as it was.
        if (!self || !view || error || !height) return;
        self->fitDescriptionHeight(static_cast<WebView&>(*view), *height);
    });
}

void TourDetailController::fitDescriptionHeight(WebView& webView, double height) {
    // The view is matched by identity to pick its height constraint. The landscape scroll area
    // adds 250 points, so a page 800 high gives a content height of 1050.
    if (&webView == descriptionView.get()) {
        constDescriptionHeight->setConstant(height);
    } else if (&webView == descriptionViewLand.get()) {
        constDescriptionLandHeight->setConstant(height);
        landscapeView->setContentSize({landscapeView->frame().width(), height + 250});
    }
}

void TourDetailController::decidePolicyForNavigationAction(WebView&, const NavigationAction& action,
                                                           DecisionHandler decisionHandler) {
    const auto& address = action.request.url;
    // Navigation with no address is allowed.
    if (!address || staysInDescription(*address)) {
        decisionHandler(NavigationActionPolicy::allow);
        return;
    }
    // Other addresses are opened outside the app, and the web view stays on the description.
    UiApplication::shared().open(*address);
    decisionHandler(NavigationActionPolicy::cancel);
}

// ---- Language versions

void TourDetailController::buildLanguageSegments() {
    // Each filling starts again from two segments. Segment 0 is the tour's own language, and
    // segment 1 is kept to be retitled.
    segLanguage->setSelectedSegmentIndex(0);
    segLanguageLand->setSelectedSegmentIndex(0);
    while (segLanguage->numberOfSegments() >= 3) {
        segLanguage->removeSegment(2);
        segLanguageLand->removeSegment(2);
    }

    std::string ownName = tour->language ? languageName(*tour->language) : std::string();
    segLanguage->setTitle(ownName, 0);
    segLanguageLand->setTitle(ownName, 0);
    lblCurrentLang->setText(ownName);
    lblCurrentLangLand->setText(ownName);
    // The list reads as what it chooses, in the interface's language; the language shown beside it
    // is its chosen tab.
    const char* listName = app.lang == kFrench ? "Langue" : app.lang == kSpanish ? "Idioma" : "Language";
    for (const auto& control : {segLanguage, segLanguageLand}) control->setAccessibilityLabel(listName);

    // next counts the tabs filled so far. For a tour in "fr" with "es" and "en" versions, the tabs
    // are French, Spanish and English, and next ends at 3.
    int next = 1;
    for (const char* code : kVersions) {
        // Versions that are absent, or in the tour's own language, get no tab.
        if (!versionPresent(*tour, code) || tour->language == code) continue;
        auto title = languageName(code);
        for (const auto& control : {segLanguage, segLanguageLand}) {
            if (next < control->numberOfSegments()) {
                control->setTitle(title, next);
            } else {
                control->insertSegment(title, next);
            }
        }
        ++next;
    }

    // With no other version, or for the user's own tour, the tabs hide and the language label
    // shows instead. Any stale title left in segment 1 is then never seen.
    bool controlsHidden = next == 1 || app.isMyTour;
    segLanguage->setHidden(controlsHidden);
    segLanguageLand->setHidden(controlsHidden);
    lblLanguageTitle->setHidden(!controlsHidden);
    lblLanguageTitleLand->setHidden(!controlsHidden);

    // The presenter label's width depends on the interface language.
    constPresentedByWidth->setConstant(app.lang == 2 ? 122 : app.lang == 0 ? 106 : 102);
}

std::optional<std::string> TourDetailController::tourIdForLanguageName(const std::string& name) const {
    if (!tour) return std::nullopt;
    for (const char* code : kVersions) {
        // The tab title is matched back to a code through languageName, so it only matches if
        // languageName gives the same text here as when the tab was built.
        if (languageName(code) == name) return versionIdentifier(*tour, code);
    }
    // A title that matches no code falls back to the French version's id.
    return tour->id_circuit_fr;
}

void TourDetailController::changeTourLanguage(SegmentedControl& control) {
    auto title = control.selectedTitle().value_or("");
    auto identifier = tourIdForLanguageName(title);
    // The selection returns to the first tab on both copies so they stay in step.
    if (!identifier || identifier->empty() || *identifier == "0") {
        // No such version to fetch: the screen stays on the version it shows.
        segLanguage->setSelectedSegmentIndex(0);
        segLanguageLand->setSelectedSegmentIndex(0);
        return;
    }
    // Fades the screen out; populateTourDetail fades it back in after the reload.
    animate(0.5, [this] {
        landscapeView->setAlpha(0);
        portraitView->setAlpha(0);
        stackTitle->setAlpha(0);
    });
    ProgressOverlay::shared().show();
    // The reload reads app.tourId. tempLang follows the chosen title, so French maps to 1, Spanish
    // to 2, and any other language to 0.
    app.tourId = *identifier;
    app.tempLang = title == "Français" ? 1 : title == "Español" ? 2 : 0;
    app.loadLanguageDictionary();
    loadTourDetail();
}

// ---- Hidden content

void TourDetailController::showHiddenContentAlert() {
    auto alert = std::make_shared<AlertController>(app.text("Notice"), app.text("TourHiddenContent"));
    alert->addAction({"OK", AlertActionStyle::cancel, {}});
    present(alert, true);
}

// ---- Intro video

void TourDetailController::playIntro() {
    // Puts the shared audio player back to full volume before the video starts.
    if (auto& audio = MediaPlayers::shared().player) audio->setVolume(1.0, 1.0);
    auto address = tour ? tour->urlVideoIntro.value_or("") : std::string();
    // Stops here when the tour's intro address is not playable.
    if (!isPlayableAddress(address)) return;

    auto& env = Environment::current();
    auto player = VideoPlayer::withURL(env, address);
    movieController->setDelegate(this);
    movieController->setPlayer(player);
    auto weak = weakSelf();
    // The observer is kept so the end of playback reaches videoEnd. It is dropped if the player
    // cannot be presented.
    introEndObserver_ = observePlayToEnd(env, player->currentItem(), [weak] {
        if (auto self = weak.lock()) self->videoEnd();
    });
    if (!present(movieController, true)) {
        introEndObserver_.reset();
        return;
    }
    player->play();
}

void TourDetailController::videoEnd() {
    auto weak = weakSelf();
    // The end observer is dropped only after the player has finished dismissing.
    movieController->dismiss(true, [weak] {
        if (auto self = weak.lock()) self->introEndObserver_.reset();
    });
}

// ---- Rotation

void TourDetailController::viewWillTransitionToSize(Size size, TransitionCoordinator& coordinator) {
    ViewController::viewWillTransitionToSize(size, coordinator);
    // The landscape layout is for a screen wider than high. (A phone's size change that kept the
    // width would otherwise have shown it in portrait.)
    bool pad = Environment::current().device().idiom == DeviceIdiom::pad;
    // On a pad a square size counts as landscape; on a phone it counts as portrait.
    bool landscape = pad ? !(size.width < size.height) : size.width > size.height;
    landscapeView->setHidden(!landscape);
    portraitView->setHidden(landscape);
    // The full-width consult button spans the screen's new width.
    constBtnConsultFull->setConstant(size.width);
    // Reloading the description measures its height again at the new width.
    loadDescriptionHtml();
}

}  // namespace tq
