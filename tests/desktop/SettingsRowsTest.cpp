#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BackFocus.h"
#include "DesktopFixture.h"
#include "PointerClicks.h"
#include "app/AppDelegate.h"
#include "screens/browse/ParametersController.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

// The settings screen on either device, either way up, and again once the device turned under an
// information page: every information row can be reached by scrolling the screen to its end, and
// each row Tab moves the focus to is scrolled into sight.
class SettingsRowsTest : public ::testing::TestWithParam<desktop::DeviceChoice> {};

TEST_P(SettingsRowsTest, EveryInformationRowCanBeReached) {
    DesktopFixture app(GetParam());
    app.env->shared<AppDelegate>().didFinishLaunching();
    auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    app.open(showInWindow(nav));
    auto screen = StoryboardRegistry::shared().named("Settings-ipad")->instantiate<ParametersController>("ParameterViewController");
    ASSERT_TRUE(screen);
    nav->pushViewController(screen, false);
    app.settle();
    GtkWidget* window = GTK_WIDGET(app.desktop->gtkWindow());
    GtkWidget* stage = gtk_window_get_child(GTK_WINDOW(window));
    auto& table = *screen->tableViewInformation;
    // The screen's widgets are made again when it comes back on top.
    GtkWidget* scroller = nullptr;
    GtkAdjustment* v = nullptr;

    // Whether the row's whole height lies in the part of the screen the scroll view shows.
    auto inSight = [&](int row) {
        auto cell = table.cellForRowAt({0, row});
        GtkWidget* widget = cell ? app.widgetOf(*cell) : nullptr;
        graphene_rect_t shown, room;
        if (!widget || !gtk_widget_compute_bounds(widget, stage, &shown) || !gtk_widget_compute_bounds(scroller, stage, &room)) {
            return false;
        }
        return shown.origin.y >= room.origin.y - 1 && shown.origin.y + shown.size.height <= room.origin.y + room.size.height + 1;
    };

    for (int turn = 0; turn < 2; ++turn) {
        const std::string where = app.env->device().isLandscape() ? "landscape" : "portrait";
        scroller = findWidget(app.widgetOf(*screen->scrollView), [](GtkWidget* w) { return GTK_IS_SCROLLED_WINDOW(w); });
        ASSERT_TRUE(scroller) << where;
        v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller));
        const int last = table.numberOfRows(0) - 1;
        ASSERT_EQ(last, 8) << where;
        gtk_adjustment_set_value(v, gtk_adjustment_get_upper(v) - gtk_adjustment_get_page_size(v));
        app.turn();
        EXPECT_TRUE(inSight(last)) << where << ": scrolled to its end, the screen does not show its last row";
        app.screenshot("settings-end-" + std::string(GetParam().idiom == DeviceIdiom::pad ? "tablet-" : "phone-") + where);

        gtk_adjustment_set_value(v, 0);
        app.turn();
        gtk_window_set_focus(GTK_WINDOW(window), nullptr);
        for (int row = 0, tabs = 0; row <= last && tabs < 40; ++tabs) {
            ASSERT_TRUE(pressKeys(window, {"Tab"}));
            app.turn();
            auto cell = table.cellForRowAt({0, row});
            GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window));
            if (!cell || !focus || focus != app.widgetOf(*cell)) continue;
            EXPECT_TRUE(inSight(row)) << where << ": Tab put the focus on row " << row << " out of sight";
            ++row;
        }
        EXPECT_TRUE(table.cellForRowAt({0, last}) &&
                    gtk_root_get_focus(GTK_ROOT(window)) == app.widgetOf(*table.cellForRowAt({0, last})))
            << where << ": Tab never reached the last row";
        gtk_window_set_focus(GTK_WINDOW(window), nullptr);
        // The second time, the device turns while an information page lies on top.
        ASSERT_TRUE(table.selectRow({0, 8}));
        app.settle();
        ASSERT_NE(nav->topViewController(), screen);
        app.desktop->rotate();
        app.env.advance(1.0);
        app.settle();
        nav->popViewController(false);
        app.settle();
    }
}

// An information page opened with the keys from its row shows no outline until Tab, and back from
// it the row that opened it has the focus again, outlined: the first row and the last, which lies
// below the screen's fold until Tab brings it.
TEST_P(SettingsRowsTest, BackFromAnInformationPageTheFocusIsOnItsRow) {
    DesktopFixture app(GetParam());
    app.env->shared<AppDelegate>().didFinishLaunching();
    auto nav = std::make_shared<NavigationController>(std::make_shared<ViewController>());
    app.open(showInWindow(nav));
    auto screen = StoryboardRegistry::shared().named("Settings-ipad")->instantiate<ParametersController>("ParameterViewController");
    ASSERT_TRUE(screen);
    nav->pushViewController(screen, false);
    app.settle();
    auto& table = *screen->tableViewInformation;
    BackFocus back(app);
    for (const int row : {0, table.numberOfRows(0) - 1}) {
        SCOPED_TRACE("row " + std::to_string(row));
        const Opening page{[&]() -> GtkWidget* {
                               auto cell = table.cellForRowAt({0, row});
                               return cell ? app.widgetOf(*cell) : nullptr;
                           },
                           [&] { return nav->topViewController() != screen; }};
        std::vector<Fault> faults;
        ASSERT_TRUE(back.open(page, faults)) << (faults.empty() ? "" : faults.front().subject);
        back.back([&] { return nav->topViewController() == screen; }, faults);
        for (const auto& fault : faults) ADD_FAILURE() << fault.subject << ": " << fault.detail;
        gtk_window_set_focus(GTK_WINDOW(app.desktop->gtkWindow()), nullptr);
        app.desktop->keyboardFocus().hideOutline();
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, SettingsRowsTest,
                         ::testing::Values(desktop::DeviceChoice::phone(), desktop::DeviceChoice::tablet()),
                         [](const auto& info) { return info.param.idiom == DeviceIdiom::pad ? "tablet" : "phone"; });

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
