#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "DesktopFixture.h"
#include "PointerClicks.h"
#include "WebMapScene.h"
#include "WindowWalk.h"
#include "app/AppDelegate.h"
#include "screens/maps/MapLeafletController.h"
#include "screens/tour/TourDetailController.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

bool within(GtkWidget* widget, GtkWidget* ancestor) {
    for (; widget; widget = gtk_widget_get_parent(widget)) {
        if (widget == ancestor) return true;
    }
    return false;
}

// The web map's options, opened with a click on their button: a panel with a background of its
// own over the map, whose title nothing covers.
TEST(MapOptionsTest, TheOptionsAreAPanelOverTheMap) {
    for (const auto& device : {desktop::DeviceChoice::tablet(), desktop::DeviceChoice::phone()}) {
        const bool phone = device.idiom == DeviceIdiom::phone;
        SCOPED_TRACE(phone ? "phone" : "tablet");
        DesktopFixture app(device);
        app.service.serveFixtureTours();
        app.launch();
        auto nav = app.navigation();
        ASSERT_TRUE(nav);
        auto& delegate = app.env->shared<AppDelegate>();
        delegate.tourId = "418";
        delegate.isMyTour = false;
        app.env->settings().setBool("PopUp-MapHand-Showed", true);
        auto board = StoryboardRegistry::shared().named(phone ? "Main" : "Main-ipad");
        auto tour = board->instantiate<TourDetailController>("TourDetailController");
        nav->pushViewController(tour, false);
        app.settle();
        auto map = board->instantiate<MapLeafletController>("MapLeafletController");
        ASSERT_TRUE(map);
        nav->pushViewController(map, false);
        app.settle();
        app.env.advance(3.0);
        app.settle();
        ASSERT_TRUE(clickWidget(app.widgetOf(*map->btnShowOptions))) << "xdotool could not click";
        ASSERT_TRUE(app.waitFor([&] { return !map->popUpOptions->isHidden(); })) << "the options did not open";
        app.env.advance(1.0);
        app.settle();
        const auto png = app.screenshot(std::string("map-options-") + (phone ? "phone" : "tablet"));

        GtkWidget* root = app.desktop->screen();
        GtkWidget* title = app.widgetOf(*map->lblOptionsTitle);
        GtkWidget* panel = app.widgetOf(*map->popUpOptionsInnerView);
        ASSERT_TRUE(title && panel);
        graphene_rect_t t, p;
        ASSERT_TRUE(gtk_widget_compute_bounds(title, root, &t) && gtk_widget_compute_bounds(panel, root, &p));
        // The first letter of the title: what lies on top there is the title.
        for (double x : {t.origin.x + 12, t.origin.x + t.size.width / 2}) {
            GtkWidget* top = gtk_widget_pick(root, x, t.origin.y + t.size.height / 2, GTK_PICK_DEFAULT);
            EXPECT_TRUE(within(top, panel)) << "at " << x << " the title lies under " << (top ? gtk_widget_get_name(top) : "nothing")
                                            << " " << (top ? G_OBJECT_TYPE_NAME(top) : "");
        }
        // The panel's own background, in its corners' reach and between its rows.
        GdkTexture* texture = gdk_texture_new_from_filename(png.c_str(), nullptr);
        ASSERT_TRUE(texture);
        const int width = gdk_texture_get_width(texture), height = gdk_texture_get_height(texture);
        std::vector<guchar> pixels(std::size_t(width) * height * 4);
        gdk_texture_download(texture, pixels.data(), std::size_t(width) * 4);
        g_object_unref(texture);
        auto at = [&](double x, double y) {
            const guchar* q = &pixels[(std::size_t(y) * width + std::size_t(x)) * 4];
            return std::array<int, 4>{q[2], q[1], q[0], q[3]};
        };
        const std::array<int, 4> white{255, 255, 255, 255};
        EXPECT_EQ(at(p.origin.x + p.size.width - 16, p.origin.y + p.size.height - 16), white) << "no background of its own";
        EXPECT_EQ(at(p.origin.x + p.size.width - 16, p.origin.y + 4), white) << "no background behind its title";
    }
}

void turnDevice(DesktopFixture& app) {
    app.desktop->rotate();
    app.env.advance(1.0);
    app.settle();
}

// What the window walk's checks find in the window as drawn now, one line each. A panel over the
// map takes every touch, so the checks of texts, controls, pictures and scrolling look at it alone.
std::vector<std::string> windowFaults(DesktopFixture& app, const std::string& name) {
    GtkWidget* stage = gtk_window_get_child(app.desktop->gtkWindow());
    const auto png = app.screenshot(name);
    std::vector<std::string> out;
    for (const auto& line : controlsDrawnAsNothing(app.mirror(), app.desktop->screen(), png)) out.push_back("drawn: " + line);
    std::vector<Fault> faults;
    auto add = [&](const std::vector<Fault>& more) { faults.insert(faults.end(), more.begin(), more.end()); };
    add(seeThroughFaults(*app.desktop));
    add(textFaults(*app.desktop, stage, pixelsOfPng(png)));
    add(controlFaults(*app.desktop, stage));
    add(pictureFaults(*app.desktop, stage));
    add(scrollFaults(*app.desktop, [&] { app.turn(); }));
    for (const auto& f : faults) out.push_back(f.check + ": " + f.subject + ": " + f.detail);
    return out;
}

enum class Panel { options, help, hint };

struct PanelCase {
    const char* name;
    Panel panel;
    bool phone;
    int turnsBeforeOpening;  // 1: opened turned; 2: turned and set upright again before opening
    int turnsAfterOpening;   // the device turned while the panel is open
};

std::shared_ptr<View> panelView(MapLeafletController& map, Panel panel) {
    switch (panel) {
        case Panel::options: return map.popUpOptions;
        case Panel::help: return map.popUpHow;
        case Panel::hint: return map.popUp;
    }
    return nullptr;
}

// Each panel over the web map, on both devices, upright and turned (also turned while it is
// open), holds to the window's checks: its close control draws, its texts are whole, every row
// can be reached. Escape then closes the panel and leaves the map where it is.
TEST(MapOptionsTest, ThePanelsOverTheMapPassTheWindowChecksAndEscapeClosesThem) {
    const PanelCase cases[] = {
        {"options-phone", Panel::options, true, 0, 0},
        {"options-phone-turned", Panel::options, true, 1, 0},
        {"options-phone-turned-then-upright", Panel::options, true, 1, 1},
        {"options-phone-upright-again", Panel::options, true, 2, 0},
        {"options-tablet", Panel::options, false, 0, 0},
        {"options-tablet-turned", Panel::options, false, 1, 0},
        {"help-phone", Panel::help, true, 0, 0},
        {"help-phone-turned", Panel::help, true, 1, 0},
        {"help-tablet", Panel::help, false, 0, 0},
        {"help-tablet-turned", Panel::help, false, 1, 0},
        {"hint-phone", Panel::hint, true, 0, 0},
        {"hint-phone-turned", Panel::hint, true, 1, 0},
        {"hint-tablet", Panel::hint, false, 0, 0},
        {"hint-tablet-turned", Panel::hint, false, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopFixture app(c.phone ? desktop::DeviceChoice::phone() : desktop::DeviceChoice::tablet());
        auto map = openMap(app, c.phone, c.panel != Panel::hint);
        ASSERT_TRUE(map);
        auto nav = app.navigation();
        for (int i = 0; i < c.turnsBeforeOpening; ++i) turnDevice(app);
        if (c.panel == Panel::hint) {
            // A first visit: the hint shows as the map appears; turning comes after.
            ASSERT_FALSE(map->popUp->isHidden());
        } else {
            auto button = c.panel == Panel::options ? map->btnShowOptions : map->btnShowHowItWorks;
            ASSERT_TRUE(clickWidget(app.widgetOf(*button))) << "xdotool could not click";
            ASSERT_TRUE(app.waitFor([&] { return !panelView(*map, c.panel)->isHidden(); })) << "the panel did not open";
        }
        app.env.advance(1.5);
        app.settle();
        for (int i = 0; i < c.turnsAfterOpening; ++i) turnDevice(app);
        for (const auto& line : windowFaults(app, std::string("map-panel-") + c.name)) ADD_FAILURE() << line;
        if (c.panel == Panel::options) {
            // The card is wide enough for each French label whole, on the phone too.
            for (const auto& cell : map->tableViewOptions->visibleCells()) {
                GtkWidget* label = findWidget(app.widgetOf(cell->textLabel()), [](GtkWidget* w) { return GTK_IS_LABEL(w); });
                ASSERT_TRUE(label);
                EXPECT_FALSE(pango_layout_is_ellipsized(gtk_label_get_layout(GTK_LABEL(label))))
                    << "\"" << cell->textLabel().text() << "\" is cut";
            }
        }
        if (c.panel == Panel::hint) {
            // The hint's picture carries its lines of help: shrunk, they cannot be read.
            GtkWidget* picture = findWidget(app.widgetOf(*map->mapHandImage), [](GtkWidget* w) { return GTK_IS_PICTURE(w); });
            ASSERT_TRUE(picture) << "the hint's picture is not drawn";
            GdkPaintable* paintable = gtk_picture_get_paintable(GTK_PICTURE(picture));
            ASSERT_TRUE(paintable);
            const double fileHeight = gdk_paintable_get_intrinsic_height(paintable);
            const Area drawn = drawnPictureArea(areaOf(picture, picture), gdk_paintable_get_intrinsic_width(paintable),
                                                fileHeight, gtk_picture_get_content_fit(GTK_PICTURE(picture)));
            EXPECT_GE(drawn.height, 0.95 * fileHeight) << "the hint's picture is shrunk to " << describe(drawn);
        }

        ASSERT_TRUE(pressKey(app.widgetOf(*map->map), "Escape")) << "xdotool could not press Escape";
        EXPECT_TRUE(app.waitFor([&] {
            app.env.advance(0.5);
            return panelView(*map, c.panel)->isHidden();
        })) << "Escape did not close the panel";
        EXPECT_EQ(nav->topViewController(), map) << "Escape left the map";
    }
}

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
