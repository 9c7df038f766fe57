/*
 * Tests the home screen after launch: its first state, the update check on every appearance,
 * images that follow the interface language, layout constants per screen size, the buttons that
 * push other screens, and the background videos. env.advance drives time and env.settle runs
 * pending work, so the half-second video delay and service replies happen in a known order.
 * Pushing a plain screen and popping it makes the home screen appear again. Two helpers read
 * proportions from raw PNG and MP4 bytes to compare the stills with their clips. A fixture with a
 * doctored bundle copy runs the screen without its videos.
 */
#include <filesystem>

#include "HomeScreenFixture.h"
#include "platform/foundation/FileSystem.h"

namespace tq {
namespace {

using namespace test;
namespace fs = std::filesystem;

TEST_F(HomeScreenTest, TheApplicationOpensOnTheHomeScreen) {
    launch();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(home->isVisible());
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_EQ(home->navigationItem().backButtonDisplayMode(), BackButtonDisplayMode::minimal);
    EXPECT_EQ(overlay().cornerRadius(), 40);
    EXPECT_FALSE(home->portraitButtonView->isHidden());
    EXPECT_TRUE(home->landscapeButtonView->isHidden());
    EXPECT_EQ(home->btnSettings->cornerRadius(), 16);
}

// Stored tour 418 is added first so the check has something to send. Launch makes one request, and
// reappearing after a pop makes a second.
TEST_F(HomeScreenTest, EveryAppearanceChecksTheStoredToursForUpdates) {
    bool added = false;
    db().addTour("418", fixtureText("full-tour.json"), [&](bool success) { added = success; });
    ASSERT_TRUE(added);
    service.reply("/public/webservice/isUpdatesAvailableIos", ScriptedReply::json(R"({"results":[],"status":"success"})"));
    launch();
    env.settle();
    EXPECT_EQ(service.requestsTo("/public/webservice/isUpdatesAvailableIos").size(), 1u);
    pushPlainScreen();
    nav->popViewController(false);
    env.settle();
    EXPECT_EQ(service.requestsTo("/public/webservice/isUpdatesAvailableIos").size(), 2u);
}

TEST_F(HomeScreenTest, ButtonImagesAndLogoFollowTheInterfaceLanguage) {
    struct Case {
        std::int64_t lang;
        std::string code;
        std::string logo;
    };
    launch();
    // Language 2 uses the -es button images but the English logo.
    for (const Case& c : {Case{0, "en", "trelvo-en"}, Case{1, "fr", "trelvo-fr"}, Case{2, "es", "trelvo-en"}}) {
        app().lang = c.lang;
        // Pushing and popping makes the home screen reappear under the new language before its
        // images are checked.
        pushPlainScreen();
        nav->popViewController(false);
        EXPECT_EQ(home->imageLogo->image(), Image::named(c.logo));
        EXPECT_EQ(home->imageLogoLand->image(), Image::named(c.logo));
        for (const auto& [button, name] : {std::pair{home->btnSettings, "about-"}, std::pair{home->btnSearchLand, "search-"},
                                           std::pair{home->btnMyTours, "favoris-"}, std::pair{home->btnCatalogLand, "catalog-"}}) {
            EXPECT_EQ(button->image(ControlState::normal), Image::named(name + c.code));
            // Each selected image is named like the normal one with -sh appended.
            EXPECT_EQ(button->image(ControlState::selected), Image::named(name + c.code + "-sh"));
        }
        EXPECT_EQ(home->btnCompass->image(ControlState::normal), Image::named("boussole-" + c.code));
        // The compass keeps its one image when selected.
        EXPECT_FALSE(home->btnCompassLand->image(ControlState::selected));
    }
}

// One screen size and idiom with the four constants expected for it.
struct ScreenSizeCase {
    Size size;
    DeviceIdiom idiom;
    double logoWidth, catalogWidth, catalogHeight, compassWidth;
};

class HomeScreenSizeTest : public HomeScreenTest, public ::testing::WithParamInterface<ScreenSizeCase> {
protected:
    // Static because it runs before the base constructor. GetParam already works there, because
    // the parameter is set before the test object is built.
    static TestEnvironmentOptions sized() {
        TestEnvironmentOptions options;
        options.device.screenBounds = GetParam().size;
        options.device.idiom = GetParam().idiom;
        return options;
    }
    HomeScreenSizeTest() : HomeScreenTest(sized()) {}
};

// For example, a 320 by 568 phone shrinks the logo to 216. A 768 by 1024 tablet grows it to 350.
// The 390 by 844 phone and 820 by 1180 tablet keep the layout's own constants.
TEST_P(HomeScreenSizeTest, LayoutConstantsFollowTheScreenSides) {
    launch();
    const auto& c = GetParam();
    EXPECT_EQ(home->constLogoWidth->constant(), c.logoWidth);
    EXPECT_EQ(home->constBtnCatalogWidth->constant(), c.catalogWidth);
    EXPECT_EQ(home->constBtnCatalogHeight->constant(), c.catalogHeight);
    EXPECT_EQ(home->constBtnCompassWidth->constant(), c.compassWidth);
}

// The layout's own constants are logo 260, catalogue 120 by 110, compass 190.
INSTANTIATE_TEST_SUITE_P(Sides, HomeScreenSizeTest,
                         ::testing::Values(ScreenSizeCase{{320, 568}, DeviceIdiom::phone, 216, 120, 90, 150},
                                           ScreenSizeCase{{375, 812}, DeviceIdiom::phone, 220, 120, 110, 170},
                                           ScreenSizeCase{{768, 1024}, DeviceIdiom::pad, 350, 150, 140, 270},
                                           ScreenSizeCase{{1024, 768}, DeviceIdiom::pad, 350, 150, 140, 270},
                                           ScreenSizeCase{{834, 1194}, DeviceIdiom::pad, 260, 140, 131, 190},
                                           ScreenSizeCase{{390, 844}, DeviceIdiom::phone, 260, 120, 110, 190},
                                           ScreenSizeCase{{820, 1180}, DeviceIdiom::pad, 260, 120, 110, 190}));

// The catalogue holds the three fixture tours and shows the navigation bar. Going back to the root
// hides the bar again. My Tours opens the favourites list and sets isMyTour.
TEST_F(HomeScreenTest, TheButtonsOpenTheCatalogueAndTheStoredTours) {
    service.serveFixtureTours();
    launch();
    ASSERT_TRUE(home->btnCatalog->tap());
    env.settle();
    auto catalogue = std::dynamic_pointer_cast<CatalogController>(nav->topViewController());
    ASSERT_TRUE(catalogue);
    EXPECT_FALSE(catalogue->isFavorites);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_EQ(catalogue->catalogue.size(), 3u);

    nav->popToRootViewController(false);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    ASSERT_TRUE(home->btnMyTours->tap());
    auto stored = std::dynamic_pointer_cast<CatalogController>(nav->topViewController());
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->isFavorites);
    EXPECT_TRUE(app().isMyTour);
}

TEST_F(HomeScreenTest, SearchAndSettingsArePushedFromTheirOwnStoryboards) {
    // The factories hold their screens weakly: a screen holds its storyboard, so a strong capture
    // would keep both alive for ever.
    auto search = std::make_shared<ViewController>();
    auto settings = std::make_shared<ViewController>();
    StoryboardRegistry::shared().storyboard("Search-ipad").registerScreen("SearchController", [weak = std::weak_ptr(search)] { return weak.lock(); });
    StoryboardRegistry::shared().storyboard("Settings-ipad").registerScreen("ParameterViewController",
                                                                            [weak = std::weak_ptr(settings)] { return weak.lock(); });
    launch();
    ASSERT_TRUE(home->btnSearch->tap());
    EXPECT_EQ(nav->topViewController(), search);
    nav->popToRootViewController(false);
    ASSERT_TRUE(home->btnSettings->tap());
    EXPECT_EQ(nav->topViewController(), settings);
}

class HomeOpeningOnTheListTest : public HomeScreenTest {};

TEST_F(HomeOpeningOnTheListTest, TheOnlineCatalogueOpensAtOnce) {
    service.serveFixtureTours();
    // With openAppList set, launch pushes the online catalogue over the home screen, leaving two
    // controllers on the stack.
    env->settings().setBool("openAppList", true);
    launch();
    env.settle();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto catalogue = std::dynamic_pointer_cast<CatalogController>(nav->topViewController());
    ASSERT_TRUE(catalogue);
    EXPECT_FALSE(catalogue->isFavorites);
    EXPECT_EQ(catalogue->catalogue.size(), 3u);
}

// ---- Background videos

TEST_F(HomeScreenTest, TheVideoOfTheOrientationStartsHalfASecondAfterAppearing) {
    // The portrait player is still stopped at 0.4 s and plays at 0.5 s. Leaving the screen stops
    // it and rewinds it to 0, and returning restarts it half a second later.
    launch();
    ASSERT_TRUE(home->player && home->playerLand);
    ASSERT_TRUE(home->playerLayer && home->playerLayerLand);
    EXPECT_FALSE(home->playerLayer->isHidden());
    EXPECT_TRUE(home->playerLayerLand->isHidden());
    EXPECT_EQ(home->playerLayer->videoGravity(), VideoGravity::resizeAspectFill);
    EXPECT_EQ(home->playerLayerLand->frame().width(), 844);
    EXPECT_EQ(home->constTopBlackOverlay->constant(), 40);
    env.advance(0.4);
    EXPECT_FALSE(home->player->isPlaying());
    env.advance(0.1);
    EXPECT_TRUE(home->player->isPlaying());
    EXPECT_FALSE(home->playerLand->isPlaying());

    env.advance(2.0);
    EXPECT_GT(home->player->currentTime(), 0);
    pushPlainScreen();
    EXPECT_FALSE(home->player->isPlaying());
    EXPECT_EQ(home->player->currentTime(), 0);
    EXPECT_FALSE(home->isViewVisible);
    nav->popViewController(false);
    EXPECT_TRUE(home->isViewVisible);
    env.advance(0.5);
    EXPECT_TRUE(home->player->isPlaying());
}

// Rotating plays the landscape clip, rewinds the portrait one, and moves the overlay's top
// constant from 40 to 0; rotating back reverses all of it.
TEST_F(HomeScreenTest, TurningTheDeviceSwapsPanelsAndVideos) {
    launch();
    env.advance(1.0);
    rotate(DeviceOrientation::landscapeLeft);
    EXPECT_TRUE(home->portraitButtonView->isHidden());
    EXPECT_FALSE(home->landscapeButtonView->isHidden());
    EXPECT_TRUE(home->playerLayer->isHidden());
    EXPECT_FALSE(home->playerLayerLand->isHidden());
    EXPECT_TRUE(home->playerLand->isPlaying());
    EXPECT_EQ(home->player->currentTime(), 0);
    EXPECT_EQ(home->constTopBlackOverlay->constant(), 0);

    rotate(DeviceOrientation::portrait);
    EXPECT_FALSE(home->portraitButtonView->isHidden());
    EXPECT_FALSE(home->playerLayer->isHidden());
    EXPECT_TRUE(home->playerLayerLand->isHidden());
    EXPECT_TRUE(home->player->isPlaying());
    EXPECT_EQ(home->playerLand->currentTime(), 0);
    EXPECT_EQ(home->constTopBlackOverlay->constant(), 40);
}

// Width over height of a PNG (its header) or of an MP4's first track (its "tkhd" box); 0 when the
// file cannot be read so.
double pngProportions(const fs::path& path) {
    // In a PNG the IHDR type sits at byte 12, followed by width and height as big-endian 32-bit
    // words at 16 and 20. A 96 by 24 picture gives 4.0. A short file, a missing IHDR or a zero
    // height gives 0.
    const auto bytes = readFile(path).value_or("");
    if (bytes.size() < 24 || bytes.compare(12, 4, "IHDR") != 0) return 0;
    auto word = [&](std::size_t at) {
        return double((std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
                      (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint8_t(bytes[at + 3]));
    };
    return word(20) > 0 ? word(16) / word(20) : 0;
}

// Finds the first "tkhd" in the file and reads its track width and height.
double clipProportions(const fs::path& path) {
    const auto bytes = readFile(path).value_or("");
    const auto box = bytes.find("tkhd");
    // Version 0: the width and height (16.16 fixed point) end the box, 76 bytes after its type.
    if (box == std::string::npos || bytes.size() < box + 4 + 84 || bytes[box + 4] != 0) return 0;
    auto fixed = [&](std::size_t at) {
        // Only the integer high 16 bits of each 16.16 value are read, so 0x0780 in those bytes
        // gives 1920 and the fraction is dropped.
        return double((std::uint32_t(std::uint8_t(bytes[at])) << 8) | std::uint8_t(bytes[at + 1]));
    };
    const double width = fixed(box + 4 + 76), height = fixed(box + 4 + 80);
    return height > 0 ? width / height : 0;
}

// The still backgrounds are the clips' first frames: each lies in its clip's place, fills it as
// the clip does and has the clip's proportions, so the clip takes over from it without a jump.
TEST_F(HomeScreenTest, EachStillBackgroundLinesUpWithItsClip) {
    launch();
    struct Case {
        std::shared_ptr<ImageView> still;
        std::shared_ptr<VideoPlayerLayer> layer;
        const char* clip;
    };
    for (const Case& c : {Case{home->backgroundImage, home->playerLayer, "vertical"},
                          Case{home->backgroundImageLand, home->playerLayerLand, "horrizontal"}}) {
        SCOPED_TRACE(c.clip);
        ASSERT_TRUE(c.still && c.layer && c.still->image());
        EXPECT_EQ(c.still->superview(), c.layer->superview());
        EXPECT_EQ(c.still->superview(), home->blackOverlay.get());
        EXPECT_EQ(c.still->contentMode(), ContentMode::scaleAspectFill);
        EXPECT_EQ(c.layer->videoGravity(), VideoGravity::resizeAspectFill);
        const auto picture = env->bundle().pathForImage(c.still->image()->name);
        const auto clip = env->bundle().pathForResource(c.clip, "mp4");
        ASSERT_TRUE(picture && clip);
        const double still = pngProportions(*picture), moving = clipProportions(*clip);
        ASSERT_GT(moving, 0) << "the clip's size cannot be read";
        // The still's width per unit of height must be within 1% of the clip's.
        EXPECT_NEAR(still, moving, moving * 0.01) << "the still is " << still << " wide for 1 high, the clip " << moving;
    }
}

// A copy of the bundle whose home videos are missing or broken.
class HomeWithoutVideosTest : public HomeScreenTest {
protected:
    // A function-local static, so the directory exists before the fixture is constructed and
    // persists for the rest of the run.
    static TempDir& bundle() {
        static TempDir dir;
        return dir;
    }
    static TestEnvironmentOptions brokenVideos() {
        // The copy overwrites existing files. Removing vertical.mp4 and writing text into
        // horrizontal.mp4 covers a missing clip and an unreadable one.
        fs::copy(TQ_TEST_BUNDLE_DIR, bundle().path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::remove(bundle().path() / "vertical.mp4");
        writeFileAtomically(bundle().path() / "horrizontal.mp4", "not a video");
        TestEnvironmentOptions options;
        options.bundleDir = bundle().path();
        return options;
    }
    HomeWithoutVideosTest() : HomeScreenTest(brokenVideos()) {}
};

TEST_F(HomeWithoutVideosTest, TheScreenWorksWithoutItsVideos) {
    launch();
    EXPECT_FALSE(home->player);
    EXPECT_FALSE(home->playerLand);
    int lines = 0;
    // Counts console lines mentioning "Home video", expecting one for each clip.
    for (const auto& line : env->console().lines()) lines += line.find("Home video") != std::string::npos;
    EXPECT_EQ(lines, 2);
    env.advance(1.0);
    rotate(DeviceOrientation::landscapeRight);
    EXPECT_FALSE(home->landscapeButtonView->isHidden());
    pushPlainScreen();
    nav->popViewController(false);
    EXPECT_TRUE(home->isVisible());
}

}  // namespace
}  // namespace tq
