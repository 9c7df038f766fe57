/*
 * Keeps each call as a closure until the gate opens, then makes the real backend and replays the
 * calls in order; after that, calls go straight to it. The gate's callback reaches this object
 * through a shared cell that the destructor empties, so an opening after destruction does nothing.
 */
#include "desktop/engines/DeferredVideoBackend.h"

#include <algorithm>

#include "platform/media/VideoPlayer.h"

namespace tq::desktop {

DeferredVideoBackend::DeferredVideoBackend(PipelineGate& gate, Make make)
    : self_(std::make_shared<DeferredVideoBackend*>(this)), make_(std::move(make)) {
    std::weak_ptr<DeferredVideoBackend*> weak = self_;
    gate.whenOpen([weak] {
        auto cell = weak.lock();
        if (cell && *cell) (*cell)->makeBackend();
    });
}

DeferredVideoBackend::~DeferredVideoBackend() { *self_ = nullptr; }

void DeferredVideoBackend::makeBackend() {
    backend_ = make_();
    // An empty make_ means the backend was made: if make gave none, ask() drops later calls
    // instead of keeping them forever.
    make_ = nullptr;
    // Taken out first: backend_ is already set, so calls made during the replay go straight to it.
    auto asked = std::move(asked_);
    asked_.clear();
    if (!backend_) return;
    for (auto& call : asked) call(*backend_);
}

void DeferredVideoBackend::ask(Call call) {
    if (backend_) {
        call(*backend_);
    } else if (make_) {
        asked_.push_back(std::move(call));
    }
}

void DeferredVideoBackend::setListener(MediaBackendListener* listener) {
    ask([listener](VideoBackend& backend) { backend.setListener(listener); });
}

void DeferredVideoBackend::setItem(std::shared_ptr<VideoPlayerItem> item) {
    item_ = item;
    // A new item forgets the old seek: position() answers 0 until it is sought again.
    sought_.reset();
    ask([item = std::move(item)](VideoBackend& backend) { backend.setItem(item); });
}

void DeferredVideoBackend::itemDurationChanged() {
    ask([](VideoBackend& backend) { backend.itemDurationChanged(); });
}

void DeferredVideoBackend::setRate(double rate) {
    ask([rate](VideoBackend& backend) { backend.setRate(rate); });
}

double DeferredVideoBackend::position() const {
    if (backend_) return backend_->position();
    if (!item_ || !sought_) return 0;
    // Sought -3 gives 0; sought 90 on a 60-second item gives 60; an unknown duration leaves 90.
    double at = std::max(*sought_, 0.0);
    if (auto duration = item_->duration()) at = std::min(at, *duration);
    return at;
}

void DeferredVideoBackend::seek(double seconds) {
    // Without an item the seek is not remembered for position(), though it is still passed on.
    if (item_) sought_ = seconds;
    ask([seconds](VideoBackend& backend) { backend.seek(seconds); });
}

void DeferredVideoBackend::setVolume(double volume, bool muted) {
    ask([volume, muted](VideoBackend& backend) { backend.setVolume(volume, muted); });
}

void DeferredVideoBackend::setSurface(std::shared_ptr<VideoSurface> surface) {
    ask([surface = std::move(surface)](VideoBackend& backend) { backend.setSurface(surface); });
}

}  // namespace tq::desktop
