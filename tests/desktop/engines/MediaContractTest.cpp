/*
 * Tests media playback against two engines. The contract tests run once per engine kind, headless
 * and real, each through an EngineHarness built from the test's parameter; the harness supplies
 * the environment, waits on conditions with a bound in seconds and lets time pass. Audio tests
 * count delegate callbacks, and video tests count play-to-end notifications through an observer
 * token held for the test's length. The GStreamerEngine tests use only the real engine and check
 * frames reaching a GTK picture, a gate that holds pipelines back, and the failure path for files
 * that do not decode.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "EngineHarness.h"
#include "desktop/GtkVideoSurface.h"
#include "desktop/engines/GstSupport.h"
#include "desktop/engines/GstVideoBackend.h"
#include "platform/media/MediaBackend.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/VideoPlayer.h"
#include "platform/services/FileURL.h"
#include "support/MediaFixtures.h"
#include "support/TimeScale.h"

namespace tq::test {
namespace {

// Counts the delegate's callbacks, so a test can check that the end came exactly once and that no
// decode error came at all.
struct Finishes : AudioPlayerDelegate {
    int finished = 0;
    int decodeErrors = 0;
    void audioPlayerDidFinishPlaying(AudioPlayer&, bool) override { ++finished; }
    void audioPlayerDecodeErrorDidOccur(AudioPlayer&, const MediaError&) override { ++decodeErrors; }
};

class MediaContract : public ::testing::TestWithParam<EngineKind> {
protected:
    // The harness is built from GetParam, so each instantiation of a test gets its own engine of
    // the kind it is named for.
    MediaContract() : harness(GetParam()) {}
    EngineHarness harness;
};

TEST_P(MediaContract, AOneSecondTrackPlaysToItsEndOnce) {
    auto made = AudioPlayer::withData(harness.env(), wavBytes(1.0));
    ASSERT_TRUE(made) << made.error.description;
    auto player = made.player;
    Finishes delegate;
    player->setDelegate(&delegate);
    ASSERT_TRUE(player->play());
    // Waits for the time to pass 0.1 before asking isPlaying, so the check is not made while the
    // track is still starting.
    ASSERT_TRUE(harness.waitFor([&] { return player->currentTime() > 0.1; }, 5, "the track's time to move"));
    EXPECT_TRUE(player->isPlaying());
    ASSERT_TRUE(harness.waitFor([&] { return delegate.finished > 0; }, 5, "the end of the track"));
    // Half a second after the first end gives a second, spurious end report time to arrive before
    // the count is checked.
    harness.pass(0.5);
    EXPECT_EQ(delegate.finished, 1) << "the end is reported once";
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->currentTime(), 0) << "back at the start";
    EXPECT_EQ(delegate.decodeErrors, 0);
}

TEST_P(MediaContract, AFadeReachesItsVolume) {
    // In real time the fade lasts long enough to be seen under way on a busy machine too.
    const double fade = harness.real() ? scaled(0.5) : 0.5;
    // The track lasts three seconds beyond the fade, so it is still playing while the fade is
    // watched.
    auto player = AudioPlayer::withData(harness.env(), wavBytes(3.0 + fade)).player;
    ASSERT_TRUE(player);
    player->play();
    player->setVolume(0.2, fade);
    // A volume below 1.0 but still above 0.2 shows the fade under way; with a 0.5 second fade from
    // 1.0, one check would read, for example, 0.6.
    ASSERT_TRUE(harness.waitFor([&] { return player->volume() < 1.0; }, 2, "the fade to start"));
    EXPECT_GT(player->volume(), 0.2) << "the volume jumped to its end";
    // The end is compared within 1e-9, so the fade must land on 0.2 itself, not just near it.
    ASSERT_TRUE(harness.waitFor([&] { return std::abs(player->volume() - 0.2) < 1e-9; }, 2.5, "the fade's end"));
    player->stop();
}

TEST_P(MediaContract, AOneSecondVideoPlaysToItsEndOnce) {
    auto clip = makeVideoFile(harness.testEnv().root(), 1.0);
    auto player = VideoPlayer::withURL(harness.env(), fileURL(clip));
    // On the headless engine the item's duration is given through the driver, to match the clip's
    // length.
    if (!harness.real()) player->driver().setItemDuration(1.0);
    int ends = 0;
    auto token = observePlayToEnd(harness.env(), player->currentItem(), [&] { ++ends; });
    player->play();
    ASSERT_TRUE(harness.waitFor([&] { return ends > 0; }, 6, "the end of the video"));
    harness.pass(0.5);
    EXPECT_EQ(ends, 1) << "the end is reported once";
    EXPECT_FALSE(player->isPlaying());
    ASSERT_TRUE(player->currentItem()->duration());
    // The measured duration may differ from the clip's 1.0 seconds by up to 0.06.
    EXPECT_NEAR(*player->currentItem()->duration(), 1.0, 0.06);
    EXPECT_EQ(player->currentTime(), *player->currentItem()->duration()) << "the content screen compares these";
}

TEST_P(MediaContract, ALoopedVideoStartsAgainAtItsEnd) {
    auto clip = makeVideoFile(harness.testEnv().root(), 0.5);
    auto player = VideoPlayer::withURL(harness.env(), fileURL(clip));
    if (!harness.real()) player->driver().setItemDuration(0.5);
    player->setMuted(true);
    // The looper starts the player again at each end; two loops of a 0.5 second clip take about a
    // second, inside the 6 second bound.
    VideoPlayerLooper looper(player);
    player->play();
    ASSERT_TRUE(harness.waitFor([&] { return looper.loopCount() >= 2; }, 6, "two loops"));
    EXPECT_TRUE(player->isPlaying());
}

// Each contract test runs twice, once per engine kind, with engineName naming the instances.
INSTANTIATE_TEST_SUITE_P(Engines, MediaContract, ::testing::Values(EngineKind::headless, EngineKind::real), engineName);

// The real engine's own behaviour: frames reach the window's picture, and media that does not
// decode takes the failure path with nothing left playing. The main loop draws the newest frame
// each time it turns, so the clips play long enough for a busy machine's loop to draw several.
TEST(GStreamerEngine, TheVideoIsDrawnIntoTheLayersPicture) {
    EngineHarness harness(EngineKind::real);
    auto clip = makeVideoFile(harness.testEnv().root(), 4.0);
    auto player = VideoPlayer::withURL(harness.env(), fileURL(clip));
    auto layer = std::make_shared<VideoPlayerLayer>(player);
    GtkWidget* picture = gtk_picture_new();
    harness.show(picture);
    layer->setSurface(std::make_shared<desktop::GtkVideoSurface>(GTK_PICTURE(picture)));
    player->play();
    // A dynamic_cast to a reference throws std::bad_cast if the backend is not a GstVideoBackend.
    auto& backend = dynamic_cast<desktop::GstVideoBackend&>(player->backend());
    ASSERT_TRUE(harness.waitFor([&] { return backend.framesDrawn() >= 5; }, 5, "frames on the picture"));
    GdkPaintable* paintable = gtk_picture_get_paintable(GTK_PICTURE(picture));
    ASSERT_TRUE(paintable);
    EXPECT_EQ(gdk_paintable_get_intrinsic_width(paintable), 160);
    EXPECT_EQ(gdk_paintable_get_intrinsic_height(paintable), 120);
    player->pause();
}

// The program holds the videos back until its window has drawn its first frame: a video asked
// for before shows nothing, then starts when the gate opens, from where it was asked to be.
TEST(GStreamerEngine, AVideoHeldByTheGateStartsWhenItOpensFromTheSeekAskedMeanwhile) {
    EngineHarness harness(EngineKind::real);
    auto gate = std::make_shared<desktop::PipelineGate>();
    Environment* env = &harness.env();
    // The factory is replaced before the player is made, so the player's backend carries the gate;
    // the audio goes to a fakesink with sync=true, which keeps the pipeline on the clock without a
    // sound device.
    harness.env().shared<MediaEngine>().setVideoBackendFactory([env, gate] {
        desktop::GstVideoOutput output;
        output.audioSink = "fakesink sync=true";
        output.gate = gate;
        return std::make_unique<desktop::GstVideoBackend>(*env, output);
    });
    auto clip = makeVideoFile(harness.testEnv().root(), 5.0);
    auto player = VideoPlayer::withURL(harness.env(), fileURL(clip));
    auto layer = std::make_shared<VideoPlayerLayer>(player);
    GtkWidget* picture = gtk_picture_new();
    harness.show(picture);
    layer->setSurface(std::make_shared<desktop::GtkVideoSurface>(GTK_PICTURE(picture)));
    // The seek and the play are both asked while the gate is still shut.
    player->seek(1.0);
    player->play();
    auto& backend = dynamic_cast<desktop::GstVideoBackend&>(player->backend());
    // After 0.4 seconds with the gate shut, no frame is drawn and the time stays at the seek's
    // 1.0.
    harness.pass(0.4);
    EXPECT_EQ(backend.framesDrawn(), 0) << "nothing starts before the gate opens";
    EXPECT_DOUBLE_EQ(player->currentTime(), 1.0);
    gate->open();
    ASSERT_TRUE(harness.waitFor([&] { return backend.framesDrawn() >= 3; }, 5, "frames after the gate opened"));
    EXPECT_GE(player->currentTime(), 1.0) << "it started from the seek";
    player->pause();
}

TEST(GStreamerEngine, AVideoThatDoesNotDecodeFailsAndStops) {
    EngineHarness harness(EngineKind::real);
    auto junk = harness.testEnv().root() / "junk.mp4";
    {
        // The inner block closes the stream, so the 4096 bytes are on disk before the player opens
        // the file.
        std::ofstream out(junk, std::ios::binary);
        out << std::string(4096, 'x');
    }
    auto player = VideoPlayer::withURL(harness.env(), fileURL(junk));
    int ends = 0;
    auto token = observePlayToEnd(harness.env(), nullptr, [&] { ++ends; });
    player->play();
    ASSERT_TRUE(harness.waitFor([&] { return player->currentItem()->status() == VideoPlayerItemStatus::failed; }, 5,
                                "the failure"));
    EXPECT_FALSE(player->isPlaying());
    EXPECT_TRUE(harness.env().console().containsPrefix("Video file://"));
    harness.pass(0.3);
    EXPECT_EQ(ends, 0);
}

// A stored video replaced by a broken file, or removed, after it was prepared: the failure comes
// with the first play, not an end without a word or the old bytes, and later plays find it failed.
TEST(GStreamerEngine, AVideoReplacedByABrokenFileFailsWhenItPlays) {
    struct ReplaceCase {
        const char* name;
        std::function<void(const std::filesystem::path&)> replace;
    };
    // Truncates and fills the file with 4096 bytes of 'x', which no demuxer reads as video.
    const auto junk = [](const std::filesystem::path& file) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << std::string(4096, 'x');
    };
    const ReplaceCase cases[] = {
        {"written over", junk},
        {"renamed over",
         [&](const std::filesystem::path& file) {
             // The junk goes to a side file that is then renamed over the clip, so the path names
             // a new file rather than the old one rewritten.
             auto fresh = file;
             fresh += ".new";
             junk(fresh);
             std::filesystem::rename(fresh, file);
         }},
        {"removed", [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own harness and clip, so no state carries over from the case before.
        EngineHarness harness(EngineKind::real);
        auto clip = makeVideoFile(harness.testEnv().root(), 2.0);
        auto player = VideoPlayer::withURL(harness.env(), fileURL(clip));
        // A known duration shows the file was prerolled before it is replaced.
        ASSERT_TRUE(harness.waitFor([&] { return player->currentItem()->duration().has_value(); }, 5, "the preroll"));
        int ends = 0;
        auto token = observePlayToEnd(harness.env(), nullptr, [&] { ++ends; });
        c.replace(clip);
        player->play();
        EXPECT_TRUE(harness.waitFor(
            [&] { return player->currentItem()->status() == VideoPlayerItemStatus::failed && !player->isPlaying(); }, 5,
            "the failure on the first play"));
        EXPECT_TRUE(harness.env().console().containsPrefix("Video file://"));
        // Pausing and playing again checks that a later play also finds the item failed and does
        // not start.
        player->pause();
        player->play();
        harness.pass(0.3);
        EXPECT_EQ(player->currentItem()->status(), VideoPlayerItemStatus::failed) << "the second play";
        EXPECT_EQ(ends, 0) << "a broken file does not play to its end";
    }
}

TEST(GStreamerEngine, AnEmptyTrackIsRefusedBeforeThePlayer) {
    EngineHarness harness(EngineKind::real);
    // An empty string as the track's data makes no player.
    auto made = AudioPlayer::withData(harness.env(), std::string());
    EXPECT_FALSE(made);
}

}  // namespace
}  // namespace tq::test
