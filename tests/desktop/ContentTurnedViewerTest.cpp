#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "DesktopFixture.h"
#include "PointerClicks.h"
#include "app/AppDelegate.h"
#include "screens/tour/ContentController.h"
#include "screens/tour/PanoramaViewController.h"
#include "screens/tour/ZoomImageController.h"
#include "support/ContentFixtures.h"
#include "support/MediaFixtures.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

constexpr const char* kPicture = "/public/media/pictures/terrasse.png";
constexpr double kPageHeight = 120;

// A content with a picture or a 360° picture on a phone, its viewer opened, the device turned in
// the viewer, and the viewer left with Escape: back on the content screen, turned, the description
// beside the picture shows its text, as after a turn on the content screen itself.
TEST(ContentTurnedViewerTest, TheDescriptionBesideThePictureShowsAfterATurnInTheViewer) {
    for (const std::string type : {"panorama", "img"}) {
        SCOPED_TRACE(type);
        DesktopFixture app(desktop::DeviceChoice::phone());
        app.service.reply(kPicture, ScriptedReply::bytes(pngBytes(600, 300), "image/png"));
        app.env->shared<AppDelegate>().didFinishLaunching();
        auto screen = StoryboardRegistry::shared().named("Main")->instantiate<ContentController>("ContentController");
        ASSERT_TRUE(screen);
        const std::string address = std::string("https://") + kFixtureMediaHost + kPicture;
        screen->contents = {makeContent("1", type, "Terrasse", "<p>La terrasse domine la vieille ville.</p>",
                                        {{"status", 1}, {"filePath", address}, {"thumbnailUrl", address}})};
        auto nav = std::make_shared<NavigationController>(screen);
        app.open(showInWindow(nav));
        const bool panorama = type == "panorama";
        const auto& page = panorama ? screen->webView360Land : screen->webViewImageLand;
        // The pages answer their height as a page of one short paragraph does.
        for (const auto& web : {screen->webViewImage, screen->webViewImageLand, screen->webView360, screen->webView360Land}) {
            web->driver().setScriptResponder([](const std::string& source) -> std::optional<ScriptAnswer> {
                if (source != "document.body.scrollHeight") return std::nullopt;
                return ScriptAnswer::withValue(kPageHeight);
            });
        }
        auto settle = [&] {
            for (int i = 0; i < 4; ++i) {
                app.env.advance(0.5);
                app.settle();
            }
        };
        settle();
        if (panorama) {
            screen->start360();
        } else {
            screen->zoomImage();
        }
        settle();
        auto viewerShown = [&] {
            return panorama ? std::dynamic_pointer_cast<PanoramaViewController>(nav->topViewController()) != nullptr
                            : std::dynamic_pointer_cast<ZoomImageController>(screen->presentedViewController()) != nullptr;
        };
        ASSERT_TRUE(viewerShown()) << "the viewer did not open";
        // Turned as the window's button and Ctrl+R turn it, the viewer on top.
        app.desktop->rotate();
        settle();
        ASSERT_TRUE(app.env->device().isLandscape());
        ASSERT_TRUE(pressKey(app.desktop->screen(), "Escape")) << "xdotool could not reach the window";
        ASSERT_TRUE(app.waitFor([&] { return !viewerShown(); })) << "Escape did not leave the viewer";
        settle();
        // Still so ten seconds later: not a frame drawn before the page loaded.
        app.env.advance(10.0);
        app.settle();
        app.screenshot("content-turned-in-viewer-" + type);
        GtkWidget* drawn = app.widgetOf(*page);
        const bool shown = drawn && gtk_widget_get_mapped(drawn);
        EXPECT_TRUE(shown) << "the description beside the picture is not shown";
        if (shown) {
            EXPECT_NEAR(gtk_widget_get_height(drawn), kPageHeight, 1) << "the description beside the picture is not as tall as its text";
        }
        EXPECT_TRUE(screen->viewPortrait->isHidden()) << "the upright layout is still shown";
    }
}

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
