/*
 * Checks that the text and buttons at the two sides of four screens stay at least the platform's
 * standard margin in from the screen's edges. The four screens are the content list, the point
 * list, the region picker and the content bar's captions. Each Side entry builds a fresh screen
 * and, once it is laid out, names the widget to hold off the left edge and the one to hold off the
 * right edge. Where a side is a label, the drawn ink of its words is measured rather than the
 * widget's box, which can span wider than the text. Each screen is measured upright and turned, on
 * a phone, in French and in Spanish, and a screenshot is saved after the upright pass.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "DesktopFixture.h"
#include "WindowWalk.h"
#include "app/AppDelegate.h"
#include "desktop/ViewWidget.h"
#include "platform/ui/LayoutBuilder.h"
#include "screens/browse/SelectRegionController.h"
#include "screens/maps/PoiSelectController.h"
#include "screens/tour/ContentController.h"
#include "screens/tour/ContentSelectController.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

// Where the words of a label are drawn, in the coordinates of `on`.
graphene_rect_t wordsOf(GtkWidget* viewWidget, GtkWidget* on) {
    // The zero rectangle returned on any failure puts the words at x 0, so the left-margin check
    // then fails instead of passing unnoticed.
    graphene_rect_t r = GRAPHENE_RECT_INIT(0, 0, 0, 0);
    GtkWidget* label = viewWidget ? desktop::viewWidgetState(viewWidget).content : nullptr;
    if (!label || !GTK_IS_LABEL(label)) return r;
    int x = 0, y = 0;
    // The layout offsets place the Pango layout inside the label, and the ink rectangle is
    // relative to that layout. Adding them gives where the ink starts in the label; for example,
    // an offset of 12 plus an ink x of 1 puts the words 13 pixels in.
    gtk_label_get_layout_offsets(GTK_LABEL(label), &x, &y);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(gtk_label_get_layout(GTK_LABEL(label)), &ink, &logical);
    // Ink extents are used rather than logical ones, so only pixels actually drawn count toward
    // the margin.
    graphene_point_t from = GRAPHENE_POINT_INIT(float(x + ink.x), float(y + ink.y)), to;
    // When the point cannot be carried into the coordinates of `on`, the zero rectangle is
    // returned.
    if (!gtk_widget_compute_point(label, on, &from, &to)) return r;
    return GRAPHENE_RECT_INIT(to.x, to.y, float(ink.width), float(ink.height));
}

graphene_rect_t boundsOf(GtkWidget* widget, GtkWidget* on) {
    graphene_rect_t r = GRAPHENE_RECT_INIT(0, 0, 0, 0);
    // A missing widget or bounds that cannot be computed is recorded as a test failure here, and
    // zeros are returned.
    EXPECT_TRUE(widget && gtk_widget_compute_bounds(widget, on, &r));
    return r;
}

// Titles, words and buttons along a screen's sides keep the platform's standard margin from them:
// the list and picker titles and their close buttons, and the content bar's last caption, on a
// phone in French and Spanish, upright and turned.
TEST(StandardMarginsTest, TextsAndButtonsKeepOffTheScreensSides) {
    for (LanguageIndex language : {kFrench, kSpanish}) {
        // A new fixture for each language, so each language's run starts from a fresh launch.
        DesktopFixture app(desktop::DeviceChoice::phone());
        auto& delegate = app.env->shared<AppDelegate>();
        delegate.didFinishLaunching();
        useLanguage(delegate, language);
        struct Side {
            const char* name;
            std::function<std::shared_ptr<ViewController>()> make;
            // What must keep off the left side, and off the right side.
            std::function<std::pair<GtkWidget*, GtkWidget*>(ViewController&)> parts;
        };
        auto& registry = StoryboardRegistry::shared();
        const Side sides[] = {
            {"content list", [&] { return registry.named("Main")->instantiateViewController("ContentSelectController"); },
             [&](ViewController& s) {
                 // The cast holds because this side's factory instantiates the storyboard screen
                 // of exactly this class.
                 auto& list = static_cast<ContentSelectController&>(s);
                 return std::pair{app.widgetOf(*list.lblTitle), app.widgetOf(*list.btnClose)};
             }},
            {"point list", [&] { return registry.named("Main")->instantiateViewController("PoiSelectController"); },
             [&](ViewController& s) {
                 auto& list = static_cast<PoiSelectController&>(s);
                 return std::pair{app.widgetOf(*list.lblTitle), app.widgetOf(*list.btnClose)};
             }},
            {"region picker",
             [&] { return registry.named("Search-ipad")->instantiateViewController("SelectRegionController"); },
             [&](ViewController& s) {
                 auto& picker = static_cast<SelectRegionController&>(s);
                 return std::pair{app.widgetOf(*picker.lblTitle), app.widgetOf(*picker.btnClose)};
             }},
            {"content bar's last caption",
             [&] {
                 auto screen = registry.named("Main")->instantiate<ContentController>("ContentController");
                 // A single text content is given to the bar; the check below expects its next
                 // caption to read the localized "ReturnMap" text.
                 auto only = std::make_shared<PoiContent>();
                 only->content_id = "1";
                 only->type = "txt";
                 only->title = "Terrasse";
                 screen->contents = {only};
                 return screen;
             },
             [&](ViewController& s) {
                 auto& screen = static_cast<ContentController&>(s);
                 EXPECT_EQ(screen.lblNext->text(), delegate.text("ReturnMap"));
                 return std::pair{app.widgetOf(*screen.lblPrev), app.widgetOf(*screen.lblNext)};
             }},
        };
        for (const auto& side : sides) {
            auto screen = side.make();
            ASSERT_TRUE(screen) << side.name;
            app.open(showInWindow(std::make_shared<NavigationController>(screen)));
            // Pass 0 measures the screen as opened and ends by rotating the device; pass 1
            // measures it turned. The clock is moved on and the window settled before each
            // measurement.
            for (int turn = 0; turn < 2; ++turn) {
                app.env.advance(1.0);
                app.settle();
                const std::string where = std::string(side.name) + ", " + languageCode(language) +
                                          (app.env->device().isLandscape() ? ", turned" : ", upright");
                SCOPED_TRACE(where);
                GtkWidget* root = app.desktop->screen();
                const double width = gtk_widget_get_width(root);
                auto [left, right] = side.parts(*screen);
                ASSERT_TRUE(left && right);
                // For the left side, a view whose content is a label is measured by its words, and
                // anything else by its box. The right side starts from its box and switches to the
                // words of its label.
                const auto start = GTK_IS_WIDGET(left) && desktop::isViewWidget(left) &&
                                           GTK_IS_LABEL(desktop::viewWidgetState(left).content)
                                       ? wordsOf(left, root)
                                       : boundsOf(left, root);
                auto end = boundsOf(right, root);
                if (GTK_IS_LABEL(desktop::viewWidgetState(right).content)) end = wordsOf(right, root);
                // The half-point tolerance allows for fractional layout: with a margin m, the left
                // start may be as low as m − 0.5.
                EXPECT_GE(start.origin.x, kStandardMargin - 0.5) << "touches the left side";
                EXPECT_LE(end.origin.x + end.size.width, width - kStandardMargin + 0.5) << "touches the right side";
                if (turn == 0) {
                    writeScreenshot(gtk_window_get_child(app.desktop->gtkWindow()),
                                    "margins-" + fileName(side.name) + "-" + languageCode(language));
                    app.desktop->rotate();
                }
            }
            app.close();
            // Pass 1 leaves the device turned. Without turning it back, the next screen's first
            // pass would be measured turned, and its screenshot, whose name does not say which way
            // up it is, would show the turned layout.
            if (app.env->device().isLandscape()) {
                // The next screen starts upright.
                UiApplication::shared().rotate(DeviceOrientation::portrait);
            }
        }
    }
}

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
