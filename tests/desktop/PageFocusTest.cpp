// A web view in the keyboard's Tab chain, with the headless engine (one stop, no page inside) and
// with a page held by the test: its answers come when the test lets them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DesktopFixture.h"
#include "PointerClicks.h"
#include "desktop/input/FocusablePage.h"
#include "desktop/input/KeyboardFocus.h"
#include "desktop/NativeWidget.h"
#include "desktop/ViewWidget.h"
#include "platform/ui/Button.h"
#include "platform/web/WebView.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

// A page whose answers the test gives: every step the window asks for waits in `asked`.
class HeldPage : public WebViewBackend, public desktop::NativeWidgetProvider, public desktop::FocusablePage {
public:
    struct Ask {
        Step step;
        std::function<void(bool)> done;
    };
    explicit HeldPage(std::vector<Ask>& asked) : asked_(asked) {
        widget_ = GTK_WIDGET(g_object_ref_sink(gtk_drawing_area_new()));
        gtk_widget_set_focusable(widget_, TRUE);
    }
    ~HeldPage() override { g_object_unref(widget_); }
    void startLoading(const WebNavigationRecord&) override {}
    void navigationCancelled(const WebNavigationRecord&) override {}
    void stopLoading() override {}
    void evaluateScript(std::size_t, const std::string&) override {}
    GtkWidget* nativeWidget() override { return widget_; }
    void movePageFocus(Step step, std::function<void(bool)> done) override { asked_.push_back({step, std::move(done)}); }

private:
    std::vector<Ask>& asked_;
    GtkWidget* widget_;
};

// A button above a page, two buttons lying over the page (one near its top right, as the map's
// share plate does, one lower on its left) and one below it.
struct PageScreen {
    std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
    std::shared_ptr<Button> above = button("Above", Rect(20, 10, 200, 40));
    std::shared_ptr<WebView> web = std::make_shared<WebView>(Rect(0, 60, 1024, 600));
    std::shared_ptr<Button> over = button("Over", Rect(800, 80, 200, 40));
    std::shared_ptr<Button> lower = button("Lower", Rect(20, 500, 200, 40));
    std::shared_ptr<Button> below = button("Below", Rect(20, 700, 200, 40));

    static std::shared_ptr<Button> button(const std::string& title, Rect frame) {
        auto b = std::make_shared<Button>(frame);
        b->setTitle(title);
        b->setIdentifier(title);
        return b;
    }
    PageScreen() {
        auto& root = screen->view();
        root.setArrangement(Arrangement::fixed());
        root.setBackgroundColor(Color{1, 1, 1, 1});
        web->loadHTMLString("<p>page</p>");
        for (const auto& view : std::vector<std::shared_ptr<View>>{below, web, lower, over, above}) root.addSubview(view);
    }
};

class PageFocusTest : public ::testing::Test {
protected:
    PageFocusTest() : app(desktop::DeviceChoice::tablet()) {}
    void open() {
        shown = std::make_unique<PageScreen>();
        app.open(showInWindow(shown->screen));
        app.env.settle();
        app.turn();
    }
    GtkWidget* focus() { return gtk_root_get_focus(GTK_ROOT(app.desktop->gtkWindow())); }
    bool focusIn(const View& view) {
        GtkWidget* widget = app.widgetOf(view);
        return widget && focus() && (widget == focus() || gtk_widget_is_ancestor(focus(), widget));
    }
    void press(const std::string& key, const std::function<bool()>& done, const std::string& what) {
        ASSERT_TRUE(pressKeys(GTK_WIDGET(app.desktop->gtkWindow()), {key})) << "xdotool could not press " << key;
        EXPECT_TRUE(app.waitFor(done, 5.0)) << "after " << key << ": " << what;
    }

    DesktopFixture app;
    std::unique_ptr<PageScreen> shown;
};

// With the headless engine a web view is one stop, read at its top edge: after the control above
// it and before the controls lying over it, which keep their own order; the web view's own widget
// takes the focus.
TEST_F(PageFocusTest, AWebViewWithoutAPageIsOneStopAtItsTopEdge) {
    open();
    const std::vector<GtkWidget*> expected = {app.widgetOf(*shown->above), app.widgetOf(*shown->web),
                                              app.widgetOf(*shown->over), app.widgetOf(*shown->lower),
                                              app.widgetOf(*shown->below)};
    const auto chain = app.desktop->keyboardFocus().chain();
    ASSERT_EQ(chain.size(), expected.size());
    for (std::size_t i = 0; i < chain.size(); ++i) {
        EXPECT_TRUE(chain[i] == expected[i] || gtk_widget_is_ancestor(chain[i], expected[i])) << "stop " << i;
    }
    press("Tab", [&] { return focusIn(*shown->above); }, "the button above is not focused");
    press("Tab", [&] { return focus() == app.widgetOf(*shown->web); }, "the web view is not focused");
    EXPECT_TRUE(gtk_widget_get_state_flags(focus()) & GTK_STATE_FLAG_FOCUS_VISIBLE);
    app.screenshot("page-focus-headless");
    press("Tab", [&] { return focusIn(*shown->over); }, "Tab did not leave the web view for the control over it");
    press("shift+Tab", [&] { return focus() == app.widgetOf(*shown->web); }, "Shift+Tab did not come back to it");
    press("shift+Tab", [&] { return focusIn(*shown->above); }, "Shift+Tab did not leave it backwards");
}

// A page answers in its own time: Tabs pressed meanwhile wait for its answer and are then applied
// in order; past its end the focus leaves it. A page that never answers keeps the keyboard for three
// seconds at most, and its late answers move nothing.
TEST_F(PageFocusTest, TabsWaitForThePagesAnswerAndAPageThatNeverAnswersIsLeft) {
    std::vector<HeldPage::Ask> asked;
    app.env->shared<WebEngine>().setBackendFactory(
        [&asked](WebViewBackend::Host&, const WebViewConfiguration&) { return std::make_unique<HeldPage>(asked); });
    open();
    GtkWidget* page = desktop::viewWidgetState(app.widgetOf(*shown->web)).content;
    ASSERT_TRUE(page);
    auto pageFocused = [&] { return focus() == page; };
    using Step = desktop::FocusablePage::Step;

    press("Tab", [&] { return focusIn(*shown->above); }, "the button above is not focused");
    press("Tab", [&] { return pageFocused() && asked.size() == 1; }, "the page was not asked for its first control");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].step, Step::first);
    ASSERT_TRUE(pressKeys(GTK_WIDGET(app.desktop->gtkWindow()), {"Tab", "Tab"}));
    gdk_display_sync(gdk_display_get_default());  // the two key presses have reached the window
    app.turn();
    EXPECT_TRUE(pageFocused()) << "a Tab went past a page that has not answered";
    EXPECT_EQ(asked.size(), 1u);

    asked[0].done(true);  // its first control holds the focus: the first waiting Tab asks for the next
    ASSERT_TRUE(app.waitFor([&] { return asked.size() == 2; })) << "the waiting Tab did not reach the page";
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].step, Step::next);
    asked[1].done(false);  // past its end: the focus leaves, and the second waiting Tab moves on
    EXPECT_TRUE(app.waitFor([&] { return focusIn(*shown->lower); })) << "the waiting Tabs were not applied in order";
    EXPECT_EQ(asked.size(), 2u);

    press("shift+Tab", [&] { return focusIn(*shown->over); }, "Shift+Tab did not go back");
    press("shift+Tab", [&] { return pageFocused() && asked.size() == 3; }, "the page was not asked for its last control");
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].step, Step::last);
    // No answer: the page holds the focus itself, outlined.
    EXPECT_TRUE(app.waitFor([&] { return gtk_widget_has_css_class(page, "tq-page-focus"); }, 3.0 + 5.0))
        << "a page that did not answer kept the keyboard";
    EXPECT_TRUE(pageFocused());
    app.screenshot("page-focus-held");
    press("shift+Tab", [&] { return asked.size() == 4; }, "the page was not asked for its previous control");
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[3].step, Step::previous);
    EXPECT_TRUE(app.waitFor([&] { return focusIn(*shown->above); }, 3.0 + 5.0)) << "a page that did not answer was not left";
    EXPECT_FALSE(gtk_widget_has_css_class(page, "tq-page-focus"));

    asked[2].done(true);
    asked[3].done(false);
    app.turn();
    EXPECT_TRUE(focusIn(*shown->above)) << "a late answer moved the focus";
    EXPECT_EQ(asked.size(), 4u);
}

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
