/*
 * Keeps each directions request with its reply callback and, unless requests are held, answers it
 * at once with no routes. Held requests wait until a test answers them by index through answer or
 * fail, which both go through reply, so each callback runs at most once. The static helpers drive
 * a MapView as the person or the device would, using only the map's own selection, callout and
 * location methods.
 */
#include "platform/map/HeadlessMapBackend.h"

#include <algorithm>

#include "platform/map/MapView.h"
#include "platform/ui/Button.h"

namespace tq {

void HeadlessMapBackend::calculateDirections(const DirectionsRequest& request,
                                             std::function<void(DirectionsOutcome)> reply) {
    requests_.push_back({request, std::move(reply)});
    // size() - 1 is the request just pushed, so the caller's reply runs with an empty route list
    // before calculateDirections returns.
    if (!holds_) answer(requests_.size() - 1, {});
}

std::vector<DirectionsRequest> HeadlessMapBackend::requests() const {
    std::vector<DirectionsRequest> made;
    for (const auto& r : requests_) made.push_back(r.request);
    return made;
}

std::size_t HeadlessMapBackend::pendingCount() const {
    // Held requests count here until answer or fail marks them.
    return static_cast<std::size_t>(std::count_if(requests_.begin(), requests_.end(), [](const auto& r) { return !r.answered; }));
}

bool HeadlessMapBackend::reply(std::size_t index, DirectionsOutcome outcome) {
    if (index >= requests_.size() || requests_[index].answered) return false;
    // The record is marked answered before the callback runs, so a reply that asks again for the
    // same index gets false and no second call.
    requests_[index].answered = true;
    // The callback is taken out of the vector because it may make new requests, and those could
    // reallocate requests_ while it runs.
    auto reply = std::move(requests_[index].reply);
    if (reply) reply(std::move(outcome));
    return true;
}

bool HeadlessMapBackend::answer(std::size_t index, std::vector<Route> routes) {
    return reply(index, DirectionsOutcome{std::move(routes), std::nullopt});
}

bool HeadlessMapBackend::fail(std::size_t index, const std::string& message) {
    return reply(index, DirectionsOutcome{{}, DirectionsError{message}});
}

bool HeadlessMapBackend::tapAnnotation(MapView& map, const std::shared_ptr<MapAnnotation>& annotation) {
    const auto& annotations = map.annotations();
    // Membership is by pointer identity, so a different annotation at the same place does not
    // match.
    if (std::find(annotations.begin(), annotations.end(), annotation) == annotations.end()) return false;
    map.selectAnnotation(annotation, true);
    return true;
}

bool HeadlessMapBackend::tapMap(MapView& map) {
    // This copies the selection, because deselectAnnotation erases from selected_ while the loop
    // walks the copy.
    const auto selected = map.selectedAnnotations();
    for (const auto& annotation : selected) map.deselectAnnotation(annotation, true);
    return !selected.empty();
}

bool HeadlessMapBackend::tapCalloutAccessory(MapView& map, const std::shared_ptr<MapAnnotation>& annotation, bool left) {
    auto view = map.viewForAnnotation(annotation);
    if (!view || !view->isCalloutShown()) return false;
    auto accessory = left ? view->leftCalloutAccessoryView() : view->rightCalloutAccessoryView();
    // Only a Button accessory takes the tap; a missing accessory, any other view, or a tap that
    // returns false all give false.
    auto* button = dynamic_cast<Button*>(accessory.get());
    return button && button->tap();
}

void HeadlessMapBackend::moveUser(MapView& map, LocationCoordinate coordinate) { map.userLocationDidChange(coordinate); }

}  // namespace tq
