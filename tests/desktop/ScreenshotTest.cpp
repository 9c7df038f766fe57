#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "desktop/DesktopWindow.h"
#include "desktop/Screenshot.h"
#include "support/TestEnvironment.h"
#include "support/TimeScale.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

// The colour at the middle of a PNG.
std::array<int, 3> middleOf(const std::filesystem::path& png) {
    GdkTexture* texture = gdk_texture_new_from_filename(png.c_str(), nullptr);
    if (!texture) return {-1, -1, -1};
    const int width = gdk_texture_get_width(texture), height = gdk_texture_get_height(texture);
    std::vector<guchar> pixels(std::size_t(width) * height * 4);
    gdk_texture_download(texture, pixels.data(), std::size_t(width) * 4);
    g_object_unref(texture);
    const guchar* p = &pixels[(std::size_t(height / 2) * width + width / 2) * 4];  // B, G, R, A in memory
    return {p[2], p[1], p[0]};
}

// GTK drops a widget's drawing as soon as a change asks for a new one: a picture taken then has
// nothing to show, unless it waits for the window's next frame, which holds the change.
TEST(ScreenshotTest, APictureTakenRightAfterAChangeShowsTheChange) {
    ASSERT_TRUE(desktop::openDisplay());
    GdkRGBA colour{1, 0, 0, 1};
    GtkWidget* area = gtk_drawing_area_new();
    gtk_drawing_area_set_draw_func(
        GTK_DRAWING_AREA(area),
        [](GtkDrawingArea*, cairo_t* cairo, int, int, gpointer fill) {
            gdk_cairo_set_source_rgba(cairo, static_cast<const GdkRGBA*>(fill));
            cairo_paint(cairo);
        },
        &colour, nullptr);
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gtk_window_set_default_size(window, 200, 100);
    gtk_window_set_child(window, area);
    gtk_window_present(window);
    const Deadline shown(10);
    while (!gtk_widget_get_mapped(area) && !shown.passed()) g_main_context_iteration(nullptr, FALSE);
    ASSERT_TRUE(gtk_widget_get_mapped(area));

    TempDir folder;
    ASSERT_TRUE(desktop::writePng(area, folder.path() / "red.png", scaled(10))) << "the first frame";
    EXPECT_EQ(middleOf(folder.path() / "red.png"), (std::array<int, 3>{255, 0, 0}));
    colour = GdkRGBA{0, 0, 1, 1};
    gtk_widget_queue_draw(area);
    ASSERT_TRUE(desktop::writePng(area, folder.path() / "blue.png", scaled(10))) << "a frame after the change";
    EXPECT_EQ(middleOf(folder.path() / "blue.png"), (std::array<int, 3>{0, 0, 255}));
    gtk_window_destroy(window);
}

// A widget not on screen has no frame to wait for.
TEST(ScreenshotTest, AWidgetNotShownGivesNoPicture) {
    ASSERT_TRUE(desktop::openDisplay());
    GtkWidget* label = g_object_ref_sink(gtk_label_new("unseen"));
    TempDir folder;
    EXPECT_FALSE(desktop::writePng(label, folder.path() / "unseen.png", scaled(10)));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "unseen.png"));
    g_object_unref(label);
}

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
