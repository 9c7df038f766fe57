/*
 * Exercises the content screen's audio player on audio and text contents. Tracks come from the
 * test service, sometimes held back so they arrive late, or from a stored tour's folder. A player
 * exists once the current track has arrived, and it is driven by the play button, the Show button
 * and the portrait and landscape sliders. A clock ticking every 0.3 s updates the played and
 * remaining labels of both orientations. The shared players state and the app's idAudioPlaying
 * follow which content is heard. Moving to another content leaves the playing audio running until
 * the visitor plays or shows that content, which stops the old player and starts a new one from
 * its start.
 */
#include "ContentScreenFixture.h"

namespace tq {
namespace {

using test::ContentScreenTest;
using test::makeContent;
using test::plainMediaAddress;

const std::string kTrackA = "/public/media/audio/14_recit.wav";
const std::string kTrackB = "/public/media/audio/15_chant.wav";

// An audio content titled "Piste <id>" whose filePath is the plain media address of the given
// path.
PoiContentRef track(const std::string& id, const std::string& path, std::string description = "Musée") {
    return makeContent(id, "audio", "Piste " + id, std::move(description), {{"filePath", plainMediaAddress(path)}});
}
// A text content, used as the non-audio neighbour of a track.
PoiContentRef text(const std::string& id) { return makeContent(id, "txt", "Texte " + id, "texte", {{"status", 1}}); }

class ContentAudioTest : public ContentScreenTest {
protected:
    // Opens the screen on `contents` and waits for the first track to arrive.
    std::shared_ptr<ContentController> openAndLoad(std::vector<PoiContentRef> contents) {
        auto screen = open(std::move(contents));
        env.settle();
        return screen;
    }
    // The Pause label is the literal "Pause" while Play is localized. Only the pause look also
    // checks the landscape button.
    void expectPauseLook(ContentController& s) {
        EXPECT_EQ(s.lblShow->text(), "Pause");
        EXPECT_EQ(s.btnShow->image(), Image::named("pauseContent"));
        EXPECT_EQ(s.btnPlayAudio->backgroundImage(), Image::named("audioplayer_pause.png"));
        EXPECT_EQ(s.btnPlayAudioLand->backgroundImage(), Image::named("audioplayer_pause.png"));
    }
    void expectPlayLook(ContentController& s) {
        EXPECT_EQ(s.lblShow->text(), app().text("Play"));
        EXPECT_EQ(s.btnShow->image(), Image::named("playContent"));
        EXPECT_EQ(s.btnPlayAudio->backgroundImage(), Image::named("audioplayer_play.png"));
    }
};

TEST_F(ContentAudioTest, PlayPauseAndResumeKeepThePositionAndTheTimesRun) {
    // A 185 s track gives a slider maximum of 185 and a remaining time of "-3:05" (3 × 60 + 5).
    serveAudio(kTrackA, 185);
    auto screen = openAndLoad({track("14", kTrackA)});
    auto a = player();
    ASSERT_TRUE(a);
    EXPECT_FLOAT_EQ(screen->sliderAudio->maximumValue(), 185);
    EXPECT_FLOAT_EQ(screen->sliderAudioLand->maximumValue(), 185);
    EXPECT_EQ(screen->lblTimePlayed->text(), "0:00");
    EXPECT_EQ(screen->lblTimeRemaining->text(), "-3:05");
    EXPECT_TRUE(screen->btnPlayAudio->isEnabled());

    // The first tap starts playback and records content 14 as the one playing.
    tapAndWait(screen->btnPlayAudio);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_TRUE(players().audioStillRunning);
    EXPECT_EQ(app().idAudioPlaying, "14");
    expectPauseLook(*screen);

    // The clock ticks every 0.3 s: each target lies just past a tick.
    std::vector<std::string> played;
    // Each advance covers the gap from the player's current time to the target, so small drift
    // does not pile up. Labels show whole seconds: at 61.25 s the played label reads "1:01", and
    // 185 − 61 = 124 s remain, shown as "-2:04".
    for (double at : {59.45, 60.35, 61.25}) {
        env.advance(at - a->currentTime());
        played.push_back(screen->lblTimePlayed->text());
    }
    EXPECT_EQ(played, (std::vector<std::string>{"0:59", "1:00", "1:01"}));
    EXPECT_EQ(screen->lblTimeRemaining->text(), "-2:04");
    EXPECT_EQ(screen->lblAudioTimePlayedLand->text(), "1:01");
    EXPECT_EQ(screen->lblAudioTimeRemainingLand->text(), "-2:04");
    // The slider may trail the player by up to one 0.3 s tick.
    EXPECT_NEAR(screen->sliderAudio->value(), 61, 0.31);

    // The second tap pauses. The clock stops with the audio, so ten more seconds leave "1:01" in
    // place.
    tapAndWait(screen->btnPlayAudio);
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(players().audioStillRunning);
    expectPlayLook(*screen);
    auto pausedAt = a->currentTime();
    EXPECT_NEAR(pausedAt, 61.25, 0.01);
    env.advance(10);
    EXPECT_EQ(screen->lblTimePlayed->text(), "1:01") << "the clock stops with the audio";

    // The third tap resumes from the paused position at full volume.
    tapAndWait(screen->btnPlayAudio);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_NEAR(a->currentTime(), pausedAt, 0.01);
    EXPECT_DOUBLE_EQ(a->volume(), 1.0);
}

TEST_F(ContentAudioTest, EitherSliderSeeksFromItsOwnValue) {
    serveAudio(kTrackA, 185);
    auto screen = openAndLoad({track("14", kTrackA)});
    tapAndWait(screen->btnPlayAudio);
    // Moving the thumb while playing seeks and keeps playing.
    ASSERT_TRUE(screen->sliderAudio->moveTo(100));
    EXPECT_NEAR(player()->currentTime(), 100, 0.01);
    EXPECT_TRUE(player()->isPlaying());
    test::rotate(DeviceOrientation::landscapeLeft);
    // In landscape, the landscape slider seeks to its own value of 30, not to the portrait
    // slider's 100.
    ASSERT_TRUE(screen->sliderAudioLand->moveTo(30));
    EXPECT_NEAR(player()->currentTime(), 30, 0.01);
    env.advance(1.0);
    EXPECT_EQ(screen->lblAudioTimePlayedLand->text(), "0:30");

    // After pausing with the landscape button, a seek leaves the track paused at 120.
    tapAndWait(screen->btnPlayAudioLand);
    ASSERT_TRUE(screen->sliderAudioLand->moveTo(120));
    EXPECT_FALSE(player()->isPlaying()) << "a paused track stays paused where it was moved to";
    EXPECT_NEAR(player()->currentTime(), 120, 0.01);
}

// Paused, the times follow the thumb wherever it is moved to, on both sliders' labels, and the
// track stays paused there.
TEST_F(ContentAudioTest, APausedTracksTimesFollowTheThumb) {
    serveAudio(kTrackA, 185);
    auto screen = openAndLoad({track("14", kTrackA)});
    tapAndWait(screen->btnPlayAudio);
    env.advance(5.1);
    tapAndWait(screen->btnPlayAudio);
    ASSERT_FALSE(player()->isPlaying());
    ASSERT_EQ(screen->lblTimePlayed->text(), "0:05");
    for (const auto& slider : {screen->sliderAudio, screen->sliderAudioLand}) {
        if (slider == screen->sliderAudioLand) test::rotate(DeviceOrientation::landscapeLeft);
        // At 120 the labels read "2:00" and "-1:05". At 0.5 the whole second is 0, giving "0:00"
        // and "-3:05". Both sliders take the value, whichever one moved.
        for (float to : {120.0f, 0.5f}) {
            SCOPED_TRACE(slider->identifier() + " to " + std::to_string(to));
            ASSERT_TRUE(slider->moveTo(to));
            const int whole = int(to);
            const std::string played = playedTimeText(whole);
            const std::string remaining = remainingTimeText(185 - whole);
            EXPECT_EQ(screen->lblTimePlayed->text(), played);
            EXPECT_EQ(screen->lblAudioTimePlayedLand->text(), played);
            EXPECT_EQ(screen->lblTimeRemaining->text(), remaining);
            EXPECT_EQ(screen->lblAudioTimeRemainingLand->text(), remaining);
            EXPECT_FLOAT_EQ(screen->sliderAudio->value(), to);
            EXPECT_FLOAT_EQ(screen->sliderAudioLand->value(), to);
            EXPECT_FALSE(player()->isPlaying());
        }
    }
}

TEST_F(ContentAudioTest, PlayBeforeTheTrackArrivesStartsItOnceItIs) {
    // The extra argument holds the reply under the key "audio" until release, so the track is
    // still absent when play is tapped.
    serveAudio(kTrackA, 20, "audio");
    auto screen = open({track("14", kTrackA)});
    ASSERT_TRUE(service.waitUntilHeld("audio"));
    tapAndWait(screen->btnPlayAudio);
    EXPECT_FALSE(player());
    // Play without a player only records audioShouldStart and shows the pause look. Once the track
    // arrives, the player starts and the flag clears.
    EXPECT_TRUE(screen->audioShouldStart);
    expectPauseLook(*screen);
    ASSERT_TRUE(screen->sliderAudio->moveTo(5)) << "nothing to seek yet, and nothing breaks";
    service.release("audio");
    env.settle();
    ASSERT_TRUE(player());
    EXPECT_TRUE(player()->isPlaying());
    EXPECT_TRUE(players().audioStillRunning);
    EXPECT_FALSE(screen->audioShouldStart);
}

TEST_F(ContentAudioTest, TrackArrivingAfterTheVisitorMovedOnIsDropped) {
    serveAudio(kTrackA, 20, "audio");
    auto screen = open({track("14", kTrackA), text("2")});
    ASSERT_TRUE(service.waitUntilHeld("audio"));
    tapAndWait(screen->btnPlayAudio);
    // Moving on before the held track arrives means the late track creates no player, and the
    // pending start is dropped.
    tapAndWait(screen->btnNext);
    service.release("audio");
    env.settle();
    EXPECT_FALSE(player());
    EXPECT_FALSE(players().audioStillRunning);
    EXPECT_FALSE(screen->audioShouldStart);
}

TEST_F(ContentAudioTest, DamagedTrackStopsAndDropsTheOneBefore) {
    serveAudio(kTrackA, 60);
    // Track B is served bytes that do not decode as audio.
    service.reply(kTrackB, test::ScriptedReply::bytes("RIFF....WAVEnot audio at all", "audio/wav"));
    auto screen = openAndLoad({track("14", kTrackA), track("15", kTrackB)});
    tapAndWait(screen->btnPlayAudio);
    auto a = player();
    ASSERT_TRUE(a && a->isPlaying());

    // On track B the controls show the play look while A keeps playing.
    tapAndWait(screen->btnNext);
    env.settle();
    expectPlayLook(*screen);
    EXPECT_TRUE(a->isPlaying()) << "the other content's audio goes on until the visitor acts";

    // Playing B logs "audio error data", stops A and leaves no player. A does not start again
    // afterwards.
    tapAndWait(screen->btnPlayAudio);
    env.settle();
    EXPECT_TRUE(consoleHas("audio error data"));
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FALSE(player());
    EXPECT_FALSE(players().audioStillRunning);
    EXPECT_FALSE(screen->audioShouldStart);
    env.advance(5);
    EXPECT_FALSE(a->isPlaying());
}

TEST_F(ContentAudioTest, PlayOnAnotherContentHandsTheAudioOverFromItsStart) {
    serveAudio(kTrackA, 60);
    serveAudio(kTrackB, 90);
    auto screen = openAndLoad({track("14", kTrackA), track("15", kTrackB)});
    tapAndWait(screen->btnPlayAudio, 10);
    auto a = player();

    tapAndWait(screen->btnNext);
    env.settle();
    expectPlayLook(*screen);
    // Moving to B keeps A as the player. Play on B stops A and starts a new 90 s player from B's
    // start, with content 15 as the one playing.
    EXPECT_EQ(player(), a);
    tapAndWait(screen->btnPlayAudio);
    env.settle();
    EXPECT_FALSE(a->isPlaying());
    auto b = player();
    ASSERT_TRUE(b && b != a);
    EXPECT_TRUE(b->isPlaying());
    EXPECT_LT(b->currentTime(), 0.5);
    EXPECT_DOUBLE_EQ(b->duration(), 90);
    EXPECT_EQ(app().idAudioPlaying, "15");
    expectPauseLook(*screen);
    EXPECT_TRUE(players().audioStillRunning);
}

TEST_F(ContentAudioTest, ShowOnAnotherAudioContentStopsTheOtherAudioAndStartsItsOwn) {
    serveAudio(kTrackA, 60);
    serveAudio(kTrackB, 90);
    auto screen = openAndLoad({track("14", kTrackA), track("15", kTrackB)});
    tapAndWait(screen->btnPlayAudio, 10);
    auto a = player();

    tapAndWait(screen->btnNext);
    env.settle();
    EXPECT_EQ(player(), a) << "the other content's audio goes on until the visitor acts";
    // Show on an audio content does what play does there.
    tapAndWait(screen->btnShow);
    env.settle();
    EXPECT_FALSE(a->isPlaying());
    auto b = player();
    ASSERT_TRUE(b && b != a);
    EXPECT_TRUE(b->isPlaying()) << "the pause look must not be shown over silence";
    EXPECT_DOUBLE_EQ(b->duration(), 90);
    EXPECT_TRUE(players().audioStillRunning);
    EXPECT_EQ(app().idAudioPlaying, "15");
    expectPauseLook(*screen);
}

TEST_F(ContentAudioTest, ComingBackToThePlayingContentTakesItsControlsOver) {
    serveAudio(kTrackA, 60);
    auto screen = openAndLoad({track("14", kTrackA), text("2")});
    tapAndWait(screen->btnPlayAudio, 5);
    auto a = player();
    tapAndWait(screen->btnNext);
    // On a text content the Show button offers Pause for the running audio, and the time label is
    // empty. Going back restores the same player and its controls, and the clock runs again.
    EXPECT_EQ(screen->lblShow->text(), "Pause") << "on a text the Show button pauses the audio";
    EXPECT_FALSE(screen->btnShow->isHidden());
    EXPECT_EQ(screen->lblTimePlayed->text(), "");
    tapAndWait(screen->btnPrev);
    env.settle();
    EXPECT_EQ(player(), a);
    EXPECT_TRUE(a->isPlaying());
    expectPauseLook(*screen);
    EXPECT_FLOAT_EQ(screen->sliderAudio->maximumValue(), 60);
    env.advance(1.2);
    EXPECT_EQ(screen->lblTimePlayed->text(), "0:06");
}

TEST_F(ContentAudioTest, ShowButtonStopsTheAudioFirstAndThenActsOnTheContent) {
    serveAudio(kTrackA, 60);
    auto clip = makeContent("17", "video", "Clip", "", {{"filePath", plainMediaAddress("/clip.mp4")}});
    auto screen = openAndLoad({track("14", kTrackA), clip});
    tapAndWait(screen->btnPlayAudio, 1);
    tapAndWait(screen->btnNext);
    EXPECT_EQ(screen->lblShow->text(), "Pause");
    // The first Show tap only stops the audio and shows the Play look, without presenting
    // anything. The second tap presents the movie controller.
    tapAndWait(screen->btnShow);
    EXPECT_FALSE(player()->isPlaying());
    EXPECT_FALSE(players().audioStillRunning);
    EXPECT_EQ(screen->lblShow->text(), app().text("Play"));
    EXPECT_EQ(screen->btnShow->image(), Image::named("playContent"));
    EXPECT_FALSE(screen->presentedViewController());
    tapAndWait(screen->btnShow);
    EXPECT_EQ(screen->presentedViewController(), screen->movieController);
}

TEST_F(ContentAudioTest, LeavingTheScreenLetsTheAudioPlayOnWithoutItsClock) {
    serveAudio(kTrackA, 60);
    auto screen = openAndLoad({track("14", kTrackA)});
    tapAndWait(screen->btnPlayAudio);
    // Next on the last content returns to the map. The screen drops its timer, but the audio keeps
    // playing.
    tapAndWait(screen->btnNext, 1.0);
    EXPECT_EQ(nav->topViewController(), map);
    EXPECT_FALSE(screen->timerAudio);
    EXPECT_TRUE(player()->isPlaying());
    EXPECT_TRUE(players().audioStillRunning);
}

TEST_F(ContentAudioTest, HomeFadesTheAudioOutAndStopsItASecondLater) {
    serveAudio(kTrackA, 60);
    auto screen = openAndLoad({track("14", kTrackA)});
    tapAndWait(screen->btnPlayAudio);
    auto a = player();
    // Home clears audioStillRunning at once and fades the volume over one second. Halfway through,
    // the volume is about 0.5; at one second, playback has stopped.
    ASSERT_TRUE(screen->navigationItem().leftBarButtonItem()->tap());
    EXPECT_EQ(nav->topViewController(), home);
    EXPECT_FALSE(players().audioStillRunning);
    env.advance(0.5);
    EXPECT_TRUE(a->isPlaying());
    EXPECT_NEAR(a->volume(), 0.5, 0.01);
    env.advance(0.5);
    EXPECT_FALSE(a->isPlaying());
}

TEST_F(ContentAudioTest, DownloadedTourReadsTheTrackFromItsFolder) {
    auto folder = storeTour();
    // Only track 14 is written to the stored tour's folder. With it, the player exists right after
    // open, with no settle, and lasts 12 s.
    writeFile(folder / "1414_recit.wav", test::wavBytes(12));
    auto screen = open({track("14", kTrackA), track("15", kTrackB)});
    ASSERT_TRUE(player());
    EXPECT_DOUBLE_EQ(player()->duration(), 12);
    tapAndWait(screen->btnPlayAudio);
    EXPECT_TRUE(player()->isPlaying());

    // After pausing A and moving to track 15, which has no file, a line starting "erro audio " is
    // printed and the player is still A. Play then does not resume A.
    tapAndWait(screen->btnPlayAudio);
    tapAndWait(screen->btnNext);
    auto lines = console();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("erro audio ", 0), 0u) << lines.back();
    EXPECT_EQ(player()->duration(), 12) << "no player for the missing file";
    tapAndWait(screen->btnPlayAudio);
    EXPECT_FALSE(player()->isPlaying()) << "the other content's track is not played under this one";
}

// Minutes are not folded into hours: 61 s is "1:01", and 3600 s remaining is "-60:00".
TEST(ContentAudioTexts, MinutesAndSeconds) {
    EXPECT_EQ(playedTimeText(61), "1:01");
    EXPECT_EQ(playedTimeText(0), "0:00");
    EXPECT_EQ(remainingTimeText(124), "-2:04");
    EXPECT_EQ(remainingTimeText(3600), "-60:00");
}

}  // namespace
}  // namespace tq
