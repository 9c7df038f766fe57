/*
 * Drives the tour detail screen, which keeps a portrait and a landscape copy of most views and
 * fills both alike. viewDidLoad saves the storyboard's constraint constants and calls
 * loadTourDetail. For a tour that is not the user's own, loadTourDetail fetches it behind a
 * progress overlay; otherwise it looks the tour up in the local catalogue. populateTourDetail then
 * fills texts, images, presenter, description and language tabs, and picks either the network-head
 * layout or the ordinary tour layout. Network::shared().currentTour is the shared hand-off:
 * loading sets it, filling copies it into tour, and segues and the map push set it back from tour.
 * Replies that arrive later hold a weak self and check loadInFlight_ or the shown tour, so a stale
 * reply changes nothing.
 */
#include "screens/tour/TourDetailController.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/AppDelegate.h"
#include "product/ProductSites.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Numbers.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/Storyboard.h"
#include "screens/tour/TourNeighbours.h"
#include "service/Network.h"
#include "storage/TourFiles.h"
#include "ui/common/HomeButton.h"

namespace tq {
namespace {

// Fade time, in seconds, for images set through the loader.
constexpr double kImageFade = 0.3;

// Absent text becomes "", so labels never receive an empty optional.
std::string valueOr(const std::optional<std::string>& text) { return text.value_or(""); }

}  // namespace

TourDetailController::TourDetailController()
    : movieController(std::make_shared<VideoPlayerViewController>()), app(AppDelegate::shared()) {}

TourDetailController::~TourDetailController() = default;

// Needs the controller to be held by a shared_ptr already, as shared_from_this does.
std::weak_ptr<TourDetailController> TourDetailController::weakSelf() {
    return std::static_pointer_cast<TourDetailController>(shared_from_this());
}

// ---- Actions

void TourDetailController::wireActions() {
    auto weak = weakSelf();
    // on turns a member-function pointer into a no-argument action that locks the weak self first.
    // Once the controller is gone the action does nothing, and buttons never hold their own screen
    // strongly.
    auto on = [weak](auto method) {
        return [weak, method] {
            if (auto self = weak.lock()) ((*self).*method)();
        };
    };
    btnHiddenTourContent->addAction(ControlEvent::touchUpInside, on(&TourDetailController::showHiddenContentAlert));
    btnPreload->addAction(ControlEvent::touchUpInside, on(&TourDetailController::preloadTour));
    btnConsultIntro->addAction(ControlEvent::touchUpInside, on(&TourDetailController::playIntro));
    btnConsultIntroLand->addAction(ControlEvent::touchUpInside, on(&TourDetailController::playIntro));
    btnShare->setAction(on(&TourDetailController::share));

    // segue builds an action that passes the tapped control on as the segue's sender, so
    // prepareForSegue sees which button fired.
    auto segue = [weak](const char* identifier) {
        return [weak, identifier](Control& sender) {
            if (auto self = weak.lock()) self->triggerSegue(identifier, sender.shared_from_this());
        };
    };
    for (const auto& button : {btnConsultTop, btnConsultImag}) {
        button->addAction(ControlEvent::touchUpInside, segue("showMap"));
    }
    for (const auto& button : {btnPresentedBy, btnPresentedByLand}) {
        button->addAction(ControlEvent::touchUpInside, segue("showNetworkPresentedBy"));
    }
    for (const auto& button : {btnNetworkTop, btnNetworkImage, btnNetworkMiddle, btnNetworkImageLand, btnNetworkMiddleLand}) {
        button->addAction(ControlEvent::touchUpInside, segue("showNetwork"));
    }
    for (const auto& control : {segLanguage, segLanguageLand}) {
        control->addAction(ControlEvent::valueChanged, [weak](Control& sender) {
            // The cast relies on only segmented controls being wired in this loop.
            if (auto self = weak.lock()) self->changeTourLanguage(static_cast<SegmentedControl&>(sender));
        });
    }
}

// ---- Life cycle

void TourDetailController::viewDidLoad() {
    ViewController::viewDidLoad();
    // Saved once, before any layout change. showTourLayout restores these values after
    // showNetworkLayout altered them during an earlier filling of the same screen.
    laidOut_ = {constTopStackPresentedby->constant(), constTopDescriptionView->constant(),
                constLblLangTitleTop->constant(), constLblLangTitleTopLand->constant()};
    loadTourDetail();

    tourImageLand->setCornerRadius(10);
    tourImage->setCornerRadius(10);
    for (const auto& label : {lblCurrentLang, lblCurrentLangLand}) {
        label->setClipsToBounds(true);
        label->setCornerRadius(10);
    }

    setTitle("");
    installHomeButton(*this, &TourDetailController::toHome);

    for (const auto& control : {segLanguage, segLanguageLand}) {
        control->setTitleTextAttributes({Color::black(), std::nullopt}, ControlState::normal);
        control->setTitleTextAttributes({Color::white(), std::nullopt}, ControlState::selected);
    }
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
    portraitView->setShowsVerticalScrollIndicator(false);
    btnConsultIntro->imageView().setContentMode(ContentMode::scaleAspectFit);
    btnConsultIntroLand->imageView().setContentMode(ContentMode::scaleAspectFit);
}

void TourDetailController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    ProgressOverlay::shared().setOffset({0, 0});
    landscapeView->setAlpha(1);
    portraitView->setAlpha(1);
    // Chosen from the screen bounds, not the view. Equal sides hide the landscape copy and show
    // the portrait one, since landscape needs width > height while portrait hides only when height
    // < width.
    auto bounds = Environment::current().device().screenBounds;
    landscapeView->setHidden(!(bounds.width > bounds.height));
    portraitView->setHidden(bounds.height < bounds.width);
    // A turn while another screen was on top reached only that screen: the full-width consult
    // button takes the width the screen has now.
    constBtnConsultFull->setConstant(bounds.width);
}

void TourDetailController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Leaving before the tour came: the wait ends with the screen, and the late reply finds no one.
    if (isMovingFromParent() && loadInFlight_) {
        loadInFlight_ = false;
        ProgressOverlay::shared().dismiss();
    }
}

void TourDetailController::makeShownTourCurrent() {
    // A null tour leaves the network's current tour as it was.
    if (tour) Network::shared().currentTour = tour;
}

void TourDetailController::toHome() {
    // Undoes a language chosen from the tabs by resetting tempLang to the interface language and
    // reloading the dictionary before going back to the root.
    app.tempLang = app.lang;
    app.loadLanguageDictionary();
    if (auto nav = navigationController()) nav->popToRootViewController(true);
}

// ---- Loading

void TourDetailController::loadTourDetail() {
    ratingView->setFillMode(StarFillMode::precise);
    ratingViewLand->setFillMode(StarFillMode::precise);
    auto& network = Network::shared();

    // A tour that is not the user's own is fetched, and this method returns at once. The user's
    // own tours are found offline below.
    if (!app.isMyTour) {
        ProgressOverlay::shared().show();
        // Set before the request, so the reply and viewWillDisappear agree on who ends the wait.
        loadInFlight_ = true;
        auto weak = weakSelf();
        network.loadCurrentTour(app.tourId, [weak](bool success) {
            // A screen that has gone took its wait with it; the screen in front is not this reply's.
            auto self = weak.lock();
            if (!self || !self->loadInFlight_) return;
            self->loadInFlight_ = false;
            if (success) {
                // A fresh tour opens on its own language, which is the first tab on both controls.
                self->segLanguage->setSelectedSegmentIndex(0);
                self->segLanguageLand->setSelectedSegmentIndex(0);
                self->populateTourDetail();
            } else if (auto nav = self->navigationController()) {
                // A failed fetch leaves the screen instead of showing it half filled.
                nav->popViewController(true);
            }
            // The overlay closes on both outcomes. The image spinners are shown only after it has
            // gone.
            ProgressOverlay::shared().dismiss([weak] {
                if (auto self = weak.lock()) {
                    self->activityIndicatorImage->setHidden(false);
                    self->activityIndicatorImageLand->setHidden(false);
                }
            });
        });
        return;
    }

    constBtnConsultFull->setActive(false);
    // Cleared first, so an id missing from the catalogue leaves it null and populateTourDetail
    // shows the empty-tour alert instead of an older tour.
    network.currentTour = nullptr;
    for (const auto& stored : network.localCatalogue) {
        if (stored && stored->circuit_id && *stored->circuit_id == app.tourId) {
            network.currentTour = stored;
            break;
        }
    }
    populateTourDetail();
}

// ---- Filling

void TourDetailController::populateTourDetail() {
    auto current = Network::shared().currentTour;
    // Without a tour nothing is filled. The alert's OK goes back to the root, provided the screen
    // still exists and is in a navigation stack.
    if (!current) {
        auto alert = std::make_shared<AlertController>(app.text("Error"), app.text("TourEmptyError"));
        auto weak = weakSelf();
        alert->addAction({"OK", AlertActionStyle::cancel, [weak] {
                              auto self = weak.lock();
                              auto nav = self ? self->navigationController() : nullptr;
                              if (nav) nav->popToRootViewController(true);
                          }});
        present(alert, true);
        return;
    }
    // From here on every filling step reads this tour, not the shared one.
    tour = current;

    btnConsultTop->setTitle(app.text("Consult"));
    btnHiddenTourContent->setTitle(app.text("Consult"));
    btnPreload->setTitle(app.text("Preload"));
    lblPresentedBy->setText(app.text("PresentedBy"));
    lblNearOfLand->setText(app.text("Start City"));
    lblPresentedByLand->setText(app.text("PresentedBy"));
    lblTitle->setText(valueOr(tour->title));

    // Every filling says what the mode withdraws and what it offers, so nothing is left over from
    // an earlier filling of the same screen.
    constBtnConsultFull->setActive(!app.isMyTour);
    btnShare->setEnabled(!app.isMyTour);
    showMainImages();
    lblCity->setText(tour->city ? valueOr(tour->city->name) : std::string());
    lblCityLand->setText(lblCity->text());
    showPresenter();

    for (const auto& web : {descriptionView, descriptionViewLand}) {
        web->scrollView().setScrollEnabled(false);
        web->setUIDelegate(this);
        web->setNavigationDelegate(this);
    }
    loadDescriptionHtml();
    buildLanguageSegments();

    // A network head gets the network layout; any other tour gets the ordinary tour layout.
    if (isFlagSet(tour->is_circuit_head)) {
        showNetworkLayout();
    } else {
        showTourLayout();
    }

    // Brings views back to full opacity, including those changeTourLanguage faded to 0 before the
    // reload.
    animate(1.0, [this] {
        for (const auto& view : std::initializer_list<std::shared_ptr<View>>{
                 stackTitle, labelsView, labelsViewLand, tourImage, tourImageLand, descriptionView, descriptionViewLand,
                 landscapeView, portraitView}) {
            view->setAlpha(1);
        }
    });
    // Kept for prepareForSegue, which hands this organisation id to the presenter list.
    presentedBy = valueOr(tour->org_id);
    Analytics::shared().logEvent("Consulter_circuit", {{"nom", valueOr(tour->title)}});
}

void TourDetailController::showMainImages() {
    auto& loader = Environment::current().shared<ImageLoader>();
    ImageLoadOptions options;
    options.fadeDuration = kImageFade;

    // For the user's own tour, the image comes from the cache directory and is used only when both
    // the tour id and the image path are set.
    if (app.isMyTour) {
        TourFiles files(Environment::current().cacheDir());
        auto file = files.mainImage(valueOr(tour->circuit_id), valueOr(tour->circuit_imagepath));
        if (file && tour->circuit_id && tour->circuit_imagepath) {
            std::error_code error;
            bool reachable = std::filesystem::is_regular_file(*file, error);
            // A missing file is not logged and leaves the image unset. Other filesystem errors are
            // logged. A path that exists but is not a regular file is skipped silently.
            if (error && error != std::errc::no_such_file_or_directory) {
                Environment::current().console().log("test  " + error.message());
            } else if (reachable) {
                loader.setLocalImage(tourImage, *file, options);
                loader.setLocalImage(tourImageLand, *file, options);
            }
        }
        // The user's own tours offer neither preloading nor the intro video.
        btnPreload->setHidden(true);
        btnConsultIntro->setHidden(true);
        btnConsultIntroLand->setHidden(true);
        return;
    }

    if (tour->circuit_imagepath && !tour->circuit_imagepath->empty()) {
        // The remote image address is the site's public assets folder followed by the tour's
        // relative image path.
        auto address = std::string("https://") + ProductSites::french + "/public/assets/" + *tour->circuit_imagepath;
        loader.setImage(tourImage, address, options);
        loader.setImage(tourImageLand, address, options);
    }
    // The intro buttons show only when there is a non-empty video address.
    bool noIntro = !tour->urlVideoIntro || tour->urlVideoIntro->empty();
    btnConsultIntro->setHidden(noIntro);
    btnConsultIntroLand->setHidden(noIntro);
}

void TourDetailController::showPresenter() {
    AttributedString name;
    name.text = valueOr(tour->org_name);
    name.font = Font::system(16, FontWeight::semibold);
    name.foregroundColor = Color::black();
    name.underline = true;
    name.alignment = TextAlignment::left;
    name.lineBreakMode = LineBreakMode::byTruncatingTail;
    // Without an organisation the button draws nothing and has no list to open: it takes no touch.
    const bool organisation = !name.text.empty() && !valueOr(tour->org_id).empty();
    for (const auto& button : {btnPresentedBy, btnPresentedByLand}) {
        button->setAttributedTitle(name);
        button->setEnabled(!app.isMyTour && organisation);
    }
}

// ---- An ordinary tour

void TourDetailController::showTourLayout() {
    // Puts back the storyboard constants saved in viewDidLoad.
    constTopStackPresentedby->setConstant(laidOut_.topStackPresentedby);
    constTopDescriptionView->setConstant(laidOut_.topDescriptionView);
    constLblLangTitleTop->setConstant(laidOut_.lblLangTitleTop);
    constLblLangTitleTopLand->setConstant(laidOut_.lblLangTitleTopLand);
    for (const auto& button : {btnNetworkTop, btnNetworkImage, btnNetworkMiddle, btnNetworkImageLand, btnNetworkMiddleLand}) {
        button->setHidden(true);
    }
    for (const auto& view : std::initializer_list<std::shared_ptr<View>>{
             lblRating, lblPoi, lblPoiCount, imgTransport, lblRatingLand, lblPoiLand, lblPoiCountLand, imgTransportLand,
             splitView}) {
        view->setHidden(false);
    }
    // Preload stays hidden for the user's own tours, whose images come from the local cache.
    btnPreload->setHidden(app.isMyTour);

    lblNearOf->setText(app.text("Start City"));
    lblTourDetails->setText(app.text("Tour Details"));
    lblPoi->setText(app.text("No. of Point of Interest"));
    lblPoiCount->setText(valueOr(tour->poi_count));
    lblRating->setText(app.text("Rating"));
    lblNoRating->setText(app.text("NotRated"));
    lblDistance->setText(app.text("Distance"));
    lblPoiLand->setText(app.text("No. of Point of Interest"));
    lblPoiCountLand->setText(valueOr(tour->poi_count));
    lblRatingLand->setText(app.text("Rating"));
    lblNoRatingLand->setText(app.text("NotRated"));
    lblDistanceLand->setText(app.text("Distance"));
    fillRating();
    fillDistance();

    // The picture name comes from the transport type, so a tour with no type uses
    // "transport_bike".
    auto transport = Image::named("transport_" + tour->type_transport.value_or("bike"));
    imgTransport->setImage(transport);
    imgTransportLand->setImage(transport);

    applyHiddenContent();
    openMapAtPendingPoint();
}

void TourDetailController::fillRating() {
    // A counter of 0 counts as 1; texts that are no numbers give no rating at all.
    auto score = parseDouble(valueOr(tour->rating_total_score));
    auto counter = parseDouble(valueOr(tour->rating_total_counter));
    double rating = 0;
    // A score of "45" over a counter of "10" gives 4.5, over "0" gives 45, and a score of "abc"
    // gives 0.
    if (score && counter) rating = *score / (*counter == 0 ? 1.0 : *counter);
    tour->rating = rating;

    // Only the exact text "0" counts as unrated. An absent score is not "0", so it shows stars at
    // rating 0.
    bool notRated = tour->rating_total_score == "0";
    for (const auto& [stars, label] : {std::pair{ratingView, lblNoRating}, std::pair{ratingViewLand, lblNoRatingLand}}) {
        stars->setRating(rating);
        stars->setHidden(notRated);
        label->setHidden(!notRated);
    }
}

std::string tourDistanceText(const std::optional<std::string>& length, const std::string& distanceUnit) {
    // Nothing is shown for no length or exactly "0.00". In km, the length text is kept as it is,
    // such as "12.5 km". Otherwise "10" becomes 6.2137 and prints as " 6.21 Mi", padded to width
    // 5. Text that is not a number gives "".
    if (!length || *length == "0.00") return "";
    if (distanceUnit == "km") return *length + " km";
    auto value = parseDouble(*length);
    if (!value) return "";
    float miles = static_cast<float>(*value) * 0.62137f;
    char text[64];
    std::snprintf(text, sizeof text, "%5.2f Mi", static_cast<double>(miles));
    return text;
}

void TourDetailController::fillDistance() {
    lblDistanceLength->setText(tourDistanceText(tour->length, app.distanceUnit));
    lblDistanceLengthLand->setText(tourDistanceText(tour->length, app.distanceUnit));
}

void TourDetailController::applyHiddenContent() {
    // Content counts as hidden when the field is set and not "0". Preload and consult are then
    // disabled, and the button that opens the hidden-content notice is shown instead.
    bool hidden = tour->contenu_cache && *tour->contenu_cache != "0";
    btnPreload->setEnabled(!hidden);
    btnConsultTop->setEnabled(!hidden);
    btnConsultImag->setEnabled(!hidden);
    btnHiddenTourContent->setHidden(!hidden);
}

void TourDetailController::openMapAtPendingPoint() {
    // Runs only while a point id is pending. If no point matches, the map opens at index 0.
    if (!app.idPoiToPush || app.idPoiToPush->empty()) return;
    std::int64_t index = 0;
    if (tour->poi) {
        const auto& points = *tour->poi;
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (points[i] && points[i]->poi_id == app.idPoiToPush) {
                index = static_cast<std::int64_t>(i);
                break;
            }
        }
    }
    // The id is cleared before the push, so a later filling does not open the map again.
    app.idPoiToPush.reset();
    // Makes this tour the network's current tour before the map screen is created.
    makeShownTourCurrent();
    auto board = storyboard();
    auto map = board ? board->instantiateViewController("MapLeafletController") : nullptr;
    if (!map) return;
    // Only a PointMapScreen receives the index; another screen is pushed as built.
    if (auto* pointMap = dynamic_cast<PointMapScreen*>(map.get())) pointMap->setCurrentPoiIndex(index);
    if (auto nav = navigationController()) nav->pushViewController(map, true);
}

// ---- A network of tours

void TourDetailController::showNetworkLayout() {
    bool pad = Environment::current().device().idiom == DeviceIdiom::pad;
    constLblLangTitleTopLand->setConstant(10);
    // Network heads move the presenter stack down by 90 points on a pad and 100 on a phone. The
    // description keeps its saved offset on a pad and moves to -5 on a phone.
    constTopStackPresentedby->setConstant(pad ? 90 : 100);
    constTopDescriptionView->setConstant(pad ? laidOut_.topDescriptionView : -5);
    constLblLangTitleTop->setConstant(-40);

    for (const auto& button : {btnNetworkTop, btnNetworkImage, btnNetworkMiddle, btnNetworkImageLand, btnNetworkMiddleLand}) {
        button->setHidden(false);
    }
    for (const auto& view : std::initializer_list<std::shared_ptr<View>>{
             lblRating, ratingView, lblPoi, lblPoiCount, imgTransport, lblNoRating, lblRatingLand, ratingViewLand,
             lblPoiLand, lblPoiCountLand, imgTransportLand, lblNoRatingLand, btnPreload, splitView}) {
        view->setHidden(true);
    }
    // A network head has no content of its own to hide.
    btnPreload->setEnabled(true);
    btnConsultTop->setEnabled(true);
    btnConsultImag->setEnabled(true);
    btnHiddenTourContent->setHidden(true);

    lblTourDetails->setText(app.text("NetworkDetail"));
    lblDistance->setText(app.text("Offers"));
    lblNearOf->setText(app.text("Territory"));
    btnNetworkTop->setTitle(app.text("Network"));
    lblDistanceLand->setText(app.text("Offers"));
    lblDistanceLengthLand->setText(valueOr(tour->poi_count));
    // The count shows at once and is replaced when the network's catalogue arrives.
    lblDistanceLength->setText(valueOr(tour->poi_count));

    auto& network = Network::shared();
    network.lastNetworkId = tour->circuit_id;
    if (tour->circuit_id) {
        auto weak = weakSelf();
        // The captured tour is compared when the reply comes. On success the label shows the
        // number of tours in the catalogue; on failure it shows poi_count again.
        network.getNetworkCatalogue(*tour->circuit_id, true, [weak, shown = tour](bool success) {
            auto self = weak.lock();
            if (!self || self->tour != shown) return;  // a newer filling owns the label now
            self->lblDistanceLength->setText(success ? std::to_string(Network::shared().networkCatalogue.size())
                                                     : valueOr(shown->poi_count));
        });
    }

    // tempLang 1 picks "fr", 2 picks "es", and anything else picks "en", which selects the
    // matching button picture.
    std::string code = app.tempLang == 1 ? "fr" : app.tempLang == 2 ? "es" : "en";
    btnNetworkMiddle->setImage(Image::named("btnAccederNoir-" + code));
    btnNetworkMiddleLand->setImage(Image::named("btnAccederNoir-" + code));
    // The picture holds its words; a screen reader reads the dictionary's.
    for (const auto& button : {btnNetworkMiddle, btnNetworkMiddleLand}) button->setAccessibilityLabel(app.text("Network"));
}

// ---- Segues

void TourDetailController::prepareForSegue(StoryboardSegue& segue, const std::any&) {
    // Every segue sets the network's current tour from the shown tour first.
    makeShownTourCurrent();
    if (segue.identifier() == "showNetworkPresentedBy") {
        auto destination = segue.destinationViewController();
        destination->setTitle(lblPresentedBy->text());
        if (auto* list = dynamic_cast<TourListScreen*>(destination.get())) list->setForNetwork(false);
        // The presenter list is scoped to the organisation id saved while filling.
        Network::shared().lastNetworkId = presentedBy;
    } else if (segue.identifier() == "showNetwork") {
        // With no tour shown, the network list gets no id.
        Network::shared().lastNetworkId = tour ? tour->circuit_id.get() : std::nullopt;
    }
}

}  // namespace tq
