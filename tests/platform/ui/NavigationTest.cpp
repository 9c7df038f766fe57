/*
 * Tests NavigationController's stack through RecordingScreen, whose lifecycle calls end up in a
 * shared log as entries such as "home.didLoad": tests push, pop and show screens and compare the
 * log's order, the stack, the operations record and parent links. Also covered are pushes made
 * before the stack is shown, refused requests, the back button and bar state, the shared bar
 * appearance, and a screen that missed a rotation while covered.
 */
#include <gtest/gtest.h>

#include "RecordingScreen.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/NavigationController.h"
#include "support/TestEnvironment.h"
#include "support/UiTestHelpers.h"

namespace tq {
namespace {

using test::RecordingScreen;
using Log = std::vector<std::string>;

// Gives each test a fresh environment and an empty log shared by its screens.
class NavigationTest : public ::testing::Test {
protected:
    // Every screen made here writes into the fixture's one log, so orders across screens can be
    // compared.
    std::shared_ptr<RecordingScreen> screen(const std::string& name) { return std::make_shared<RecordingScreen>(name, log); }

    test::TestEnvironment env;
    std::shared_ptr<Log> log = std::make_shared<Log>();
};

TEST_F(NavigationTest, PushAndPopTellTheLeavingAndArrivingScreensWhy) {
    auto home = screen("home");
    auto nav = std::make_shared<NavigationController>(home);
    test::showInWindow(nav);
    // Showing the stack loads and shows its root; "(moving)" marks the screen that enters or
    // leaves the stack.
    EXPECT_EQ(*log, (Log{"home.didLoad", "home.willAppear(moving)", "home.didAppear"}));

    log->clear();
    auto catalogue = screen("catalogue");
    ASSERT_TRUE(nav->pushViewController(catalogue, true));
    // In a push the old top hears willDisappear before the new one loads, and its didDisappear
    // comes before the new screen's didAppear.
    EXPECT_EQ(*log, (Log{"home.willDisappear", "catalogue.didLoad", "catalogue.willAppear(moving)", "home.didDisappear",
                         "catalogue.didAppear"}));
    EXPECT_EQ(catalogue->navigationController(), nav);

    log->clear();
    auto popped = nav->popViewController(true);
    EXPECT_EQ(popped, catalogue);
    EXPECT_EQ(*log, (Log{"catalogue.willDisappear(moving)", "home.willAppear", "catalogue.didDisappear", "home.didAppear"}));
    // After a pop the removed screen no longer points to the controller.
    EXPECT_EQ(catalogue->navigationController(), nullptr);
    EXPECT_EQ(nav->topViewController(), home);
    // The record holds the push and then the pop; index 1 is the pop, animated as asked.
    ASSERT_EQ(nav->operations().size(), 2u);
    EXPECT_TRUE(nav->operations()[1].animated);
}

// A screen that lay under another while the device turned comes back at the new size and places
// its views again, as the screen on top did during the turn.
TEST_F(NavigationTest, AScreenTurnedUnderAnotherIsPlacedAgainWhenItComesBack) {
    struct Resizing : ViewController {
        std::vector<Size> sizes;
        // Records the view's size each time the controller reports a resize.
        void viewDidResize() override { sizes.push_back(view().frame().size); }
    };
    auto list = std::make_shared<Resizing>();
    auto nav = std::make_shared<NavigationController>(list);
    auto window = test::showInWindow(nav);
    nav->pushViewController(screen("tour"), false);
    // The window's size with width and height swapped, as after a turn.
    const Size turned{window->frame().height(), window->frame().width()};
    list->sizes.clear();
    window->transitionToSize(turned);
    EXPECT_TRUE(list->sizes.empty()) << "the screen beneath hears nothing during the turn";
    nav->popViewController(false);
    // Back on top, the list gets the turned window's width and its height less the navigation
    // bar's.
    const Size expected{turned.width, turned.height - NavigationBar::height};
    ASSERT_FALSE(list->sizes.empty());
    EXPECT_EQ(list->sizes.back(), expected);
    EXPECT_EQ(list->view().frame().size, expected);
}

TEST_F(NavigationTest, PopToRootOnlyTellsTheTopScreenAndReturnsEveryScreenRemoved) {
    auto home = screen("home");
    auto nav = std::make_shared<NavigationController>(home);
    test::showInWindow(nav);
    auto tour = screen("tour");
    auto map = screen("map");
    nav->pushViewController(tour, false);
    nav->pushViewController(map, false);
    log->clear();

    auto popped = nav->popToRootViewController(false);
    EXPECT_EQ(popped, (std::vector<std::shared_ptr<ViewController>>{tour, map}));
    // Only map, the top, and home hear anything; tour leaves silently, yet is among the returned
    // screens.
    EXPECT_EQ(*log, (Log{"map.willDisappear(moving)", "home.willAppear", "map.didDisappear", "home.didAppear"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_FALSE(nav->operations().back().animated);
    // tour is detached from its parent although it got no calls.
    EXPECT_EQ(tour->parent(), nullptr);
}

TEST_F(NavigationTest, RequestsThatMakeNoSenseChangeNothing) {
    auto home = screen("home");
    auto nav = std::make_shared<NavigationController>(home);
    test::showInWindow(nav);
    auto stranger = screen("stranger");
    log->clear();

    EXPECT_EQ(nav->popViewController(true), nullptr);          // only the root is left
    EXPECT_TRUE(nav->popToViewController(*stranger, true).empty());  // not in the stack
    EXPECT_FALSE(nav->pushViewController(home, true));          // already in it
    EXPECT_FALSE(nav->pushViewController(nullptr, true));
    EXPECT_FALSE(nav->pushViewController(nav, true));
    // None of the refused requests produced a single lifecycle call.
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(NavigationTest, PopToAGivenScreenStopsThere) {
    auto home = screen("home");
    auto nav = std::make_shared<NavigationController>(home);
    test::showInWindow(nav);
    auto catalogue = screen("catalogue");
    nav->pushViewController(catalogue, false);
    nav->pushViewController(screen("tour"), false);
    nav->pushViewController(screen("rating"), false);

    // Index 1 is catalogue: popping to it removes tour and rating, two screens.
    auto popped = nav->popToViewController(*nav->viewControllers()[1], true);
    EXPECT_EQ(popped.size(), 2u);
    EXPECT_EQ(nav->topViewController(), catalogue);
    EXPECT_TRUE(catalogue->isVisible());
}

TEST_F(NavigationTest, ScreensPushedBeforeTheStackIsShownAppearOnlyWhenOnTop) {
    // The home screen opens the catalogue from its viewDidLoad, before anything is on screen.
    class OpeningHome : public RecordingScreen {
    public:
        using RecordingScreen::RecordingScreen;
        std::shared_ptr<RecordingScreen> next;

    protected:
        void viewDidLoad() override {
            RecordingScreen::viewDidLoad();
            // Pushes from inside home's load, before it has appeared; the log then shows home
            // never getting willAppear or didAppear, only the catalogue.
            navigationController()->pushViewController(next, false);
        }
    };
    auto home = std::make_shared<OpeningHome>("home", log);
    home->next = screen("catalogue");
    auto nav = std::make_shared<NavigationController>(home);
    test::showInWindow(nav);
    EXPECT_EQ(*log, (Log{"home.didLoad", "catalogue.didLoad", "catalogue.willAppear(moving)", "catalogue.didAppear"}));
    EXPECT_EQ(nav->topViewController(), home->next);
    ASSERT_EQ(nav->view().subviews().size(), 2u);  // the bar, then the top screen's view
    EXPECT_EQ(nav->view().subviews()[1], home->next->viewPointer());
}

TEST_F(NavigationTest, BackButtonShowsAndWorksAsTheNavigationItemSays) {
    auto home = screen("home");
    auto nav = std::make_shared<NavigationController>(home);
    test::showInWindow(nav);
    EXPECT_FALSE(nav->tapBackButton());  // nothing to go back to

    auto tour = screen("tour");
    nav->pushViewController(tour, true);
    // A left bar item hides the back button unless leftItemsSupplementBackButton is set, as the
    // next two checks show.
    tour->navigationItem().setLeftBarButtonItem(std::make_shared<BarButtonItem>("home", [] {}));
    EXPECT_FALSE(nav->isBackButtonShown());  // the left item replaces it
    tour->navigationItem().setLeftItemsSupplementBackButton(true);
    EXPECT_TRUE(nav->isBackButtonShown());

    nav->navigationBar().setUserInteractionEnabled(false);  // the screen is locked during an update
    EXPECT_FALSE(nav->tapBackButton());
    nav->navigationBar().setUserInteractionEnabled(true);
    // With interaction back on, the tap pops to home, animated.
    EXPECT_TRUE(nav->tapBackButton());
    EXPECT_EQ(nav->topViewController(), home);
    EXPECT_TRUE(nav->operations().back().animated);
}

TEST_F(NavigationTest, TitleAndBarStateAreWhatTheScreensSet) {
    auto home = screen("home");
    auto nav = std::make_shared<NavigationController>(home);
    home->setTitle("2/5");
    EXPECT_EQ(home->navigationItem().title(), "2/5");
    // These only set and read state: this stack is never shown.
    nav->setNavigationBarHidden(true, false);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    nav->navigationBar().setTintColor(Color::black());
    nav->navigationBar().setBarStyle(BarStyle::black);
    EXPECT_EQ(nav->navigationBar().tintColor(), Color::black());
}

TEST_F(NavigationTest, NewBarsTakeTheApplicationsBarLook) {
    auto& look = env->shared<NavigationBarAppearance>();
    look.barTintColor = Color::black();
    look.blackBarStyle = true;
    look.backIndicatorImage = "back.png";
    // A controller made after the appearance is set copies its tint, style and back image into its
    // own bar.
    NavigationController nav;
    EXPECT_EQ(nav.navigationBar().barTintColor(), Color::black());
    EXPECT_EQ(nav.navigationBar().barStyle(), BarStyle::black);
    EXPECT_EQ(nav.navigationBar().backIndicatorImage(), "back.png");
}

TEST_F(NavigationTest, ShowPushesInsideAStackAndPresentsOutsideOne) {
    auto home = screen("home");
    auto nav = std::make_shared<NavigationController>(home);
    test::showInWindow(nav);
    auto search = screen("search");
    // show from a screen inside a stack pushes onto that stack; from lonely, which is in none, it
    // presents instead.
    home->show(search);
    EXPECT_EQ(nav->topViewController(), search);

    auto lonely = screen("lonely");
    auto zoom = screen("zoom");
    lonely->show(zoom);
    EXPECT_EQ(lonely->presentedViewController(), zoom);
}

}  // namespace
}  // namespace tq
