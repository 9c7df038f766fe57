// Which places are keyboard stops: only controls that draw something a person sees, and the window
// walk's keyboard check tells a stop whose outline goes round nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "DesktopFixture.h"
#include "KeyboardReach.h"
#include "app/AppDelegate.h"
#include "screens/tour/ContentController.h"
#include "support/ContentFixtures.h"
#include "support/MediaFixtures.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

// The keyboard check of the window walk tells a stop whose outline goes round nothing a person
// sees (a clear button over an empty spot) from a clear button over a picture and a titled one.
TEST(KeyboardReachCheckTest, AStopOutlinedRoundNothingIsAFault) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    auto screen = std::make_shared<ViewController>();
    auto& root = screen->view();
    root.setArrangement(Arrangement::fixed());
    root.setBackgroundColor(Color{1, 1, 1, 1});
    auto picture = std::make_shared<ImageView>(Rect(40, 120, 240, 160));
    picture->setImage(Image::named("catalog-en"));
    root.addSubview(picture);
    const struct {
        const char* name;
        const char* title;
        Rect frame;
        bool roundNothing;
    } stops[] = {{"titled", "Play", Rect(40, 40, 240, 44), false},
                 {"overPicture", "", Rect(40, 120, 240, 160), false},
                 {"overNothing", "", Rect(40, 320, 240, 160), true}};
    for (const auto& stop : stops) {
        auto button = std::make_shared<Button>(stop.frame);
        button->setIdentifier(stop.name);
        button->setTitle(stop.title);
        button->addAction(ControlEvent::touchUpInside, [] {});
        root.addSubview(button);
    }
    app.open(showInWindow(screen));
    const auto faults = KeyboardReach(app).faults();
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.name);
        const bool told = std::any_of(faults.begin(), faults.end(), [&](const Fault& fault) {
            return fault.subject.find(stop.name) != std::string::npos && fault.subject.find("round nothing") != std::string::npos;
        });
        EXPECT_EQ(told, stop.roundNothing);
    }
}

// An audio content's stops are its controls: the clear button over its picture opens nothing and is
// no stop, with or without a picture, upright and turned; the check finds nothing to tell.
TEST(KeyboardContentTest, TheAudioContentsStopsAreItsControls) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    constexpr const char* kTrack = "/public/media/audio/4.wav";
    constexpr const char* kPicture = "/public/media/pictures/4.png";
    app.service.reply(kTrack, ScriptedReply::bytes(wavBytes(3), "audio/wav"));
    app.service.reply(kPicture, ScriptedReply::bytes(pngBytes(600, 400), "image/png"));
    app.env->shared<AppDelegate>().didFinishLaunching();
    auto screen = StoryboardRegistry::shared().named("Main-ipad")->instantiate<ContentController>("ContentController");
    ASSERT_TRUE(screen);
    const std::string host = std::string("https://") + kFixtureMediaHost;
    screen->contents.push_back(makeContent("1", "audio", "Sans image", "Office", {{"status", 1}, {"filePath", host + kTrack}}));
    screen->contents.push_back(makeContent("2", "audio", "Avec image", "Office",
                                           {{"status", 1}, {"filePath", host + kTrack}, {"thumbnailUrl", host + kPicture}}));
    auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    app.open(showInWindow(nav));
    nav->pushViewController(screen, false);
    app.settle();
    KeyboardReach check(app);
    for (int index = 1; index <= 2; ++index) {
        screen->currentIndex = index;
        screen->showContentAtIndex(index);
        app.env.advance(1.0);
        app.settle();
        for (int turned = 0; turned < 2; ++turned) {
            SCOPED_TRACE(std::to_string(index) + (app.env->device().isLandscape() ? " turned" : " upright"));
            const auto chain = app.desktop->keyboardFocus().chain();
            for (const auto& clear : {screen->btnAudioZoom, screen->btnAudioLand}) {
                GtkWidget* drawn = app.widgetOf(*clear);
                EXPECT_FALSE(std::any_of(chain.begin(), chain.end(), [&](GtkWidget* stop) {
                    return drawn && (stop == drawn || gtk_widget_is_ancestor(stop, drawn));
                })) << clear->identifier() << " is a stop";
            }
            for (const auto& fault : check.faults()) ADD_FAILURE() << fault.subject << ": " << fault.detail;
            app.desktop->rotate();
            app.env.advance(1.0);
            app.settle();
        }
    }
}

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
