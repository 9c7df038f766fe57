/*
 * Drives a desktop fixture through bad input and key presses and holds the window to what follows.
 * The first test runs four hostile cases in turn against one column screen: for each, the mirror
 * starts recording, the case acts, the fixture turns, the case checks, and any difference or view
 * changed but not drawn again fails it. The cases share the column, so the views one case adds are
 * still there for the cases after it. pressKey finds the window's key controller by name and emits
 * its key-pressed signal directly; the two keyboard tests use it for Escape, Ctrl+R and Ctrl+Q.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "DesktopFixture.h"
#include "desktop/Images.h"
#include "desktop/ViewWidget.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBuilder.h"
#include "screens/browse/CatalogController.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

// Bad input reaching the window: each case does something hostile to a plain screen's column, and
// the window must go on drawing the tree as it is, without a crash or a widget left behind.
TEST(HostileInputTest, TheWindowDrawsWhatIsLeftAfterBadInput) {
    // A phone, whose column the label checks below hold to a width of 375.
    DesktopFixture app(desktop::DeviceChoice::phone());
    auto screen = std::make_shared<ViewController>();
    auto nav = std::make_shared<NavigationController>(screen);
    app.open(showInWindow(nav));
    auto& root = screen->view();
    // Every case adds its views to this one column, so later cases run with the earlier cases'
    // views still laid out in it.
    root.setArrangement(Arrangement::column(8));

    // act does the hostile thing; check runs only after the fixture has turned once, so it sees
    // what the window drew.
    struct HostileCase {
        const char* name;
        std::function<void()> act;
        std::function<void()> check;
    };
    std::shared_ptr<ImageView> picture;
    std::shared_ptr<Label> oneLine, wrapped;
    const HostileCase cases[] = {
        {"a picture that does not decode",
         [&] {
             picture = addView<ImageView>(root, "picture");
             sizeConstraint(root, picture, LayoutAttribute::height, 40, "pictureHeight");
             // The bytes handed over are plain text, so the decode has to fail.
             picture->setImage(Image{Image::Source::data, "", std::make_shared<const std::string>("not a picture"), 0, 0});
         },
         [&] {
             // The failed decode must leave the picture widget with no paintable, and the image
             // cache must count at least one failure.
             GtkWidget* content = desktop::viewWidgetState(app.widgetOf(*picture)).content;
             EXPECT_EQ(gtk_picture_get_paintable(GTK_PICTURE(content)), nullptr);
             EXPECT_GT(app.desktop->mirror().images().decodeFailures(), 0);
         }},
        {"a text of 100,000 characters",
         [&] {
             // Repeats the sentence past 100,000 bytes, then cuts it to exactly that size, so the
             // cut can land inside a sentence.
             std::string text;
             while (text.size() < 100000) text += "Vieux-Québec, remparts et château. ";
             text.resize(100000);
             // The same long text goes to a one-line label and to a label held to three lines.
             oneLine = addView<Label>(root, "oneLine");
             oneLine->setText(text);
             wrapped = addView<Label>(root, "wrapped");
             wrapped->setNumberOfLines(3);
             wrapped->setText(text);
         },
         [&] {
             GtkWidget* one = desktop::viewWidgetState(app.widgetOf(*oneLine)).content;
             GtkWidget* three = desktop::viewWidgetState(app.widgetOf(*wrapped)).content;
             // However long its text, the one-line label must stay within the phone's 375 and be
             // cut with an ellipsis at its end.
             EXPECT_LE(gtk_widget_get_width(app.widgetOf(*oneLine)), 375);
             EXPECT_EQ(gtk_label_get_ellipsize(GTK_LABEL(one)), PANGO_ELLIPSIZE_END);
             EXPECT_EQ(gtk_label_get_lines(GTK_LABEL(three)), 3);
             int minimum = 0, natural = 0;
             // Asks for the three-line label's height at a width of 375; a natural height under
             // 100 shows only three lines are laid out, not the whole text.
             gtk_widget_measure(three, GTK_ORIENTATION_VERTICAL, 375, &minimum, &natural, nullptr, nullptr);
             EXPECT_LT(natural, 100) << "three lines, cut with an ellipsis";
         }},
        {"a view removed before the window drew its change",
         [&] {
             auto doomed = addView<Label>(root, "doomed");
             // A turn first gives the label a widget; the change and the removal after it then
             // fall before the next turn.
             app.turn();
             doomed->setText("changed, then gone");
             doomed->removeFromSuperview();
             doomed.reset();  // freed with its report still waiting
         },
         [&] { EXPECT_EQ(root.viewWithIdentifier("doomed"), nullptr); }},
        {"a screen closed while its reply is pending",
         [&] {
             // A scripted empty, successful reply held behind the gate named "catalogue" until
             // released, served for any path under the catalogue list prefix.
             auto held = ScriptedReply::json(R"({"results":[],"status":"success"})");
             held.gate = "catalogue";
             app.service.replyToPrefix("/public/webservice/getSimpleListCatalogV2/", held);
             auto catalogue = StoryboardRegistry::shared().named("Main")->instantiate<CatalogController>("CatalogController");
             ASSERT_TRUE(catalogue);
             nav->pushViewController(catalogue, false);
             app.turn();
             // Waits until the request is really held, so the pop below happens while its reply is
             // still pending.
             app.service.waitUntilHeld("catalogue");
             // The screen is popped and the test's own reference dropped before the reply is
             // released, so the reply arrives after the screen is gone.
             nav->popViewController(false);
             catalogue.reset();
             app.turn();
             app.service.release("catalogue");
             app.settle();
         },
         [&] { EXPECT_EQ(nav->topViewController(), screen); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Recording restarts for each case, so the differences reported below belong to this case
        // alone.
        app.mirror().startRecording();
        c.act();
        app.turn();
        c.check();
        for (const auto& d : app.mirror().differences()) ADD_FAILURE() << d;
        for (const auto& v : app.mirror().changedButNotRendered()) ADD_FAILURE() << v << ": changed but not drawn again";
    }
}

// A key press as it reaches the window's key controller from the keyboard.
void pressKey(DesktopFixture& app, guint key, GdkModifierType modifiers) {
    // Finds the controller named "tq-keys" among the window's controllers.
    GtkWidget* window = GTK_WIDGET(app.desktop->gtkWindow());
    GtkEventController* keys = nullptr;
    GListModel* controllers = gtk_widget_observe_controllers(window);
    for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
        // Each item comes back with a reference of its own, dropped at once; the window keeps the
        // controller attached.
        auto* controller = GTK_EVENT_CONTROLLER(g_list_model_get_item(controllers, i));
        const char* name = gtk_event_controller_get_name(controller);
        if (name && std::string(name) == "tq-keys") keys = controller;
        g_object_unref(controller);
    }
    g_object_unref(controllers);
    // An assertion in this helper returns from pressKey only; the calling test goes on after the
    // failure.
    ASSERT_TRUE(keys);
    gboolean handled = FALSE;
    // Emits key-pressed straight on the controller with a keycode of 0, as if the keyboard had
    // sent it; whether it was handled is not looked at.
    g_signal_emit_by_name(keys, "key-pressed", key, 0u, modifiers, &handled);
    app.turn();
}

// Escape cancels the alert shown, then goes back one screen; Ctrl+R turns the device.
TEST(KeyboardTest, EscapeCancelsThenGoesBackAndControlRTurns) {
    // The test expects the tablet to open landscape: one Ctrl+R below must leave it portrait, with
    // the screen 768 wide.
    DesktopFixture app(desktop::DeviceChoice::tablet());
    auto first = std::make_shared<ViewController>();
    auto nav = std::make_shared<NavigationController>(first);
    app.open(showInWindow(nav));
    // A second screen is pushed so that Escape has a screen to go back to.
    nav->pushViewController(std::make_shared<ViewController>(), false);
    bool cancelled = false;
    auto alert = std::make_shared<AlertController>("Delete", "Delete this tour?");
    alert->addAction({"Cancel", AlertActionStyle::cancel, [&] { cancelled = true; }});
    alert->addAction({"Delete", AlertActionStyle::destructive, [] {}});
    nav->topViewController()->present(alert, false);
    app.turn();

    auto press = [&](guint key, GdkModifierType modifiers) { pressKey(app, key, modifiers); };
    // The first Escape only cancels the alert: its cancel action runs, nothing stays presented,
    // and both screens remain.
    press(GDK_KEY_Escape, GdkModifierType(0));
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(topPresented());
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    // With no alert left, the second Escape pops back to the first screen.
    press(GDK_KEY_Escape, GdkModifierType(0));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    press(GDK_KEY_r, GDK_CONTROL_MASK);
    // The clock is moved on a second before the turn is looked at.
    app.env.advance(1.0);
    app.turn();
    EXPECT_TRUE(app.env->device().isPortrait());
    EXPECT_EQ(gtk_widget_get_width(app.desktop->screen()), 768);
    for (const auto& d : app.mirror().differences()) ADD_FAILURE() << d;
}

// Ctrl+Q quits, as on every desktop: it does what closing the window does; a plain Q does not.
TEST(KeyboardTest, ControlQQuitsAsClosingTheWindowDoes) {
    DesktopFixture app(desktop::DeviceChoice::phone());
    int quits = 0;
    // The callback given to open counts every quit.
    app.open(showInWindow(std::make_shared<NavigationController>(std::make_shared<ViewController>())), [&] { ++quits; });
    // A plain q must not quit; only the same key with Control does.
    pressKey(app, GDK_KEY_q, GdkModifierType(0));
    EXPECT_EQ(quits, 0);
    pressKey(app, GDK_KEY_q, GDK_CONTROL_MASK);
    EXPECT_EQ(quits, 1);
}

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
