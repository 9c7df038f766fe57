// The content screen's audio: the track of an audio content, fetched whole (from the tour folder
// or the web service) into the one shared player, its controls, its clock and its hand-over to
// other contents and screens.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/AppDelegate.h"
#include "platform/foundation/Environment.h"
#include "platform/media/AudioPlayer.h"
#include "screens/tour/ContentController.h"
#include "screens/tour/MediaPlayers.h"
#include "screens/tour/WebAddresses.h"
#include "service/Network.h"

namespace tq {
namespace {

// Seconds between two refreshes of the audio times and slider while the clock runs, so about three
// per second.
constexpr double kAudioTick = 0.3;

// Splits whole seconds into minutes and leftover seconds and fills them into `format`, which must
// take two ints. For 125 seconds: minutes = 2, leftover = 125 - 120 = 5, so "%1d:%02d" gives
// "2:05". Text longer than the 32-byte buffer is cut off by snprintf.
std::string minutesAndSeconds(const char* format, std::int64_t seconds) {
    auto minutes = seconds / 60;
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<int>(minutes), static_cast<int>(seconds - 60 * minutes));
    return text;
}

// The whole file, or why it could not be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& file, std::string& error) {
    // Opened in binary mode so the audio bytes arrive unchanged, with no line-ending translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "The file \"" + file.filename().string() + "\" couldn't be opened.";
        return std::nullopt;
    }
    std::ostringstream bytes;
    // Copies the whole file through its stream buffer. Only a bad input stream counts as a failed
    // read.
    bytes << in.rdbuf();
    if (in.bad()) {
        error = "The file \"" + file.filename().string() + "\" couldn't be read.";
        return std::nullopt;
    }
    // Moving out of the string stream hands over its buffer instead of copying the track.
    return std::move(bytes).str();
}

}  // namespace

// Used by updateTime. 61 seconds gives "1:01". The remaining time puts a literal minus in front,
// so 124 seconds gives "-2:04".
std::string playedTimeText(std::int64_t seconds) { return minutesAndSeconds("%1d:%02d", seconds); }
std::string remainingTimeText(std::int64_t seconds) { return minutesAndSeconds("-%1d:%02d", seconds); }

// Empty when no content is shown or it has no id. Compared with app.idAudioPlaying to tell whether
// the playing track is this content's.
std::string ContentController::currentContentId() const {
    return currentContent ? currentContent->content_id.value_or("") : std::string();
}

// The weak reference counts only while it still names the shared player. Once another content or
// screen has put its own track into MediaPlayers, this returns null, so this screen never seeks,
// plays or shows that track.
std::shared_ptr<AudioPlayer> ContentController::shownPlayer() const {
    auto player = shownPlayer_.lock();
    return player && player == MediaPlayers::shared().player ? player : nullptr;
}

// ---- Looks

void ContentController::setPauseLook() {
    lblShow->setText("Pause");
    btnShow->setImage(Image::named("pauseContent"));
    btnPlayAudio->setBackgroundImage(Image::named("audioplayer_pause.png"));
    btnPlayAudioLand->setBackgroundImage(Image::named("audioplayer_pause.png"));
}

void ContentController::setPlayLook() {
    lblShow->setText(app.text("Play"));
    btnShow->setImage(Image::named("playContent"));
    btnPlayAudio->setBackgroundImage(Image::named("audioplayer_play.png"));
    btnPlayAudioLand->setBackgroundImage(Image::named("audioplayer_play.png"));
}

// ---- Preparing the track

void ContentController::setupAudioContent(const ContentMedia& media) {
    // The audio controls and the Show button are shown. configureCurrentContent has hidden the
    // other content views before this.
    for (const auto& view : std::initializer_list<std::shared_ptr<View>>{btnShow, lblShow, viewAudio, viewAudioLand}) {
        view->setHidden(false);
    }
    auto source = contentSourceLine(app.text("sourceAudioTitle"), *currentContent);
    lblAudioSource->setText(source);
    lblAudioSourceLand->setText(source);
    // Without a playable address, only the source line is shown and no track is fetched.
    if (!isPlayableAddress(media.address)) return;

    auto& players = MediaPlayers::shared();
    // While a track is marked as running, nothing is fetched, so the playing audio is not
    // replaced.
    if (players.audioStillRunning) {
        if (app.idAudioPlaying == currentContentId() && players.player) {
            // Back on the content whose audio plays: the controls take it over undisturbed.
            shownPlayer_ = players.player;
            // The slider's maximum is the track length in seconds, the same unit that updateTime
            // and sliderAudioChanged use for the position.
            auto duration = static_cast<float>(players.player->duration());
            sliderAudio->setMaximumValue(duration);
            sliderAudioLand->setMaximumValue(duration);
            setPauseLook();
            updateTime();
            startAudioTimer();
        } else {
            // Another content's audio goes on until the visitor acts.
            setPlayLook();
        }
        return;
    }
    fetchAudio(media);
}

void ContentController::fetchAudio(const ContentMedia& media) {
    if (app.isMyTour) {
        std::string error;
        // A content without a local file counts as unreadable; the error text then stays empty.
        auto bytes = media.file ? readWholeFile(*media.file, error) : std::nullopt;
        if (!bytes) {
            Environment::current().console().log("erro audio " + error);
            return;
        }
        loadAudioPlayer(*bytes);
        return;
    }
    // Bytes that arrive after another content was shown belong to nobody.
    auto weak = weakSelf();
    // The counter as it was when the request went out. configureCurrentContent bumps audioRequest_
    // at each content shown, so a mismatch on arrival drops the bytes. The weak capture keeps a
    // closed screen from being kept alive by the download.
    auto request = audioRequest_;
    Network::shared().downloadData(media.address, [weak, request](const std::string& bytes) {
        auto self = weak.lock();
        if (self && self->audioRequest_ == request) self->loadAudioPlayer(bytes);
    });
}

void ContentController::loadAudioPlayer(const std::string& bytes) {
    auto& players = MediaPlayers::shared();
    auto made = AudioPlayer::withData(Environment::current(), bytes);
    if (!made) {
        Environment::current().console().log("audio error data");
        // The old track must not go on, or start again, under this content.
        if (players.player) players.player->stop();
        players.player = nullptr;
        players.audioStillRunning = false;
        audioShouldStart = false;
        setPlayLook();
        return;
    }
    // The new track becomes the shared one and the one this screen controls.
    players.player = made.player;
    shownPlayer_ = made.player;
    made.player->prepareToPlay();
    auto duration = static_cast<float>(made.player->duration());
    sliderAudio->setMaximumValue(duration);
    sliderAudioLand->setMaximumValue(duration);
    updateTime();
    // A Play press that came while the bytes were still on their way starts the track now.
    if (audioShouldStart) {
        audioShouldStart = false;
        setPauseLook();
        startAudioTimer();
        made.player->play();
        players.audioStillRunning = true;
    }
    // The play buttons and Show are enabled here, once a player exists.
    for (const auto& button : {btnPlayAudioLand, btnPlayAudio, btnShow}) button->setEnabled(true);
}

// ---- Play and pause

void ContentController::playAudio() {
    auto& players = MediaPlayers::shared();
    auto weak = weakSelf();
    // Posts a member function to the next loop turn and runs it only if the controller still
    // exists then.
    auto onNextTurn = [weak](void (ContentController::*step)()) {
        Environment::current().loop().post([weak, step] {
            if (auto self = weak.lock()) ((*self).*step)();
        });
    };
    if (players.player && players.player->isPlaying()) {
        // The track is silenced at once; the pause itself runs on the next turn.
        players.player->setVolume(0.0, 0.5);
        onNextTurn(&ContentController::pauseAudio);
        return;
    }
    // A start was asked for, but no player exists yet for this content.
    if (audioShouldStart && !shownPlayer()) {
        // A second press before the track is ready takes the first back.
        audioShouldStart = false;
        setPlayLook();
        return;
    }
    // Gives back the volume that a pause turned down.
    if (players.player) players.player->setVolume(1.0);
    onNextTurn(&ContentController::startAudio);
}

void ContentController::startAudio() {
    // Recorded even before the track is loaded, so setupAudioContent and pauseAudio treat this
    // content's audio as the one playing.
    app.idAudioPlaying = currentContentId();
    setPauseLook();
    auto player = shownPlayer();
    if (!player) {
        // Not loaded yet: it starts as soon as it is.
        audioShouldStart = true;
        return;
    }
    startAudioTimer();
    player->play();
    MediaPlayers::shared().audioStillRunning = true;
}

// Stops whatever track the shared player holds, whichever content it belongs to. The clock ends
// first so no tick reads the stopped player.
void ContentController::stopSharedPlayer() {
    auto& players = MediaPlayers::shared();
    endAudioTimer();
    if (players.player) players.player->stop();
    players.audioStillRunning = false;
    setPlayLook();
}

void ContentController::pauseAudio() {
    stopSharedPlayer();
    // This content's own track: a plain pause.
    if (app.idAudioPlaying == currentContentId()) return;
    // What was stopped was another content's audio: this content's own track now starts.
    auto& players = MediaPlayers::shared();
    if (players.player) players.player->setVolume(1.0);
    audioShouldStart = true;
    // The index is unchanged, so showContentAtIndex keeps audioShouldStart. Audio is no longer
    // marked as running, so setupAudioContent fetches the track, and loadAudioPlayer then plays
    // it.
    showContentAtIndex(currentIndex);
    app.idAudioPlaying = currentContentId();
    setPauseLook();
}

// Unlike pauseAudio, this starts the shown content's track only when that content is audio. For
// any other content it re-shows the content and restores that content's own Show button look.
void ContentController::stopRunningAudio() {
    stopSharedPlayer();
    if (app.idAudioPlaying == currentContentId()) return;
    auto& players = MediaPlayers::shared();
    if (players.player) players.player->setVolume(1.0);
    if (currentContent && currentContent->content_type == ContentType::audio) {
        audioShouldStart = true;
        app.idAudioPlaying = currentContentId();
        setPauseLook();
    }
    showContentAtIndex(currentIndex);
    configureShowButton();
}

// ---- Position

void ContentController::sliderAudioChanged(const Slider& slider) {
    auto player = shownPlayer();
    if (!player) return;
    auto& players = MediaPlayers::shared();
    // A playing track is stopped before the seek and resumed after it only while audio is marked
    // as running.
    if (player->isPlaying()) {
        player->stop();
        endAudioTimer();
    }
    // The slider's value is in seconds, as set up by its maximum.
    player->setCurrentTime(slider.value());
    player->prepareToPlay();
    if (players.audioStillRunning) {
        player->play();
        startAudioTimer();
        return;
    }
    // Paused, no clock runs: the times follow the thumb at once.
    updateTime();
}

void ContentController::updateTime() {
    auto player = shownPlayer();
    if (!player) return;
    // Both values are truncated to whole seconds. For 65.9 s played of 190.4 s: position 65 and
    // duration 190, so the labels read "1:05" and "-2:05".
    auto position = static_cast<std::int64_t>(std::trunc(player->currentTime()));
    auto duration = static_cast<std::int64_t>(std::trunc(player->duration()));
    lblTimePlayed->setText(playedTimeText(position));
    lblAudioTimePlayedLand->setText(playedTimeText(position));
    lblTimeRemaining->setText(remainingTimeText(duration - position));
    lblAudioTimeRemainingLand->setText(remainingTimeText(duration - position));
    sliderAudio->setValue(static_cast<float>(player->currentTime()));
    sliderAudioLand->setValue(static_cast<float>(player->currentTime()));
}

// ---- Clock

void ContentController::startAudioTimer() {
    // Ending the current timer first leaves at most one repeating timer.
    endAudioTimer();
    auto weak = weakSelf();
    // A repeating timer. Its weak capture means it never keeps the controller alive, and a tick
    // after the controller is gone does nothing.
    timerAudio = Environment::current().loop().scheduledTimer(kAudioTick, true, [weak](Timer&) {
        if (auto self = weak.lock()) self->updateTime();
    });
}

void ContentController::endAudioTimer() {
    if (timerAudio) timerAudio->invalidate();
    timerAudio = nullptr;
}

// Called at each content shown, so no time from the previous track stays on screen.
void ContentController::stopAudioTimer() {
    endAudioTimer();
    sliderAudio->setValue(0);
    sliderAudioLand->setValue(0);
    for (const auto& label : {lblTimePlayed, lblTimeRemaining, lblAudioTimePlayedLand, lblAudioTimeRemainingLand}) {
        label->setText("");
    }
}

}  // namespace tq
