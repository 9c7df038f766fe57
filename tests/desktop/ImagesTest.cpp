#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "desktop/Images.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Button.h"
#include "support/TestEnvironment.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

// The pixels of a texture, or nothing for none.
std::vector<guchar> pixelsOf(GdkTexture* texture) {
    if (!texture) return {};
    const int width = gdk_texture_get_width(texture), height = gdk_texture_get_height(texture);
    std::vector<guchar> pixels(std::size_t(width) * height * 4);
    gdk_texture_download(texture, pixels.data(), std::size_t(width) * 4);
    return pixels;
}

// The first screen's pictures are decoded ahead on another thread; the window must then draw what
// it would have decoded itself, and count the same failures, whatever the picture.
TEST(ImagesTest, APrefetchedPictureIsTheOneDecodedOnDemand) {
    TempDir dir;
    const auto garbage = dir.path() / "garbage.png";
    std::ofstream(garbage) << "not a picture";
    Bundle bundle(TQ_TEST_BUNDLE_DIR);
    const std::vector<Image> pictures{Image::named("background-land"),  // opaque, the largest
                                      Image::named("catalog-fr"),        // with transparency
                                      Image::named("catalog-fr"),        // twice in the tree
                                      Image::named("no-such-picture"),   // not in the bundle
                                      Image::file((dir.path() / "missing.png").string()),
                                      Image::file(garbage.string())};
    desktop::Images ahead(bundle), onDemand(bundle);
    ahead.prefetch(pictures);
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        GdkTexture* fetched = ahead.texture(picture);
        GdkTexture* decoded = onDemand.texture(picture);
        ASSERT_EQ(fetched == nullptr, decoded == nullptr);
        EXPECT_EQ(pixelsOf(fetched), pixelsOf(decoded));
    }
    EXPECT_EQ(ahead.decodeFailures(), 3);
    EXPECT_EQ(ahead.decodeFailures(), onDemand.decodeFailures());

    // A window closed before it asked for its pictures leaves nothing behind.
    desktop::Images closedAtOnce(bundle);
    closedAtOnce.prefetch(pictures);
}

// Only what is in sight is fetched ahead: a hidden view's pictures (the other orientation's) wait
// until it shows.
TEST(ImagesTest, ThePicturesShownAreThoseOfViewsInSight) {
    auto root = std::make_shared<View>();
    auto shown = std::make_shared<ImageView>();
    shown->setImage(Image::named("background-land"));
    root->addSubview(shown);
    auto hiddenPanel = std::make_shared<View>();
    hiddenPanel->setHidden(true);
    auto underHidden = std::make_shared<ImageView>();
    underHidden->setImage(Image::named("background"));
    hiddenPanel->addSubview(underHidden);
    root->addSubview(hiddenPanel);
    auto button = std::make_shared<Button>();
    button->setImage(Image::named("catalog-fr"), ControlState::normal);
    button->setBackgroundImage(Image::named("home"), ControlState::normal);
    root->addSubview(button);
    auto hiddenPicture = std::make_shared<ImageView>();
    hiddenPicture->setImage(Image::named("search-fr"));
    hiddenPicture->setHidden(true);
    root->addSubview(hiddenPicture);
    root->addSubview(std::make_shared<ImageView>());  // no picture at all

    std::vector<std::string> names;
    for (const auto& picture : desktop::picturesShownIn(*root)) names.push_back(picture.name);
    EXPECT_EQ(names, (std::vector<std::string>{"background-land", "catalog-fr", "home"}));
}

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
