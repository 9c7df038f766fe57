#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "desktop/engines/DeferredVideoBackend.h"
#include "platform/media/VideoPlayer.h"

namespace tq::test {
namespace {

// A backend that writes down what it is asked.
struct RecordingBackend : VideoBackend {
    std::vector<std::string>* calls;
    double at = 0;
    explicit RecordingBackend(std::vector<std::string>* log) : calls(log) {}
    void setListener(MediaBackendListener* listener) override { calls->push_back(listener ? "listener" : "no listener"); }
    void setItem(std::shared_ptr<VideoPlayerItem> item) override { calls->push_back("item " + (item ? item->url() : "none")); }
    void itemDurationChanged() override { calls->push_back("duration"); }
    void setRate(double rate) override { calls->push_back("rate " + std::to_string(int(rate))); }
    double position() const override { return at; }
    void seek(double seconds) override {
        calls->push_back("seek " + std::to_string(int(seconds)));
        at = seconds;
    }
    void setVolume(double volume, bool muted) override {
        calls->push_back("volume " + std::to_string(int(volume * 10)) + (muted ? " muted" : ""));
    }
    void setSurface(std::shared_ptr<VideoSurface> surface) override { calls->push_back(surface ? "surface" : "no surface"); }
};

struct NoListener : MediaBackendListener {
    void playbackReachedEnd() override {}
    void playbackFailed(const MediaError&) override {}
};

// The home screen's players are made before the window's first frame; their engine is made when
// the gate opens, and must then be where the player left it, as if it had been there all along.
TEST(DeferredVideoBackendTest, WhatWasAskedBeforeTheGateReachesTheBackendInOrder) {
    desktop::PipelineGate gate;
    std::vector<std::string> calls;
    int made = 0;
    desktop::DeferredVideoBackend deferred(gate, [&] {
        ++made;
        return std::make_unique<RecordingBackend>(&calls);
    });
    NoListener listener;
    auto item = std::make_shared<VideoPlayerItem>("file:///home.mp4");
    item->setDuration(12);

    EXPECT_EQ(deferred.position(), 0);  // no item yet
    deferred.setListener(&listener);
    deferred.setItem(item);
    deferred.setVolume(0.5, true);
    deferred.seek(30);
    EXPECT_EQ(deferred.position(), 12);  // held within the item, as the engine holds a seek
    deferred.setRate(1);
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(calls.empty());

    gate.open();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"listener", "item file:///home.mp4", "volume 5 muted", "seek 30", "rate 1"}));

    calls.clear();
    deferred.setRate(0);
    deferred.seek(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"rate 0", "seek 3"}));
    EXPECT_EQ(deferred.position(), 3);  // the backend's own answer
}

TEST(DeferredVideoBackendTest, AGateOpenedAfterThePlayerWentOrWithoutAnEngineMakesNothingPlay) {
    desktop::PipelineGate gate;
    int made = 0;
    {
        desktop::DeferredVideoBackend gone(gate, [&] {
            ++made;
            return std::unique_ptr<VideoBackend>();
        });
        gone.setItem(std::make_shared<VideoPlayerItem>("file:///gone.mp4"));
    }
    desktop::DeferredVideoBackend engineless(gate, [&] {
        ++made;
        return std::unique_ptr<VideoBackend>();
    });
    engineless.setItem(std::make_shared<VideoPlayerItem>("file:///home.mp4"));
    gate.open();
    EXPECT_EQ(made, 1);  // only for the player still there
    engineless.setRate(1);
    engineless.seek(2);
    EXPECT_EQ(engineless.position(), 2);
}

}  // namespace
}  // namespace tq::test
