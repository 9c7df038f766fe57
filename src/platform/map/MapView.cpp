/*
 * Holds the map's state in plain members and reports each change through changed with the
 * property's name. Each annotation lives in pins_ beside its marker. place asks the delegate for a
 * marker, keeps the user location last and adds the marker as a subview. unplace drops the
 * annotation from the selection, detaches its marker and files it under its reuse identifier,
 * where dequeueReusableAnnotationView finds it. Showing the user location starts a private
 * location manager whose tracker forwards the newest fix into userLocationDidChange, which moves
 * the user-location pin and recentres the map while tracking.
 */
#include "platform/map/MapView.h"

#include "platform/location/LocationManager.h"

#include <algorithm>
#include <cmath>

namespace tq {
namespace {

// Room left around annotations shown together, and the least span that still shows a street.
constexpr double kShowMargin = 1.2;
// This keeps a single annotation, or several at one point, from giving a zero span.
constexpr double kLeastSpan = 0.005;

bool isFinite(LocationCoordinate c) { return std::isfinite(c.latitude) && std::isfinite(c.longitude); }

}  // namespace

void MapView::registerMarkerClass(const std::string& reuseIdentifier, MarkerFactory factory) {
    markerKinds_[reuseIdentifier] = std::move(factory);
}

std::shared_ptr<MarkerAnnotationView> MapView::dequeueReusableAnnotationView(const std::string& reuseIdentifier) {
    // operator[] makes an empty list for an identifier seen for the first time.
    auto& free = reusable_[reuseIdentifier];
    if (!free.empty()) {
        auto view = free.back();
        free.pop_back();
        view->prepareForReuse();
        return view;
    }
    auto kind = markerKinds_.find(reuseIdentifier);
    if (kind != markerKinds_.end() && kind->second) {
        // A missing or empty factory, or one that returns null, falls through to a plain marker
        // with that identifier.
        if (auto view = kind->second(reuseIdentifier)) return view;
    }
    return std::make_shared<MarkerAnnotationView>(reuseIdentifier);
}

// ---- Annotations

std::vector<std::shared_ptr<MapAnnotation>> MapView::annotations() const {
    std::vector<std::shared_ptr<MapAnnotation>> list;
    for (const auto& pin : pins_) list.push_back(pin.annotation);
    return list;
}

void MapView::addAnnotation(std::shared_ptr<MapAnnotation> annotation) {
    // Null and already placed annotations are ignored, so adding one twice neither duplicates its
    // pin nor reports a change.
    if (!annotation || viewForAnnotation(annotation)) return;
    place(annotation);
    changed("annotations");
}

void MapView::addAnnotations(const std::vector<std::shared_ptr<MapAnnotation>>& annotations) {
    for (const auto& annotation : annotations) addAnnotation(annotation);
}

void MapView::removeAnnotation(const std::shared_ptr<MapAnnotation>& annotation) {
    if (!viewForAnnotation(annotation)) return;
    unplace(annotation);
    changed("annotations");
}

void MapView::place(const std::shared_ptr<MapAnnotation>& annotation) {
    std::shared_ptr<MarkerAnnotationView> view;
    if (auto* delegate = delegate_.get()) view = delegate->viewForAnnotation(*this, annotation);
    if (!view) {
        // A delegate's marker is used as returned; only this fallback marker has its annotation
        // set here.
        view = std::make_shared<MarkerAnnotationView>();
        view->setAnnotation(annotation);
    }
    // The user location stays last in the map's order.
    auto at = pins_.end();
    // With pins [A, user], adding B inserts at index 1, giving [A, B, user]. When the user
    // location itself is being placed, it is not yet in pins_, so it goes to the end.
    if (userLocation_ && !pins_.empty() && pins_.back().annotation == userLocation_) at = pins_.end() - 1;
    pins_.insert(at, {annotation, view});
    addSubview(view);
}

void MapView::unplace(const std::shared_ptr<MapAnnotation>& annotation) {
    auto pin = std::find_if(pins_.begin(), pins_.end(), [&](const Pin& p) { return p.annotation == annotation; });
    if (pin == pins_.end()) return;
    auto view = pin->view;
    pins_.erase(pin);
    // The annotation also leaves the selection, so selected_ holds only placed annotations.
    selected_.erase(std::remove(selected_.begin(), selected_.end(), annotation), selected_.end());
    view->setSelected(false);
    view->removeFromSuperview();
    // Markers with an empty reuse identifier are not kept for dequeuing.
    if (!view->reuseIdentifier().empty()) reusable_[view->reuseIdentifier()].push_back(view);
}

std::shared_ptr<MarkerAnnotationView> MapView::viewForAnnotation(const std::shared_ptr<MapAnnotation>& annotation) const {
    for (const auto& pin : pins_) {
        if (pin.annotation == annotation) return pin.view;
    }
    return nullptr;
}

void MapView::showAnnotations(const std::vector<std::shared_ptr<MapAnnotation>>& annotations, bool animated) {
    // The bounds cover only non-null annotations with finite coordinates; if none qualify, the
    // region stays as it was.
    bool any = false;
    double south = 0, north = 0, west = 0, east = 0;
    for (const auto& annotation : annotations) {
        if (!annotation) continue;
        auto c = annotation->coordinate();
        if (!isFinite(c)) continue;
        if (!any) {
            south = north = c.latitude;
            west = east = c.longitude;
            any = true;
            continue;
        }
        south = std::min(south, c.latitude);
        north = std::max(north, c.latitude);
        west = std::min(west, c.longitude);
        east = std::max(east, c.longitude);
    }
    if (!any) return;
    // With latitudes 10 and 12 at longitude 20, the center is (11, 20), the latitude span is 2 ×
    // 1.2 = 2.4, and the longitude span is max(0, 0.005) = 0.005.
    setRegion({{(south + north) / 2, (west + east) / 2},
               {std::max((north - south) * kShowMargin, kLeastSpan), std::max((east - west) * kShowMargin, kLeastSpan)}},
              animated);
}

void MapView::selectAnnotation(const std::shared_ptr<MapAnnotation>& annotation, bool animated) {
    (void)animated;
    auto view = viewForAnnotation(annotation);
    if (!view) return;
    // Selection is single: earlier markers are cleared and selected_ is replaced by this one
    // annotation. An annotation not on the map changes nothing.
    for (const auto& previous : selected_) {
        if (auto previousView = viewForAnnotation(previous)) previousView->setSelected(false);
    }
    selected_ = {annotation};
    view->setSelected(true);
    changed("selectedAnnotations");
}

void MapView::deselectAnnotation(const std::shared_ptr<MapAnnotation>& annotation, bool animated) {
    (void)animated;
    auto it = std::find(selected_.begin(), selected_.end(), annotation);
    // An annotation that is not selected reports no change.
    if (it == selected_.end()) return;
    selected_.erase(it);
    if (auto view = viewForAnnotation(annotation)) view->setSelected(false);
    changed("selectedAnnotations");
}

// ---- Where the map looks

void MapView::moveTo(const CoordinateRegion& region, bool animated) {
    region_ = region;
    lastMoveAnimated_ = animated;
    changed("region");
}

void MapView::setRegion(const CoordinateRegion& region, bool animated) {
    // A non-finite center or span leaves the region and lastMoveAnimated untouched.
    if (!isFinite(region.center) || !std::isfinite(region.span.latitudeDelta) ||
        !std::isfinite(region.span.longitudeDelta)) {
        return;
    }
    auto kept = region;
    // A latitude span of 200 becomes 180 and a negative span becomes 0; the center is not clamped.
    kept.span.latitudeDelta = std::clamp(kept.span.latitudeDelta, 0.0, 180.0);
    kept.span.longitudeDelta = std::clamp(kept.span.longitudeDelta, 0.0, 360.0);
    moveTo(kept, animated);
}

void MapView::setCenterCoordinate(LocationCoordinate center, bool animated) {
    if (!isFinite(center)) return;
    // The current span is kept, so only the center moves.
    moveTo({center, region_.span}, animated);
}

// This goes through setRegion, so the same finiteness checks and span clamps apply.
void MapView::setVisibleMapRect(const MapRect& rect, bool animated) { setRegion(regionForMapRect(rect), animated); }

void MapView::setMapType(MapType type) {
    mapType_ = type;
    changed("mapType");
}

// ---- The device's position

class MapView::UserTracker : public LocationManagerDelegate {
public:
    // The map owns the tracker through tracker_, so the tracker holds the map weakly; after the
    // map is gone, updates are dropped.
    explicit UserTracker(std::weak_ptr<View> map) : map_(std::move(map)) {}
    void didUpdateLocations(LocationManager& manager, const std::vector<Location>& locations) override {
        (void)manager;
        // The cast holds because the weak pointer was taken from the MapView itself in
        // setShowsUserLocation.
        auto map = std::static_pointer_cast<MapView>(map_.lock());
        // Only the newest of a batch of locations moves the map.
        if (map && !locations.empty()) map->userLocationDidChange(locations.back().coordinate);
    }

private:
    std::weak_ptr<View> map_;
};

void MapView::setShowsUserLocation(bool shows) {
    showsUserLocation_ = shows;
    // The tracker and its manager are made once, on first showing, and kept; hiding only stops
    // updates.
    if (shows && !tracker_) {
        tracker_ = std::make_shared<UserTracker>(weak_from_this());
        trackerManager_ = std::make_shared<LocationManager>();
        // The manager gets a raw pointer; tracker_ keeps the tracker alive for as long as the map
        // keeps the manager.
        trackerManager_->setDelegate(tracker_.get());
    }
    if (trackerManager_) {
        if (shows) trackerManager_->startUpdatingLocation();
        else trackerManager_->stopUpdatingLocation();
    }
    // Hiding removes the pin but keeps lastUserCoordinate_, so showing again places the pin at
    // once if a position was ever known.
    if (!shows && userLocation_) {
        unplace(userLocation_);
        userLocation_.reset();
    } else if (shows && userLocationKnown_ && !userLocation_) {
        userLocation_ = std::make_shared<UserLocationAnnotation>();
        userLocation_->setCoordinate(lastUserCoordinate_);
        place(userLocation_);
    }
    changed("showsUserLocation");
}

std::shared_ptr<UserLocationAnnotation> MapView::userLocation() const { return userLocation_; }

void MapView::setShowsCompass(bool shows) {
    showsCompass_ = shows;
    changed("showsCompass");
}

void MapView::setUserTrackingMode(UserTrackingMode mode, bool animated) {
    trackingMode_ = mode;
    // Turning tracking on centres on the last known position straight away, keeping the span.
    if (mode != UserTrackingMode::none && userLocationKnown_) setCenterCoordinate(lastUserCoordinate_, animated);
    changed("userTrackingMode");
}

void MapView::userLocationDidChange(LocationCoordinate coordinate) {
    // The position is recorded even while hidden, so a later showing or tracking mode can use it.
    userLocationKnown_ = true;
    lastUserCoordinate_ = coordinate;
    if (showsUserLocation_) {
        if (!userLocation_) {
            userLocation_ = std::make_shared<UserLocationAnnotation>();
            userLocation_->setCoordinate(coordinate);
            place(userLocation_);
        } else {
            userLocation_->setCoordinate(coordinate);
        }
        changed("userLocation");
    }
    // While tracking, each new position recentres the map with animation and keeps the span.
    if (trackingMode_ != UserTrackingMode::none) setCenterCoordinate(coordinate, true);
}

void MapView::setCoveringViews(const std::vector<std::shared_ptr<View>>& views) {
    // Covering views are held weakly, so the map does not keep them alive.
    covering_.assign(views.begin(), views.end());
    changed("coveringViews");
}

// ---- Overlays

void MapView::addOverlay(std::shared_ptr<MapOverlay> overlay) {
    if (!overlay) return;
    std::shared_ptr<OverlayRenderer> renderer;
    // A null renderer is still stored, so overlays_ and renderers_ stay index-aligned for
    // rendererForOverlay.
    if (auto* delegate = delegate_.get()) renderer = delegate->rendererForOverlay(*this, overlay);
    if (renderer) renderer->setMap(weak_from_this());
    overlays_.push_back(std::move(overlay));
    renderers_.push_back(std::move(renderer));
    changed("overlays");
}

std::shared_ptr<OverlayRenderer> MapView::rendererForOverlay(const std::shared_ptr<MapOverlay>& overlay) const {
    for (std::size_t i = 0; i < overlays_.size(); ++i) {
        // Matching is by pointer, and the first match wins; an overlay added twice returns its
        // first renderer.
        if (overlays_[i] == overlay) return renderers_[i];
    }
    return nullptr;
}

}  // namespace tq
