// The web map's panels: the options table (its rows depend on the kind of tour), the help page and
// the first-use hand hint, with their animations.
#include "app/AppDelegate.h"
#include "platform/foundation/Environment.h"
#include "platform/services/FileURL.h"
#include "platform/ui/Animation.h"
#include "platform/ui/LayoutRules.h"
#include "screens/maps/MapLeafletController.h"
#include "screens/maps/MapPageCalls.h"

namespace tq {
namespace {

// Settings key that marks the hand hint as already shown; showHandHintOnFirstUse is its only
// reader and writer here.
constexpr const char* handHintShownKey = "PopUp-MapHand-Showed";

// Gives each child of `container` the frame the layout rules place it at, at `size`.
void frameChildrenByRules(View& container, Size size) {
    // Pairs each placement from the layout rules with a subview by pointer. A subview the rules do
    // not place keeps its frame, and a placement that matches no subview is skipped.
    for (const auto& placement : layoutContainer(container, size).children) {
        for (const auto& child : container.subviews()) {
            if (child.get() == placement.child) child->setFrame(placement.rect);
        }
    }
}

}  // namespace

// The order of these values does not set the table order; optionRow's lists do.
enum class MapLeafletController::OptionRow { seeAround, followMe, gyroscope, centreMap, centreOnMap, centreOnPoint, centreOnPosition };

// A custom map wins over a downloaded tour: a custom map that isMyTour also reports gets the
// customMap rows.
MapLeafletController::OptionsMode MapLeafletController::optionsMode() {
    if (isCustomMap()) return OptionsMode::customMap;
    return isMyTour() ? OptionsMode::downloaded : OptionsMode::online;
}

// Maps a table row to its option for the current mode. For example, row 0 is seeAround online and
// followMe when downloaded, and row 2 on a custom map is past the two-entry list, so it returns
// nullopt.
std::optional<MapLeafletController::OptionRow> MapLeafletController::optionRow(int row) {
    using R = OptionRow;
    static const std::vector<R> customRows{R::centreOnMap, R::centreOnPoint};
    static const std::vector<R> downloadedRows{R::followMe, R::gyroscope, R::centreMap, R::centreOnPoint,
                                               R::centreOnPosition};
    static const std::vector<R> onlineRows{R::seeAround, R::followMe,      R::gyroscope,
                                           R::centreMap, R::centreOnPoint, R::centreOnPosition};
    const auto mode = optionsMode();
    const auto& rows = mode == OptionsMode::customMap ? customRows
                       : mode == OptionsMode::downloaded ? downloadedRows
                                                         : onlineRows;
    // Negative or too-large rows give nullopt, so callers can show an empty cell or take no action
    // instead of indexing out of range.
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return std::nullopt;
    return rows[static_cast<std::size_t>(row)];
}

std::string MapLeafletController::joinedLabel(const std::string& first, const std::string& second) {
    return app.text(first) + " " + app.text(second);
}

// Toggle rows name the action a tap will take, based on current state: with seeAround on, the row
// reads the StopSeeAround text.
std::string MapLeafletController::optionLabel(OptionRow row) {
    switch (row) {
        case OptionRow::seeAround: return app.text(seeAround ? "StopSeeAround" : "SeeAround");
        case OptionRow::followMe: return app.text(app.followMe ? "LocationStop" : "Locate");
        case OptionRow::gyroscope: return app.text(gyroIsEnable ? "StopGyroscope" : "StartGyroscope");
        case OptionRow::centreMap: return app.text("CenterOnMap");
        case OptionRow::centreOnMap: return joinedLabel("CenterOn", "OnMap");
        case OptionRow::centreOnPoint: return joinedLabel("CenterOn", "OnPoint");
        case OptionRow::centreOnPosition: return joinedLabel("CenterOn", "OnPosition");
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

// These counts (2, 5, 6) must match the list sizes in optionRow. Otherwise rows come out blank or
// options never appear.
int MapLeafletController::numberOfRowsInSection(TableView& tableView, int section) {
    (void)tableView;
    (void)section;
    switch (optionsMode()) {
        case OptionsMode::customMap: return 2;
        case OptionsMode::downloaded: return 5;
        case OptionsMode::online: return 6;
    }
    return 0;
}

std::shared_ptr<TableViewCell> MapLeafletController::cellForRowAt(TableView& tableView, IndexPath indexPath) {
    (void)tableView;
    // Each call builds a fresh cell; none is reused.
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::defaultStyle);
    if (auto row = optionRow(indexPath.row)) cell->textLabel().setText(optionLabel(*row));
    return cell;
}

void MapLeafletController::didSelectRowAt(TableView& tableView, IndexPath indexPath) {
    // Every tap closes the panel, including one on a row with no matching option.
    tableView.deselectRow(indexPath, false);
    if (auto row = optionRow(indexPath.row)) {
        switch (*row) {
            case OptionRow::seeAround: toggleSeeAround(); break;
            case OptionRow::followMe: toggleFollowMe(); break;
            case OptionRow::gyroscope: toggleGyroscope(); break;
            case OptionRow::centreMap:
            // Both centring rows run the same page call; only their labels differ.
            case OptionRow::centreOnMap: evaluate(std::string(mapPage::centerMap)); break;
            case OptionRow::centreOnPoint: centerOnCurrentPoi(); break;
            case OptionRow::centreOnPosition: centerOnUserPosition(); break;
        }
    }
    closeMapOptions();
}

// ---- Help page and titles

std::string MapLeafletController::helpPageName() {
    // The prefix follows the same custom-before-downloaded precedence as optionsMode, and the help
    // language is appended to it.
    const char* prefix = isCustomMap() ? "HowItWorksPerso-" : isMyTour() ? "HowItWorksPreload-" : "HowItWorks-";
    return prefix + mapPage::helpLanguage(app.tempLang);
}

void MapLeafletController::loadHowItWorks() {
    btnShowHowItWorks->setTitle(app.text("HowItWorks"), ControlState::normal);
    btnShowOptions->setTitle(app.text("PracticalsOptions"), ControlState::normal);
    lblOptionsTitle->setText(app.text("PracticalsOptionsLabel"));
    auto name = helpPageName();
    mapHandImage->setImage(Image::named("mapHand-" + mapPage::helpLanguage(app.tempLang)));
    // The picture's three lines of help, for a screen reader.
    mapHandImage->setAccessibilityLabel(app.text("MapHandTap") + ". " + app.text("MapHandMove") + ". " + app.text("MapHandArrows") + ".");
    auto& env = Environment::current();
    // If the bundled page is missing, the failure is logged and the web view keeps whatever it
    // showed before.
    if (auto page = env.bundle().pathForResource(name, "html")) {
        // Loads the local file with the protocol's cache policy and a 60-second timeout.
        webViewHow->load(URLRequest{fileURL(*page), URLRequestCachePolicy::useProtocolCachePolicy, 60.0});
    } else {
        env.console().log("help page " + name + ".html is missing");
    }
    rightBarButton->setTitle(app.text("List"));
}

// ---- Panels

void MapLeafletController::fitOptionsToScreen() {
    // Before the view loads there is nothing to size. The frames are set top-down because the
    // inner view's children are laid out at the size that the previous call just gave the inner
    // view.
    if (!isViewLoaded() || !popUpOptions) return;
    const Size size = view().frame().size;
    popUpOptions->setFrame(Rect(0, 0, size.width, size.height));
    frameChildrenByRules(*popUpOptions, size);
    frameChildrenByRules(*popUpOptionsInnerView, popUpOptionsInnerView->frame().size);
}

void MapLeafletController::showMapOptions() {
    fitOptionsToScreen();
    auto weak = weakSelf();
    // The panel is unhidden inside the animation together with its alpha. The weak capture avoids
    // keeping a closed controller alive.
    animate(0.2, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->popUpOptions->setHidden(false);
        self->popUpOptions->setAlpha(1.0);
        self->popUpOptionsInnerView->setAlpha(1.0);
    });
}

void MapLeafletController::closeMapOptions() {
    auto weak = weakSelf();
    // Only alpha is faded in the animation. The panel is hidden in the completion so the fade
    // stays visible, and the completion hides it whatever its flag reports.
    animate(
        0.3,
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->popUpOptions->setAlpha(0.0);
            self->popUpOptionsInnerView->setAlpha(0.0);
        },
        [weak](bool) {
            if (auto self = weak.lock()) self->popUpOptions->setHidden(true);
        });
}

void MapLeafletController::showExplanation() {
    auto weak = weakSelf();
    animate(0.5, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->popUpHow->setHidden(false);
        // Stops at 0.9, so the map stays faintly visible behind the explanation.
        self->popUpHow->setAlpha(0.9);
    });
}

void MapLeafletController::closeExplanation() {
    auto weak = weakSelf();
    animate(
        0.3,
        [weak] {
            if (auto self = weak.lock()) self->popUpHow->setAlpha(0.0);
        },
        [weak](bool) {
            if (auto self = weak.lock()) self->popUpHow->setHidden(true);
        });
}

bool MapLeafletController::accessibilityPerformEscape() {
    // A panel counts as open only when it is unhidden and has nonzero alpha. One escape closes
    // only the first open panel, in the order options, explanation, hand hint, and returns false
    // when none is open.
    auto shown = [](const std::shared_ptr<View>& panel) { return panel && !panel->isHidden() && panel->alpha() > 0; };
    if (shown(popUpOptions)) {
        closeMapOptions();
        return true;
    }
    if (shown(popUpHow)) {
        closeExplanation();
        return true;
    }
    if (shown(popUp)) {
        closeHandPopup();
        return true;
    }
    return false;
}

void MapLeafletController::viewDidAppear(bool animated) {
    (void)animated;
    // Called on every appearance; the stored key limits the hint to the first one.
    showHandHintOnFirstUse();
}

void MapLeafletController::showHandHintOnFirstUse() {
    auto& settings = Environment::current().settings();
    if (settings.boolForKey(handHintShownKey)) return;
    // Written before the hint shows, so that it never comes back on either map.
    settings.setBool(handHintShownKey, true);
    // Both views start hidden at alpha 0, so they are unhidden first and then faded in. The
    // backdrop stops at 0.7, which dims the map rather than covering it.
    popUp->setHidden(false);
    popUpBG->setHidden(false);
    auto weak = weakSelf();
    animate(1.0, [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->popUp->setAlpha(1.0);
        self->popUpBG->setAlpha(0.7);
    });
}

void MapLeafletController::closeHandPopup() {
    auto weak = weakSelf();
    animate(
        0.5,
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->popUp->setAlpha(0.0);
            self->popUpBG->setAlpha(0.0);
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            self->popUp->setHidden(true);
            self->popUpBG->setHidden(true);
        });
}

}  // namespace tq
