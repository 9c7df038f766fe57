/*
 * Shows the current tour's points of interest as numbered pins and steps through them with next
 * and previous. It also offers directions, following the device, zoom, map type and sharing. The
 * tour is taken from the network service at load. On the first appearance the points are sorted,
 * their contents prepared, the pins added and the current point selected. current_position indexes
 * the sorted points, and selectPoi finds the matching pin by its number and sets currentPOI, which
 * directions and sharing read. A location manager made once feeds currentLocation, and the map's
 * delegate methods supply the pin views with their callout button and the route line style.
 */
#include "screens/maps/MapController.h"

#include <algorithm>
#include <numbers>

#include "app/AppDelegate.h"
#include "platform/foundation/Environment.h"
#include "platform/foundation/Numbers.h"
#include "platform/map/Directions.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Storyboard.h"
#include "screens/maps/PoiAnnotation.h"
#include "screens/maps/PoiMarkerView.h"
#include "screens/tour/ContentController.h"
#include "screens/tour/ShareController.h"
#include "service/Network.h"

namespace tq {
namespace {

// Shared with the web map: once either map has shown its first-use hint, neither shows it again.
constexpr const char* kHintShownKey = "PopUp-MapHand-Showed";
// Upper bound, in degrees, for either span when zooming out.
constexpr double kWidestSpan = 180;

std::optional<LocationCoordinate> pointCoordinate(const PointOfInterest& point) {
    // A missing or unparsable latitude or longitude gives no coordinate.
    auto latitude = parseDouble(point.lat.value_or(""));
    auto longitude = parseDouble(point.long_.value_or(""));
    if (!latitude || !longitude) return std::nullopt;
    return LocationCoordinate{*latitude, *longitude};
}

}  // namespace

std::string pointShareLink(const std::string& prefix, const std::string& circuitId, const std::string& poiId,
                           const std::string& slug) {
    // Adds no separator after the prefix, so prefix "P", circuit "12", point "7" and slug
    // "old-town" give "P12/poi/7/old-town".
    return prefix + circuitId + "/poi/" + poiId + "/" + slug;
}

MapController::MapController() : app(AppDelegate::shared()) {}

MapController::~MapController() {
    // Stops both kinds of update, since followMe may have started heading updates as well.
    if (lm) {
        lm->stopUpdatingLocation();
        lm->stopUpdatingHeading();
    }
}

std::weak_ptr<MapController> MapController::weakSelf() {
    // Needs the controller to be owned by a shared pointer. The callbacks below hold only this
    // weak pointer, so they never keep the map alive.
    return std::static_pointer_cast<MapController>(shared_from_this());
}

bool MapController::hasPoints() const { return pointCount() > 0; }

std::int64_t MapController::pointCount() const {
    return tour && tour->poi ? static_cast<std::int64_t>(tour->poi->size()) : 0;
}

// ---- Life cycle

void MapController::viewDidLoad() {
    ViewController::viewDidLoad();
    bgNext->setCornerRadius(35);
    bgPrev->setCornerRadius(35);
    // Markers under PoiMarkerView's reuse identifier are made by this factory whenever the map has
    // none to reuse.
    map->registerMarkerClass(PoiMarkerView::kReuseIdentifier,
                             [](const std::string& reuse) { return std::make_shared<PoiMarkerView>(reuse); });
    tour = Network::shared().currentTour;
    localizeMapButtons();
}

void MapController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The location manager is made once and kept across appearances, and viewWillDisappear only
    // pauses its location updates.
    if (!lm) {
        lm = std::make_shared<LocationManager>();
        lm->setDelegate(this);
        lm->setDesiredAccuracy(LocationAccuracy::best);
    }
    lm->startUpdatingLocation();
    if (!isMovingToParent()) return;  // back from a screen pushed on top: the pins are there
    addPoiAnnotations();
    AnimationOptions turn;
    turn.curve = AnimationCurve::linear;
    // The compass turns half a circle at a steady rate over 4.5 s, while the fade started in
    // addPoiAnnotations hides it.
    animate(4.5, 0, turn, [this] { imgCompass->setTransform(Transform::rotation(std::numbers::pi)); });
}

void MapController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    auto& settings = Environment::current().settings();
    // The flag is stored before the hint appears, so the hint shows on one appearance only, even
    // if it is never closed.
    if (settings.boolForKey(kHintShownKey)) return;
    settings.setBool(kHintShownKey, true);
    settings.synchronize();
    popUp->setHidden(false);
    popUpBG->setHidden(false);
    // The hint views are unhidden first and then faded in over 1.2 s from their current alpha,
    // which closePopup leaves at 0.
    animate(1.2, [this] {
        popUp->setAlpha(1);
        popUpBG->setAlpha(1);
    });
}

void MapController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    if (lm) lm->stopUpdatingLocation();
}

void MapController::localizeMapButtons() {
    btnLocate->setTitle(app.text("Locate"));
    btnCenterMap->setTitle(app.text("CenterMap"));
}

void MapController::closePopup() {
    auto weak = weakSelf();
    // Fades over 0.8 s first, and hides the views only in the completion, so the fade stays
    // visible.
    animate(
        0.8,
        [this] {
            popUp->setAlpha(0);
            popUpBG->setAlpha(0);
        },
        [weak](bool) {
            if (auto self = weak.lock()) {
                self->popUp->setHidden(true);
                self->popUpBG->setHidden(true);
            }
        });
}

bool MapController::accessibilityPerformEscape() {
    // Returns false when the hint isn't showing, leaving the escape gesture unhandled here.
    if (!popUp || popUp->isHidden() || popUp->alpha() <= 0) return false;
    closePopup();
    return true;
}

// ---- Pins and the current point

void MapController::addPoiAnnotations() {
    if (hasPoints()) {
        auto& points = *tour->poi;
        // Sorts the tour's own list in place, so positions, and selectPoi's index into that list,
        // follow the sorted order.
        sortPointsByOrder(points);
        auto& console = Environment::current().console();
        std::int64_t pinNumber = 1;
        for (const auto& point : points) {
            if (!point) {
                // A null entry still uses up a number.
                ++pinNumber;
                continue;
            }
            if (point->content) {
                for (const auto& content : *point->content) {
                    if (content) content->parseMetadata(console);
                }
                sortContentsByOrder(*point->content);
            }
            // A point without a usable position gets no pin but keeps its number, so the pins
            // still match the tour's list.
            if (auto coordinate = pointCoordinate(*point)) {
                map->addAnnotation(std::make_shared<PoiAnnotation>(point, pinNumber, *coordinate));
            }
            ++pinNumber;
        }
        // Zooms the map to fit every pin that was added.
        map->showAnnotations(map->annotations(), true);
    } else {
        // With no points, next stays disabled. Previous is disabled in either case, because the
        // map starts at the first point.
        btnNext->setEnabled(false);
    }
    btnPrev->setEnabled(false);

    AnimationOptions fade;
    fade.curve = AnimationCurve::easeIn;
    animate(1.5, 0, fade, [this] {
        bgShare->setAlpha(1);
        viewBtnBottom->setAlpha(1);
        map->setAlpha(1);
        imgCompass->setAlpha(0);
        // The current point is selected inside the fade's block, so the camera centres on it as
        // the map appears.
        selectPoi(current_position);
    });
}

void MapController::selectPoi(std::int64_t position) {
    // A position out of range clears currentPOI.
    currentPOI = position >= 0 && position < pointCount() ? (*tour->poi)[static_cast<std::size_t>(position)] : nullptr;
    const auto number = std::to_string(position + 1);
    std::shared_ptr<MapAnnotation> pin;
    for (const auto& annotation : map->annotations()) {
        // Pins are matched by subtitle to the 1-based number, so position 2 looks for "3". A point
        // without a pin matches nothing, so the camera stays put although currentPOI has changed.
        if (annotation->subtitle() == number) {
            pin = annotation;
            break;
        }
    }
    if (!pin) return;
    auto weak = weakSelf();
    std::weak_ptr<MapAnnotation> weakPin = pin;
    animate(
        0.2, [this, pin] { map->setCenterCoordinate(pin->coordinate(), false); },
        [weak, weakPin](bool) {
            auto self = weak.lock();
            auto shown = weakPin.lock();
            // The pin is selected only after the centring ends, and only if both the screen and
            // the pin still exist.
            if (self && shown) self->map->selectAnnotation(shown, true);
        });
}

void MapController::next() {
    if (!hasPoints()) return;
    btnPrev->setEnabled(true);
    ++current_position;
    // Stepping past the last point stays on it and offers the rating screen instead. With 5
    // points, position 4 plus one gives 5, which is reset to 4.
    if (current_position >= pointCount()) {
        current_position = pointCount() - 1;
        auto board = storyboard();
        if (auto rating = board ? board->instantiateViewController("RateTourController") : nullptr) {
            if (tour) Network::shared().currentTour = tour;  // the rating is for this map's tour
            show(rating);
        }
        return;
    }
    selectPoi(current_position);
}

void MapController::previous() {
    if (!hasPoints()) return;
    --current_position;
    // A position above 0 just selects. Reaching 0 or below settles at 0 with previous disabled, so
    // from 1, previous selects point 0 and disables the button.
    if (current_position >= 1) {
        selectPoi(current_position);
        return;
    }
    btnPrev->setEnabled(false);
    current_position = 0;
    selectPoi(0);
}

void MapController::showContent(const PointOfInterestRef& point) {
    auto board = storyboard();
    auto content = board ? board->instantiate<ContentController>("ContentController") : nullptr;
    if (!content || !point) return;
    // A point without contents opens the screen with an empty list.
    content->contents = point->content.value_or(std::vector<PoiContentRef>{});
    if (tour) Network::shared().currentTour = tour;  // the contents are of this map's tour
    show(content);
}

std::shared_ptr<MarkerAnnotationView> MapController::viewForAnnotation(MapView& mapView,
                                                                       const std::shared_ptr<MapAnnotation>& annotation) {
    auto pin = std::dynamic_pointer_cast<PoiAnnotation>(annotation);
    if (!pin) return nullptr;  // the device's own position keeps the map's marker
    auto marker = std::dynamic_pointer_cast<PoiMarkerView>(mapView.dequeueReusableAnnotationView(PoiMarkerView::kReuseIdentifier));
    // A reused view of another class gives no marker.
    if (!marker) return nullptr;
    marker->setAnnotation(pin);
    // Pins that carry an image have it set into the marker's image view by the shared image
    // loader.
    if (pin->image) Environment::current().shared<ImageLoader>().setImage(marker->imageView, *pin->image);

    auto button = std::make_shared<Button>(Rect(0, 0, 200, 150));
    button->setIdentifier("btnCallout");
    button->setTintColor(Color::black());
    // Clear, over the whole callout: a screen reader reads it as what it does, on which point, apart
    // from the pin (which reads as the point itself).
    const std::string pointName = pin->name && !pin->name->empty() ? *pin->name : pin->title().value_or("");
    button->setAccessibilityLabel(app.text("Show") + " " + pointName);
    // The callout opens its own pin's point, whichever point is current.
    auto weak = weakSelf();
    std::weak_ptr<PointOfInterest> point = pin->poi;
    // The action holds the point weakly, so once the point is gone it opens the content screen for
    // nothing, which showContent ignores.
    button->addAction(ControlEvent::touchDown, [weak, point] {
        auto self = weak.lock();
        if (self) self->showContent(point.lock());
    });
    marker->setLeftCalloutAccessoryView(button);
    marker->addSubview(button);
    return marker;
}

// ---- Directions

void MapController::direction() {
    // Without a position there is nowhere to start from, and without a current point nowhere to go.
    if (!currentPOI || !currentLocation || currentLocation->empty()) return;
    // Logs the destination's latitude text before it is parsed.
    Environment::current().console().log(currentPOI->lat.value_or(""));
    auto destination = pointCoordinate(*currentPOI);
    if (!destination) return;

    DirectionsRequest request;
    // The route starts from the first location of the latest update.
    request.source = MapItem{currentLocation->front().coordinate};
    request.destination = MapItem{*destination};
    // Asks for driving routes with alternatives, and every route returned is drawn.
    request.requestsAlternateRoutes = true;
    request.transportType = DirectionsTransportType::automobile;
    auto weak = weakSelf();
    Directions(request).calculate([weak](const DirectionsOutcome& outcome) {
        auto self = weak.lock();
        // A failed request draws nothing.
        if (self && !outcome.error) self->showRoutes(outcome.routes);
    });
}

void MapController::showRoutes(const std::vector<Route>& routes) {
    for (const auto& route : routes) {
        // Routes without a line are skipped. Each drawn route also sets the visible area, so the
        // last one drawn decides what stays in view.
        if (!route.polyline) continue;
        map->addOverlay(route.polyline);
        map->setVisibleMapRect(route.polyline->boundingMapRect(), true);
    }
}

std::shared_ptr<OverlayRenderer> MapController::rendererForOverlay(MapView&, const std::shared_ptr<MapOverlay>&) {
    auto renderer = std::make_shared<PolylineRenderer>();
    renderer->setStrokeColor(Color{0, 0, 1, 1});
    renderer->setLineWidth(5);
    return renderer;
}

// ---- Following the device

void MapController::didUpdateLocations(LocationManager&, const std::vector<Location>& locations) {
    // Keeps the whole latest batch, of which direction reads only the first entry.
    currentLocation = locations;
}

void MapController::followMe() {
    // Toggles the app-wide follow flag. Turning it off stops location and heading updates and
    // restores the button titles, and viewWillAppear starts location updates again on the next
    // appearance.
    if (app.followMe) {
        if (lm) {
            lm->stopUpdatingLocation();
            lm->stopUpdatingHeading();
        }
        app.followMe = false;
        map->setShowsUserLocation(false);
        btnLocate->setTitle(app.text("Locate"));
        btnCenterMap->setTitle(app.text("CenterMap"));
        map->setUserTrackingMode(UserTrackingMode::none, true);
        return;
    }
    app.followMe = true;
    map->setShowsUserLocation(true);
    map->setShowsCompass(true);
    if (lm) {
        lm->startUpdatingLocation();
        lm->startUpdatingHeading();
    }
    btnLocate->setTitle(app.text("LocationStop"));
    btnCenterMap->setTitle(app.text("Center"));
    // Zooms to regionRadius around the last fix when the manager already has one, while tracking
    // starts in either case.
    if (lm && lm->location()) {
        map->setRegion(regionWithDistance(lm->location()->coordinate, regionRadius, regionRadius), true);
    }
    map->setUserTrackingMode(UserTrackingMode::followWithHeading, true);
}

// ---- Zoom and map type

void MapController::scaleSpan(double factor) {
    auto region = map->region();
    // Both spans scale by the factor and are capped at 180 degrees, so a span of 120 zoomed out
    // becomes 180, not 240. Zooming in halves the spans with no lower bound here.
    region.span.latitudeDelta = std::min(region.span.latitudeDelta * factor, kWidestSpan);
    region.span.longitudeDelta = std::min(region.span.longitudeDelta * factor, kWidestSpan);
    map->setRegion(region, true);
}

void MapController::zoomIn() { scaleSpan(0.5); }

void MapController::zoomOut() { scaleSpan(2.0); }

void MapController::activateFlyOverMap() {
    // Toggles between flyover and standard, and any other map type goes to flyover.
    map->setMapType(map->mapType() == MapType::hybridFlyover ? MapType::standard : MapType::hybridFlyover);
}

// ---- Share

void MapController::share() {
    auto sheet = std::make_shared<ActivityViewController>(
        std::vector<ActivityItem>{std::make_shared<WeakShareItem>(weakSelf())});
    sheet->setExcludedActivityTypes(excludedShareActivityTypes());
    // On a pad the sheet shows as a popover anchored to this screen's view.
    if (auto* popover = sheet->popoverPresentationController()) popover->setSourceView(viewPointer());
    present(sheet, true);
}

std::string MapController::activityViewControllerPlaceholderItem(ActivityViewController&) {
    return currentTourTitle();
}

std::optional<std::string> MapController::activityViewControllerItemForActivityType(ActivityViewController&,
                                                                                    const std::optional<std::string>&) {
    // Without the tour, the current point or their identifiers there is no link, and nothing is
    // shared as the item.
    if (!tour || !tour->circuit_id || !currentPOI || !currentPOI->poi_id) return std::nullopt;
    return pointShareLink(app.text("LinkCircuit"), *tour->circuit_id, *currentPOI->poi_id, currentPOI->slug.value_or(""));
}

std::string MapController::activityViewControllerSubjectForActivityType(ActivityViewController&,
                                                                         const std::optional<std::string>&) {
    return currentTourTitle();
}

}  // namespace tq
