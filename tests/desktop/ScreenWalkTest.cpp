#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "ContactSheet.h"
#include "DesktopFixture.h"
#include "WindowWalk.h"
#include "app/AppDelegate.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

struct WalkCase {
    const char* name;
    desktop::DeviceChoice device;
    LanguageIndex language;
};

// Every screen the storyboards register, drawn on a phone and on a tablet, upright and turned, in
// French and in Spanish, and held to the window walk's checks (WindowWalk.h); then turned back
// while another screen is on top of it, and compared with itself laid out fresh. A PNG of each
// case goes to build/screenshots/, with a contact sheet of them all.
class ScreenWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(ScreenWalk, EveryScreenPassesTheWindowChecks) {
    DesktopFixture app(GetParam().device);
    auto& delegate = app.env->shared<AppDelegate>();
    delegate.didFinishLaunching();
    useLanguage(delegate, GetParam().language);
    WindowWalk walk(app);
    auto& registry = StoryboardRegistry::shared();
    int walked = 0;
    for (const auto& boardName : registry.names()) {
        auto board = registry.named(boardName);
        for (const auto& identifier : board->screenIdentifiers()) {
            auto screen = board->instantiateViewController(identifier);
            ASSERT_TRUE(screen) << boardName << "/" << identifier;
            auto nav = std::make_shared<NavigationController>(screen);
            auto window = showInWindow(nav);
            app.env.settle();
            app.open(window);
            auto where = [&] {
                return std::string(GetParam().name) + "-" + (app.env->device().isLandscape() ? "landscape" : "portrait") +
                       "-" + boardName + "-" + identifier;
            };
            const std::string first = where();
            walk.check(first);
            const auto fresh = layoutSnapshot(app.mirror(), screen->view());
            app.desktop->rotate();
            app.env.advance(1.0);
            app.settle();
            walk.check(where());
            walk.checkTurnUnderAnother(first, *nav, screen->view(), fresh);
            app.close();
            ++walked;
        }
    }
    EXPECT_GT(walked, 10);
    EXPECT_TRUE(writeContactSheet(walk.shots(), std::filesystem::path(TQ_SCREENSHOT_DIR) /
                                                    (std::string("contact-sheet-") + GetParam().name + ".png")));
}

INSTANTIATE_TEST_SUITE_P(Walk, ScreenWalk,
                         ::testing::Values(WalkCase{"phone-fr", desktop::DeviceChoice::phone(), kFrench},
                                           WalkCase{"phone-es", desktop::DeviceChoice::phone(), kSpanish},
                                           WalkCase{"tablet-fr", desktop::DeviceChoice::tablet(), kFrench},
                                           WalkCase{"tablet-es", desktop::DeviceChoice::tablet(), kSpanish}),
                         WalkCaseName{});

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
