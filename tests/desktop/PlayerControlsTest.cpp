/*
 * Tests the desktop player that shows a content screen's video full window: how its time labels
 * are written, its controls driven by real clicks and key presses, its notice when a video fails,
 * and its fit in a phone window. Each screen test launches the app delegate, builds a
 * ContentController from a storyboard with one video content, and shows it in a navigation
 * controller. The test then opens the player with the screen's play button and finds each control
 * by widget name inside the presenters' bar. After each action the test polls the player and the
 * screen with waitFor, while the player's driver supplies the item's duration and failure and
 * env.advance moves its clock.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "DesktopFixture.h"
#include "PointerClicks.h"
#include "WindowWalk.h"
#include "app/AppDelegate.h"
#include "desktop/presenters/PlayerControls.h"
#include "desktop/presenters/Presenters.h"
#include "screens/tour/ContentController.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

using desktop::playerTimeText;

TEST(PlayerTimeTextTest, ShowsMinutesAndSecondsAndHoursWhenThereAreAny) {
    // Traced: 9.9 gives 0:09, so fractions are dropped, not rounded; 95 is one minute 35; 3600
    // adds an hour field; a negative time shows as 0:00.
    const std::pair<double, const char*> cases[] = {{0, "0:00"},     {9.9, "0:09"},      {95, "1:35"},
                                                    {3599, "59:59"}, {3600, "1:00:00"}, {-3, "0:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(playerTimeText(seconds), text) << seconds;
}

// Matches the "duration" in the clip's metadata; the seek case's window runs from 0.6 × 95 = 57 to
// 0.9 × 95 = 85.5 seconds.
constexpr double kClipSeconds = 95;

// One video content whose metadata JSON, with a status, a file path and a duration, is read into
// its fields by parseMetadata.
PoiContentRef clip() {
    auto c = std::make_shared<PoiContent>();
    c->content_id = "21";
    c->type = "video";
    c->title = "Escaliers";
    c->metadata = R"({"status": 1, "filePath": "https://media.example.test/video/21.mp4", "duration": 95})";
    c->parseMetadata();
    return c;
}

// Only mapped widgets count, so a control of the bar that is not drawn is never returned.
GtkWidget* named(GtkWidget* root, const std::string& name) {
    return findWidget(root, [&](GtkWidget* w) { return gtk_widget_get_mapped(w) && name == gtk_widget_get_name(w); });
}

// The content screen's video in the system player, drawn full window with its own controls:
// real clicks on play and pause, on the position slider, on Done and a real Escape reach the
// player and its screen, and a seek near the end lets the screen's own end close the player.
TEST(PlayerControlsTest, TheFullWindowPlayerIsUsedWithItsOwnControls) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    app.env->shared<AppDelegate>().didFinishLaunching();
    // With the French interface, the Done button checked below must read "Terminé".
    useLanguage(app.env->shared<AppDelegate>(), kFrench);
    auto screen = StoryboardRegistry::shared().named("Main-ipad")->instantiate<ContentController>("ContentController");
    ASSERT_TRUE(screen);
    screen->contents = {clip()};
    app.open(showInWindow(std::make_shared<NavigationController>(screen)));
    // Half a second of the test clock and one turn of the loop, so the screen is laid out and its
    // play button drawn before the first click.
    app.env.advance(0.5);
    app.turn();
    GtkWidget* stage = gtk_window_get_child(app.desktop->gtkWindow());
    auto shot = [&](const std::string& name) {
        EXPECT_TRUE(writeScreenshot(stage, name)) << name;
    };

    auto player = [&] { return screen->videoPlayer; };
    // Both parts are needed: with no presented controller and no movieController the comparison
    // alone would be true.
    auto presented = [&] { return screen->presentedViewController() == screen->movieController && screen->movieController; };
    // Opens the player with a click on the screen's play button, as a person does.
    auto openPlayer = [&] {
        ASSERT_TRUE(player());
        // The length is set again before each opening, since positions below are measured against
        // kClipSeconds.
        player()->driver().setItemDuration(kClipSeconds);
        GtkWidget* start = app.widgetOf(*screen->btnShow);
        ASSERT_TRUE(start && gtk_widget_get_mapped(start)) << "the screen's play button is not drawn";
        ASSERT_TRUE(clickWidget(start));
        ASSERT_TRUE(app.waitFor(presented)) << "the click did not open the player";
        app.turn();
        ASSERT_TRUE(app.desktop->presenters().playerControls().bar()) << "the player has no controls";
        EXPECT_TRUE(player()->isPlaying());
    };
    openPlayer();
    GtkWidget* bar = app.desktop->presenters().playerControls().bar();
    graphene_rect_t bounds;
    // Bounds in the stage's coordinates: the width must equal the stage's and the bottom edge lie
    // within 1 pixel of its height.
    ASSERT_TRUE(gtk_widget_compute_bounds(bar, stage, &bounds));
    EXPECT_EQ(int(bounds.size.width), gtk_widget_get_width(stage)) << "the controls span the window";
    ASSERT_TRUE(named(bar, "tq-player-done"));
    EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(named(bar, "tq-player-done"))), "Terminé") << "the platform's words follow the interface";
    EXPECT_NEAR(bounds.origin.y + bounds.size.height, gtk_widget_get_height(stage), 1) << "at the bottom";

    auto elapsedShows = [&](double seconds) {
        GtkWidget* label = named(bar, "tq-player-elapsed");
        return label && playerTimeText(seconds) == gtk_label_get_text(GTK_LABEL(label));
    };
    // Filled by the clock case's action so that its check can require at least 10 more seconds
    // played.
    double before = 0;
    struct ControlCase {
        const char* name;
        std::function<bool()> act;
        std::function<bool()> done;
    };
    // The cases run in this order and build on each other: the same play button pauses then plays,
    // the clock case needs the item playing, and Done comes last because it closes the player.
    const ControlCase cases[] = {
        {"pause", [&] { return clickWidget(named(bar, "tq-player-play")); }, [&] { return !player()->isPlaying(); }},
        {"play", [&] { return clickWidget(named(bar, "tq-player-play")); }, [&] { return player()->isPlaying(); }},
        {"the time played follows the clock",
         [&] {
             before = player()->currentTime();
             app.env.advance(10);
             return true;
         },
         [&] { return player()->currentTime() >= before + 10 && elapsedShows(player()->currentTime()); }},
        {"seek",
         [&] {
             GtkWidget* slider = named(bar, "tq-player-position");
             // A click at three quarters of the slider's width lands near 0.75 × 95 ≈ 71 seconds,
             // inside the 57 to 85.5 window checked next.
             return slider && clickAt(slider, gtk_widget_get_width(slider) * 0.75, gtk_widget_get_height(slider) / 2.0);
         },
         [&] {
             const double at = player()->currentTime();
             return at > 0.6 * kClipSeconds && at < 0.9 * kClipSeconds && elapsedShows(at);
         }},
        {"Done",
         [&] {
             // Taken before Done so the screenshot shows the open player after the seek.
             shot("video-player-tablet");
             return clickWidget(named(bar, "tq-player-done"));
         },
         [&] { return !presented() && !player()->isPlaying() && !app.desktop->presenters().playerControls().bar(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A turn before each action lets the previous change be drawn before the pointer moves.
        app.turn();
        ASSERT_TRUE(c.act()) << "xdotool could not reach the window";
        EXPECT_TRUE(app.waitFor(c.done)) << "the player did not follow";
    }
    EXPECT_FALSE(screen->movieController->isFullScreen());

    // Escape leaves the player as Done does.
    openPlayer();
    // Sent to the bar itself, as a key press while the player is shown.
    ASSERT_TRUE(pressKey(app.desktop->presenters().playerControls().bar(), "Escape"));
    EXPECT_TRUE(app.waitFor([&] { return !presented(); })) << "Escape did not leave the player";
    // The content screen is still on top: Escape dismissed the player without popping the screen.
    EXPECT_EQ(app.navigation()->topViewController(), screen) << "Escape left the player only";

    // A seek to the last second: the item plays to its end and the screen closes its player.
    app.turn();
    openPlayer();
    GtkWidget* slider = named(app.desktop->presenters().playerControls().bar(), "tq-player-position");
    ASSERT_TRUE(slider);
    // Two pixels short of the right end seeks close to 95 seconds; once past 90, five more seconds
    // carry the item past its end.
    ASSERT_TRUE(clickAt(slider, gtk_widget_get_width(slider) - 2, gtk_widget_get_height(slider) / 2.0));
    ASSERT_TRUE(app.waitFor([&] { return player()->currentTime() > kClipSeconds - 5; })) << "no seek";
    app.env.advance(5);
    EXPECT_TRUE(app.waitFor([&] { return !presented(); })) << "the end did not close the player";
    app.turn();
    EXPECT_FALSE(app.desktop->presenters().playerControls().bar());
    // Differences the mirror collected during the whole test are reported as failures.
    for (const auto& d : app.mirror().differences()) ADD_FAILURE() << d;
}

// A video the engine cannot play: the player says so over its picture, instead of a black
// picture at 0:00, and Done and Escape still leave it.
TEST(PlayerControlsTest, AVideoThatCannotBePlayedShowsItFailed) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    app.env->shared<AppDelegate>().didFinishLaunching();
    auto screen = StoryboardRegistry::shared().named("Main-ipad")->instantiate<ContentController>("ContentController");
    ASSERT_TRUE(screen);
    screen->contents = {clip()};
    app.open(showInWindow(std::make_shared<NavigationController>(screen)));
    app.env.advance(0.5);
    app.turn();
    auto presented = [&] { return screen->presentedViewController() == screen->movieController && screen->movieController; };
    auto& controls = app.desktop->presenters().playerControls();
    struct LeaveCase {
        const char* name;
        std::function<bool()> leave;
    };
    // Each case opens the player again, fails its item, checks the notice and leaves by one way.
    const LeaveCase cases[] = {
        {"Done", [&] { return clickWidget(named(controls.bar(), "tq-player-done")); }},
        {"Escape", [&] { return pressKey(controls.bar(), "Escape"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(screen->videoPlayer);
        ASSERT_TRUE(clickWidget(app.widgetOf(*screen->btnShow)));
        ASSERT_TRUE(app.waitFor(presented)) << "the click did not open the player";
        app.turn();
        ASSERT_TRUE(controls.bar());
        // Opened again, the same item is still one that failed.
        if (std::string(c.name) == "Done") {
            EXPECT_FALSE(controls.failure()) << "a failure shown before any";
        }
        // The reason given here is the text then searched for among the notice's labels.
        screen->videoPlayer->driver().failItem(MediaError{-1, "Could not reach the video's address"});
        EXPECT_TRUE(app.waitFor([&] { return controls.failure() && gtk_widget_get_mapped(controls.failure()); }))
            << "the player does not show that the video failed";
        GtkWidget* reason = findWidget(controls.failure(), [](GtkWidget* w) {
            return GTK_IS_LABEL(w) && std::string(gtk_label_get_text(GTK_LABEL(w))) == "Could not reach the video's address";
        });
        EXPECT_TRUE(reason && gtk_widget_get_mapped(reason)) << "the reason is not shown";
        // The play button is made insensitive once the item fails.
        EXPECT_FALSE(gtk_widget_get_sensitive(named(controls.bar(), "tq-player-play"))) << "play offered on a failed video";
        app.turn();
        EXPECT_TRUE(writeScreenshot(gtk_window_get_child(app.desktop->gtkWindow()), "video-player-failed-tablet"));
        ASSERT_TRUE(c.leave()) << "xdotool could not reach the window";
        EXPECT_TRUE(app.waitFor([&] { return !presented(); })) << "the failed player could not be left";
        app.turn();
        // Leaving removes both the bar and the failure notice, so the next pass starts without
        // them.
        EXPECT_FALSE(controls.bar());
        EXPECT_FALSE(controls.failure());
    }
}

// On a phone the controls fit its narrow window too.
TEST(PlayerControlsTest, OnAPhoneTheControlsFitTheWindow) {
    DesktopFixture app(desktop::DeviceChoice::phone());
    app.env->shared<AppDelegate>().didFinishLaunching();
    // The phone uses the "Main" storyboard, where the tablet tests use "Main-ipad".
    auto screen = StoryboardRegistry::shared().named("Main")->instantiate<ContentController>("ContentController");
    ASSERT_TRUE(screen);
    screen->contents = {clip()};
    app.open(showInWindow(std::make_shared<NavigationController>(screen)));
    app.env.advance(0.5);
    app.turn();
    ASSERT_TRUE(screen->videoPlayer && screen->btnShow);
    screen->videoPlayer->driver().setItemDuration(kClipSeconds);
    // Opened with the button's tap rather than a pointer click; one turn is then expected to
    // present the player and build its bar.
    ASSERT_TRUE(screen->btnShow->tap());
    app.turn();
    GtkWidget* bar = app.desktop->presenters().playerControls().bar();
    ASSERT_TRUE(bar);
    GtkWidget* stage = gtk_window_get_child(app.desktop->gtkWindow());
    for (const char* part : {"tq-player-done", "tq-player-play", "tq-player-elapsed", "tq-player-position", "tq-player-length"}) {
        GtkWidget* widget = named(bar, part);
        graphene_rect_t bounds;
        ASSERT_TRUE(widget && gtk_widget_compute_bounds(widget, stage, &bounds)) << part;
        EXPECT_GT(bounds.size.width, 0) << part;
        // The right edge of each part must stay within the stage's width.
        EXPECT_LE(bounds.origin.x + bounds.size.width, gtk_widget_get_width(stage)) << part << " runs out of the window";
    }
    EXPECT_TRUE(writeScreenshot(stage, "video-player-phone"));
    ASSERT_TRUE(clickWidget(named(bar, "tq-player-done")));
    // Done must leave the screen presenting nothing at all.
    EXPECT_TRUE(app.waitFor([&] { return !screen->presentedViewController(); })) << "Done did not leave the player";
}

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
