#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "DesktopFixture.h"
#include "PointerClicks.h"
#include "WindowClassChecks.h"
#include "app/AppDelegate.h"
#include "screens/browse/CatalogController.h"
#include "screens/browse/CatalogueCell.h"
#include "storage/DBManager.h"
#include "storage/TourFiles.h"
#include "storage/TourStore.h"
#include "support/MediaFixtures.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

constexpr int kPictureWidth = 1600, kPictureHeight = 1200;

std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A texture drawn by a render node, with where it is drawn.
struct DrawnTexture {
    GdkTexture* texture;
    graphene_rect_t bounds;
};

void collectTextures(GskRenderNode* node, std::vector<DrawnTexture>& found) {
    if (!node) return;
    switch (gsk_render_node_get_node_type(node)) {
        case GSK_TEXTURE_NODE: {
            graphene_rect_t bounds;
            gsk_render_node_get_bounds(node, &bounds);
            found.push_back({gsk_texture_node_get_texture(node), bounds});
            break;
        }
        case GSK_CONTAINER_NODE:
            for (guint i = 0; i < gsk_container_node_get_n_children(node); ++i) {
                collectTextures(gsk_container_node_get_child(node, i), found);
            }
            break;
        case GSK_CLIP_NODE: collectTextures(gsk_clip_node_get_child(node), found); break;
        case GSK_ROUNDED_CLIP_NODE: collectTextures(gsk_rounded_clip_node_get_child(node), found); break;
        case GSK_TRANSFORM_NODE: collectTextures(gsk_transform_node_get_child(node), found); break;
        case GSK_OPACITY_NODE: collectTextures(gsk_opacity_node_get_child(node), found); break;
        case GSK_DEBUG_NODE: collectTextures(gsk_debug_node_get_child(node), found); break;
        default: break;
    }
}

// What the widget draws, as the renderer is handed it: the textures and where they go.
std::vector<DrawnTexture> texturesDrawnBy(GtkWidget* widget) {
    GdkPaintable* paintable = gtk_widget_paintable_new(widget);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, snapshot, gtk_widget_get_width(widget), gtk_widget_get_height(widget));
    g_object_unref(paintable);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    std::vector<DrawnTexture> found;
    collectTextures(node, found);
    for (auto& drawn : found) g_object_ref(drawn.texture);
    if (node) gsk_render_node_unref(node);
    return found;
}

// A stored tour's row draws the tour's full-size picture in its thumbnail: the renderer must be
// handed a picture near the size it draws, every pixel of the file counted in it, or its filter
// skips pixels and the picture breaks up. The fixture's picture is of one-pixel stripes, black
// and white: counted whole, they make an even grey; sampled, they make bands or stay black and
// white. The file on disk is left as it was. On a phone and a tablet, as opened and turned.
class StoredThumbnailTest : public ::testing::TestWithParam<desktop::DeviceChoice> {};

TEST_P(StoredThumbnailTest, AFullSizePictureIsDrawnSmoothlyInTheRow) {
    const auto& device = GetParam();
    const std::string name = deviceName(device);
    DesktopFixture app(device);
    app.env->shared<AppDelegate>().didFinishLaunching();
    const std::string imagePath = "images/resized/stripes.png";
    const auto tour = nlohmann::json{{"results",
                                      {{{"circuit_id", "31"},
                                        {"title", "Tour 31"},
                                        {"language", "fr"},
                                        {"circuit_imagepath", imagePath},
                                        {"city", {{"name", "Lyon"}, {"country_name", "France"}}}}}},
                                     {"status", "success"}};
    bool added = false;
    app.env->shared<TourStore>().database.addTour("31", tour.dump(), [&](bool success) { added = success; });
    ASSERT_TRUE(added);
    // The picture as the download left it, in the tour's folder.
    const auto file = TourFiles(app.env->cacheDir()).mainImage("31", imagePath);
    ASSERT_TRUE(file);
    std::filesystem::create_directories(file->parent_path());
    {
        std::ofstream(*file, std::ios::binary) << pngBytes(kPictureWidth, kPictureHeight, [](int column, int) {
            return column % 2 ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
        });
    }
    const std::string stored = fileBytes(*file);

    auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    app.open(showInWindow(nav));
    auto list = StoryboardRegistry::shared()
                    .named(device.idiom == DeviceIdiom::pad ? "Main-ipad" : "Main")
                    ->instantiate<CatalogController>("CatalogController");
    ASSERT_TRUE(list);
    list->isFavorites = true;
    nav->pushViewController(list, false);
    app.env.advance(2.0);
    app.settle();

    for (const char* when : {"as opened", "turned"}) {
        SCOPED_TRACE(when);
        auto row = std::dynamic_pointer_cast<CatalogueCell>(list->tableView->cellForRowAt({0, 0}));
        ASSERT_TRUE(row);
        GtkWidget* picture = findWidget(app.widgetOf(*row->thumbnail), [](GtkWidget* w) { return GTK_IS_PICTURE(w); });
        ASSERT_TRUE(picture && gtk_widget_get_mapped(picture)) << "the thumbnail is not drawn";
        writeScreenshot(app.widgetOf(*row), "stored-thumbnail-" + name + (std::string(when) == "turned" ? "-turned" : ""));
        const auto drawn = texturesDrawnBy(picture);
        ASSERT_EQ(drawn.size(), 1u) << "the thumbnail draws no picture";
        GdkTexture* texture = drawn[0].texture;
        const double width = drawn[0].bounds.size.width, height = drawn[0].bounds.size.height;
        EXPECT_LE(gdk_texture_get_width(texture), 1.5 * width) << "a " << gdk_texture_get_width(texture)
                                                              << "-pixel picture drawn " << width << " wide";
        EXPECT_LE(gdk_texture_get_height(texture), 1.5 * height);
        // Every pixel of the middle is an even grey.
        const Pixels pixels = pixelsOf(texture);
        int uneven = 0, looked = 0;
        for (int y = pixels.height / 4; y < pixels.height * 3 / 4; ++y) {
            for (int x = pixels.width / 4; x < pixels.width * 3 / 4; ++x) {
                ++looked;
                const int grey = pixels.at(x, y)[1];
                uneven += grey < 96 || grey > 160;
            }
        }
        EXPECT_EQ(uneven, 0) << uneven << " of " << looked << " pixels are not the stripes' grey";
        for (auto& d : drawn) g_object_unref(d.texture);
        if (std::string(when) == "as opened") {
            app.desktop->rotate();
            app.env.advance(1.0);
            app.settle();
        }
    }
    EXPECT_EQ(fileBytes(*file), stored) << "the stored picture was changed on disk";
}

INSTANTIATE_TEST_SUITE_P(Devices, StoredThumbnailTest,
                         ::testing::Values(desktop::DeviceChoice::phone(), desktop::DeviceChoice::tablet()), DeviceName{});

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
