/*
 * Keeps a vector of segments (title, optional image, enabled flag, accessibility label) and the
 * index of the selected one, or noSegment when none is. Every per-segment accessor and setter
 * checks its index with valid() and returns an empty result or does nothing when the index is out
 * of range. Each setter reports the property it touched through changed(). Inserting and removing
 * shift selected_ so it keeps pointing at the same segment, or clear it when that segment goes.
 * select() is the tap path: it sets the index through setSelectedSegmentIndex and then sends the
 * valueChanged actions.
 */
#include "platform/ui/SegmentedControl.h"

namespace tq {

SegmentedControl::SegmentedControl(const std::vector<std::string>& titles) {
    // Each segment starts with no image, enabled, and with an empty accessibility label.
    for (const auto& title : titles) segments_.push_back({title, std::nullopt, true});
}

std::optional<std::string> SegmentedControl::titleForSegment(int index) const {
    if (!valid(index)) return std::nullopt;
    return segments_[static_cast<std::size_t>(index)].title;
}

void SegmentedControl::setTitle(std::string title, int index) {
    if (!valid(index)) return;
    segments_[static_cast<std::size_t>(index)].title = std::move(title);
    changed("segments");
}

std::optional<Image> SegmentedControl::imageForSegment(int index) const {
    if (!valid(index)) return std::nullopt;
    return segments_[static_cast<std::size_t>(index)].image;
}

void SegmentedControl::setImage(std::optional<Image> image, int index) {
    if (!valid(index)) return;
    segments_[static_cast<std::size_t>(index)].image = std::move(image);
    changed("segments");
}

std::string SegmentedControl::accessibilityLabelForSegment(int index) const {
    return valid(index) ? segments_[static_cast<std::size_t>(index)].accessibilityLabel : "";
}

void SegmentedControl::setAccessibilityLabelForSegment(std::string label, int index) {
    if (!valid(index)) return;
    segments_[static_cast<std::size_t>(index)].accessibilityLabel = std::move(label);
    changed("segments");
}

void SegmentedControl::insertSegment(std::string title, int index, bool) {
    if (index < 0) index = 0;
    // Out-of-range positions are clamped instead of ignored: with 3 segments, index 7 becomes 3
    // and index -2 becomes 0.
    if (index > numberOfSegments()) index = numberOfSegments();
    segments_.insert(segments_.begin() + index, Segment{std::move(title), std::nullopt, true});
    // An insert at or before the selected segment moves the selection up by one: with segment 2
    // selected, an insert at 1 or at 2 leaves segment 3 selected, which holds the same segment.
    if (selected_ != noSegment && index <= selected_) ++selected_;
    changed("segments");
}

void SegmentedControl::removeSegment(int index, bool) {
    if (!valid(index)) return;
    segments_.erase(segments_.begin() + index);
    // Removing the selected segment clears the selection, and removing one before it shifts the
    // selection down: with 2 selected, removing 0 leaves 1 selected.
    if (index == selected_) {
        selected_ = noSegment;
    } else if (index < selected_) {
        --selected_;
    }
    changed("segments");
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = noSegment;
    changed("segments");
}

bool SegmentedControl::isEnabledForSegment(int index) const {
    return valid(index) && segments_[static_cast<std::size_t>(index)].enabled;
}

void SegmentedControl::setEnabled(bool enabled, int forSegment) {
    if (!valid(forSegment)) return;
    segments_[static_cast<std::size_t>(forSegment)].enabled = enabled;
    changed("segments");
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    if (index != noSegment && !valid(index)) return;
    selected_ = index;
    changed("selectedSegmentIndex");
}

bool SegmentedControl::select(int index) {
    // isEnabledForSegment is false for out-of-range indexes, so taps outside the segments are
    // refused here as well.
    if (!canBeTouched() || !isEnabledForSegment(index) || index == selected_) return false;
    DispatchScope scope(weak_from_this().lock());
    setSelectedSegmentIndex(index);
    sendActions(ControlEvent::valueChanged);
    return true;
}

void SegmentedControl::setTitleTextAttributes(TextAttributes attributes, ControlState state) {
    // Keyed by the state's numeric value, so a second call for the same state replaces the first.
    attributes_[static_cast<unsigned>(state)] = std::move(attributes);
    changed("titleTextAttributes");
}

std::optional<TextAttributes> SegmentedControl::titleTextAttributes(ControlState state) const {
    auto it = attributes_.find(static_cast<unsigned>(state));
    return it == attributes_.end() ? std::nullopt : std::optional(it->second);
}

}  // namespace tq
