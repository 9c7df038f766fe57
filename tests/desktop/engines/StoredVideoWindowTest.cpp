// The content screen of a stored tour in the window, its video played by the real engine: a file
// replaced by a broken one while the screen is open fails as soon as Play is pressed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DesktopFixture.h"
#include "EngineHarness.h"
#include "PointerClicks.h"
#include "app/AppDelegate.h"
#include "desktop/engines/GstVideoBackend.h"
#include "desktop/presenters/PlayerControls.h"
#include "desktop/presenters/Presenters.h"
#include "platform/media/MediaBackend.h"
#include "screens/tour/ContentController.h"
#include "service/Network.h"
#include "storage/TourFiles.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {

// Fills in the only steps the test's slots allow a reader to miss: a real 2-second video is
// prepared, then broken on disk, and then the Play button is pressed twice through the window,
// each press being dismissed with Done.
TEST(StoredVideoWindow, AVideoReplacedByABrokenFileShowsItFailedEachTimePlayIsPressed) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    Environment* env = &app.env.env();
    // Installed before didFinishLaunching, so the media engine builds its video players on the
    // GStreamer backend. The fakesink takes the audio, and sync=true keeps that audio paced by the
    // clock.
    app.env->shared<MediaEngine>().setVideoBackendFactory([env] {
        desktop::GstVideoOutput output;
        output.audioSink = "fakesink sync=true";
        return std::make_unique<desktop::GstVideoBackend>(*env, output);
    });
    app.env->shared<AppDelegate>().didFinishLaunching();

    // Tour 418 stored, its video content's file in the tour's folder.
    auto tour = std::make_shared<Tour>();
    tour->circuit_id = "418";
    Network::shared().currentTour = tour;
    app.env->shared<AppDelegate>().isMyTour = true;
    auto content = std::make_shared<PoiContent>();
    content->content_id = "21";
    content->type = "video";
    content->title = "Escaliers";
    // The filePath URL is the one passed to mediaFile below, so the stored file is found under
    // this content. The duration of 2 agrees with the 2.0-second video made for it.
    content->metadata = R"({"status": 1, "filePath": "https://media.example.test/video/21.ogv", "duration": 2})";
    content->parseMetadata();
    // mediaFile gives an optional path built from the tour id, the content id, the type and the
    // URL. It must hold a value before the folder is made and the file moved in.
    auto stored = TourFiles(app.env->cacheDir()).mediaFile("418", "21", "video", "https://media.example.test/video/21.ogv");
    ASSERT_TRUE(stored);
    std::filesystem::create_directories(stored->parent_path());
    // The generated 2-second video is moved, not copied, into the stored path, so the screen finds
    // it in the tour's folder.
    std::filesystem::rename(makeVideoFile(app.env.root(), 2.0), *stored);

    auto screen = StoryboardRegistry::shared().named("Main-ipad")->instantiate<ContentController>("ContentController");
    ASSERT_TRUE(screen);
    screen->contents = {content};
    app.open(showInWindow(std::make_shared<NavigationController>(screen)));
    // Half a second of virtual time and one turn of the loop let the opened screen lay out and
    // create its videoPlayer.
    app.env.advance(0.5);
    app.turn();
    ASSERT_TRUE(screen->videoPlayer);
    // The good file must be prepared, with a known duration, before it is broken. Then any failure
    // seen later comes from the replacement, not from a missing file.
    ASSERT_TRUE(app.waitFor([&] { return screen->videoPlayer->currentItem()->duration().has_value(); }))
        << "the stored video was not prepared";

    // Truncates the prepared file and fills it with 4096 'x' bytes while the screen keeps its
    // player. The failure can then only surface when Play opens the movie controller.
    std::ofstream(*stored, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');

    auto& controls = app.desktop->presenters().playerControls();
    // The equality alone would hold while both sides are null. The second operand requires a movie
    // controller to exist and be the presented one.
    auto presented = [&] { return screen->presentedViewController() == screen->movieController && screen->movieController; };
    // Two presses check that the second attempt shows the failure again rather than an empty or
    // stale player.
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE("press " + std::to_string(press));
        app.turn();
        ASSERT_TRUE(clickWidget(app.widgetOf(*screen->btnShow)));
        ASSERT_TRUE(app.waitFor(presented)) << "the click did not open the player";
        // The failure widget must both exist and be mapped, that is, shown on screen, while the
        // player is still presented.
        EXPECT_TRUE(app.waitFor([&] { return presented() && controls.failure() && gtk_widget_get_mapped(controls.failure()); }))
            << "the player does not show that the video failed";
        app.turn();
        if (press == 1) {
            // Only the first press is captured, under a fixed name.
            EXPECT_TRUE(writeScreenshot(gtk_window_get_child(app.desktop->gtkWindow()), "stored-video-replaced-tablet"));
        }
        // The Done button is found by its widget name among the mapped widgets of the controls
        // bar, so a hidden copy is never clicked.
        ASSERT_TRUE(clickWidget(findWidget(controls.bar(), [](GtkWidget* w) {
            return gtk_widget_get_mapped(w) && std::string("tq-player-done") == gtk_widget_get_name(w);
        })));
        EXPECT_TRUE(app.waitFor([&] { return !presented(); })) << "the failed player could not be left";
    }
}

}  // namespace
}  // namespace tq::test
