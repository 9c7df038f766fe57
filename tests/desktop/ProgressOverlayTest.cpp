#include <gtest/gtest.h>

#include <memory>

#include "DesktopFixture.h"
#include "WindowClassChecks.h"
#include "platform/ui/ProgressOverlay.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

GtkWidget* progressWidget(desktop::DesktopWindow& window) {
    GtkWidget* stage = gtk_window_get_child(window.gtkWindow());
    for (GtkWidget* w = gtk_widget_get_first_child(stage); w; w = gtk_widget_get_next_sibling(w)) {
        if (gtk_widget_has_css_class(w, "tq-progress") && gtk_widget_get_mapped(w)) return w;
    }
    return nullptr;
}

// The overlay changes no view: shown or dismissed by the application alone, it is still drawn and
// taken away at the next turn, where the screen asks for it, with the corners it is given.
TEST(ProgressOverlayTest, ShownAndDismissedWithNoOtherChangeAtItsOffsetAndCorners) {
    DesktopFixture app(desktop::DeviceChoice::tablet());
    auto screen = std::make_shared<ViewController>();
    app.open(showInWindow(std::make_shared<NavigationController>(screen)));
    auto& overlay = ProgressOverlay::shared();
    overlay.setCornerRadius(40);
    overlay.setOffset({0, 200});
    overlay.show();  // as a click's handler does, outside the loop's turns
    ASSERT_TRUE(app.waitFor([&] { return progressWidget(*app.desktop) != nullptr; })) << "the overlay is not drawn";
    app.turn();
    GtkWidget* progress = progressWidget(*app.desktop);
    ASSERT_TRUE(progress);
    const Area at = areaOf(progress, app.desktop->screen());
    EXPECT_NEAR(at.y + at.height / 2, 768 / 2.0 + 200, 1.5) << "not 200 points below the centre";
    EXPECT_NEAR(at.x + at.width / 2, 1024 / 2.0, 1.5);
    // With corners of 40 points, a point 8 points in from a corner lies outside the card.
    const Pixels alone = renderAlone(progress);
    ASSERT_FALSE(alone.empty());
    EXPECT_LT(alone.at(8, 8)[3], 16) << "the corner is not rounded as the overlay asks";
    EXPECT_EQ(alone.at(alone.width / 2, 4)[3], 255) << "the card is not drawn";

    overlay.dismiss();
    EXPECT_TRUE(app.waitFor([&] { return progressWidget(*app.desktop) == nullptr; })) << "the overlay stays drawn";
}

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
