#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "DesktopFixture.h"
#include "WindowWalk.h"
#include "app/AppDelegate.h"
#include "desktop/renderers/Renderers.h"
#include "screens/tour/ContentController.h"
#include "support/MediaFixtures.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

struct ContentCase {
    const char* name;
    desktop::DeviceChoice device;
    const char* board;
    LanguageIndex language;
};

constexpr const char* kPicturePath = "/public/media/pictures/wide.png";
constexpr const char* kPanoramaPath = "/public/media/pictures/360_2.png";
constexpr const char* kAudioPath = "/public/media/audio/4.wav";

constexpr double kPageHeight = 120;

std::string media(const char* path) { return std::string("https://") + kFixtureMediaHost + path; }

PoiContentRef content(const std::string& id, const std::string& type, const std::string& file) {
    auto c = std::make_shared<PoiContent>();
    c->content_id = id;
    c->type = type;
    c->title = "Terrasse " + id;
    // Pictures have a page; a video's or a track's description is its source line.
    const bool paged = type == "img" || type == "panorama";
    c->description = paged ? "<p>La terrasse domine la vieille ville et la rivière.</p><p>On y voit les toits.</p>"
                            : "Office de tourisme";
    c->metadata = R"({"status": 1, "filePath": ")" + file + R"(", "thumbnailUrl": ")" + media(kPicturePath) +
                  R"(", "duration": 95})";
    c->parseMetadata();
    return c;
}

// The content player with a picture, a panorama, a video and a track, each drawn upright and
// turned and held to the window walk's checks; then the content list and the zoom screen over it,
// each opened and left with the keys, upright and turned.
// Beside the picture of a turned screen, the description is as tall as its text or its picture.
class ContentScreens : public ::testing::TestWithParam<ContentCase> {};

TEST_P(ContentScreens, EachContentAndTheZoomPassTheWindowChecks) {
    DesktopFixture app(GetParam().device);
    // A sun: round in a picture 3:2.
    app.service.reply(kPicturePath, ScriptedReply::bytes(pngBytes(600, 400, [](int column, int row) {
        const int dx = column - 300, dy = row - 200;
        return dx * dx + dy * dy < 150 * 150 ? Rgb{250, 200, 0} : Rgb{40, 90, 200};
    }), "image/png"));
    app.service.reply(kPanoramaPath, ScriptedReply::bytes(pngBytes(800, 400), "image/png"));
    app.service.reply(kAudioPath, ScriptedReply::bytes(wavBytes(3), "audio/wav"));
    auto& delegate = app.env->shared<AppDelegate>();
    delegate.didFinishLaunching();
    useLanguage(delegate, GetParam().language);
    auto screen = StoryboardRegistry::shared().named(GetParam().board)->instantiate<ContentController>("ContentController");
    ASSERT_TRUE(screen);
    screen->contents = {content("1", "img", media(kPicturePath)), content("2", "panorama", media(kPanoramaPath)),
                        content("3", "video", media("/public/media/video/3.mp4")), content("4", "audio", media(kAudioPath))};
    app.open(showInWindow(std::make_shared<NavigationController>(screen)));
    // The pages answer their height as a page of two short paragraphs does.
    for (const auto& page : {screen->webViewImage, screen->webViewImageLand, screen->webView360, screen->webView360Land}) {
        page->driver().setScriptResponder([](const std::string& source) -> std::optional<ScriptAnswer> {
            if (source != "document.body.scrollHeight") return std::nullopt;
            return ScriptAnswer::withValue(kPageHeight);
        });
    }
    WindowWalk walk(app);
    if (GetParam().language == kReferenceLanguage) walk.keepReferencePictures();
    auto where = [&](const std::string& shown) {
        return std::string("content-") + GetParam().name + "-" + (app.env->device().isLandscape() ? "landscape" : "portrait") +
               "-" + shown;
    };
    auto turn = [&] {
        app.desktop->rotate();
        app.env.advance(1.0);
        app.settle();
    };
    auto settlePages = [&] {
        for (int i = 0; i < 4; ++i) {
            app.env.advance(0.5);
            app.settle();
        }
    };
    // Turned, the description beside a picture or a panorama shows its text.
    auto describedBeside = [&](const std::shared_ptr<WebView>& page, const std::shared_ptr<ImageView>& picture) {
        if (!app.env->device().isLandscape()) return;
        const double height = gtk_widget_get_height(app.widgetOf(*page));
        EXPECT_NEAR(height, kPageHeight, 1) << page->identifier() << " beside " << picture->identifier();
    };
    const char* kinds[] = {"img", "panorama", "video", "audio"};
    for (int index = 1; index <= 4; ++index) {
        SCOPED_TRACE(kinds[index - 1]);
        screen->currentIndex = index;
        screen->showContentAtIndex(index);
        settlePages();
        for (int turned = 0; turned < 2; ++turned) {
            walk.check(where(kinds[index - 1]));
            if (index == 1) describedBeside(screen->webViewImageLand, screen->imgImageLand);
            if (index == 2) describedBeside(screen->webView360Land, screen->img360Land);
            turn();
            settlePages();
        }
    }

    // On a phone the content list covers the player; a tablet's popover is placed by its presenter,
    // apart from the layout rules the walk holds screens to (PopoverTest.cpp covers its place), and
    // is held to the layer check.
    GtkWidget* stage = gtk_window_get_child(app.desktop->gtkWindow());
    const Opening list{[&]() -> GtkWidget* {
                           return findWidget(stage, [&](GtkWidget* w) {
                               return g_object_get_data(G_OBJECT(w), desktop::kBarItemKey) == screen->rightBarButton.get() &&
                                      gtk_widget_get_mapped(w);
                           });
                       },
                       [&] { return screen->presentedViewController() != nullptr; }, Opening::Focus::onTheFirstControl};
    ASSERT_TRUE(walk.openWithKeys(where("content-list"), list)) << "the content list is not shown";
    for (int turned = 0; turned < 2; ++turned) {
        if (GetParam().device.idiom == DeviceIdiom::phone) {
            walk.check(where("content-list"));
        } else {
            walk.checkLayers(where("content-list"));
        }
        turn();
    }
    walk.backWithKeys(where("content-list"), [&] { return !screen->presentedViewController(); });

    screen->currentIndex = 1;
    screen->showContentAtIndex(1);
    settlePages();
    const Opening zoom{[&] {
                           const bool landscape = app.env->device().isLandscape();
                           return app.widgetOf(*(landscape ? screen->btnImageZoomLand : screen->btnImageZoom));
                       },
                       [&] { return screen->presentedViewController() != nullptr; }, Opening::Focus::onTheFirstControl};
    ASSERT_TRUE(walk.openWithKeys(where("zoom"), zoom)) << "the zoom screen is not shown";
    walk.check(where("zoom"));
    turn();
    walk.check(where("zoom"));
    turn();
    walk.backWithKeys(where("zoom"), [&] { return !screen->presentedViewController(); });
}

INSTANTIATE_TEST_SUITE_P(Walk, ContentScreens,
                         ::testing::Values(ContentCase{"phone-fr", desktop::DeviceChoice::phone(), "Main", kFrench},
                                           ContentCase{"phone-es", desktop::DeviceChoice::phone(), "Main", kSpanish},
                                           ContentCase{"tablet-fr", desktop::DeviceChoice::tablet(), "Main-ipad", kFrench},
                                           ContentCase{"tablet-es", desktop::DeviceChoice::tablet(), "Main-ipad", kSpanish}),
                         WalkCaseName{});

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
