/*
 * Checks the search screen's keyword field on a phone and on a tablet, in French. The test builds
 * the screen from the "Search-ipad" storyboard and picks the type control's third segment. It then
 * searches the GTK widgets under the field for the entry, the image that draws the entry's left
 * icon, and the placeholder label. It checks the icon's place and size, that the placeholder's
 * text is the localized "Search", that the placeholder is set in italics, and that it starts clear
 * of the icon. The small italic() helper reads only the Pango attributes set on the label itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DesktopFixture.h"
#include "PointerClicks.h"
#include "WindowClassChecks.h"
#include "WindowWalk.h"
#include "app/AppDelegate.h"
#include "screens/browse/SearchController.h"
#include "support/UiTestHelpers.h"

namespace tq::test {
namespace {
namespace TQ_UNITY_ID {

// Whether the label's own attributes draw its text in an italic font.
bool italic(GtkWidget* label) {
    // A label with no attribute list of its own counts as not italic, whatever else may style it.
    PangoAttrList* attributes = gtk_label_get_attributes(GTK_LABEL(label));
    if (!attributes) return false;
    PangoAttrIterator* at = pango_attr_list_get_iterator(attributes);
    PangoFontDescription* font = pango_font_description_new();
    // A new iterator stands on the list's first range, so only the style in force at the start of
    // the text is read.
    pango_attr_iterator_get_font(at, font, nullptr, nullptr);
    const bool found = pango_font_description_get_style(font) == PANGO_STYLE_ITALIC;
    pango_font_description_free(font);
    pango_attr_iterator_destroy(at);
    return found;
}

// The keyword field of the search screen shows the magnifying glass its screen gives it, 8 points
// in from its left edge, and its placeholder in grey italics, on a phone and a tablet.
class SearchFieldTest : public ::testing::TestWithParam<desktop::DeviceChoice> {};

TEST_P(SearchFieldTest, TheKeywordFieldShowsItsIconAndItalicPlaceholder) {
    const std::string name = deviceName(GetParam());
    DesktopFixture app(GetParam());
    auto& delegate = app.env->shared<AppDelegate>();
    delegate.didFinishLaunching();
    useLanguage(delegate, kFrench);
    auto screen = StoryboardRegistry::shared().named("Search-ipad")->instantiate<SearchController>("SearchController");
    ASSERT_TRUE(screen);
    app.open(showInWindow(std::make_shared<NavigationController>(screen)));
    // The field is looked up only after this segment is chosen and the window settled, so the
    // checks below see the screen in that state.
    ASSERT_TRUE(screen->segmentTypeSearch->select(2));
    app.settle();
    writeScreenshot(gtk_window_get_child(app.desktop->gtkWindow()), "search-keyword-field-" + name);

    GtkWidget* field = app.widgetOf(*screen->txtKeyword);
    GtkWidget* entry = findWidget(field, [](GtkWidget* w) { return GTK_IS_ENTRY(w); });
    ASSERT_TRUE(entry && gtk_widget_get_mapped(entry)) << "the keyword field is not drawn";
    EXPECT_TRUE(gtk_entry_get_icon_paintable(GTK_ENTRY(entry), GTK_ENTRY_ICON_PRIMARY)) << "no icon at the left";
    // The primary icon is drawn by an image child with the "left" CSS class. Its area is taken
    // relative to the field, so an x of 8 means 8 points in from the field's edge, give or take
    // 1.5.
    GtkWidget* icon = findWidget(entry, [](GtkWidget* w) { return GTK_IS_IMAGE(w) && gtk_widget_has_css_class(w, "left"); });
    ASSERT_TRUE(icon && gtk_widget_get_mapped(icon)) << "the icon is not drawn";
    const Area iconArea = areaOf(icon, field);
    EXPECT_NEAR(iconArea.x, 8, 1.5) << "the icon is not 8 points in from the field's left edge";
    EXPECT_NEAR(iconArea.width, 20, 1.5);

    // The entry's placeholder is found by its CSS node name, not by its text, so a wrong text is
    // reported below rather than ending the search.
    GtkWidget* placeholder = findWidget(entry, [](GtkWidget* w) {
        return GTK_IS_LABEL(w) && std::string(gtk_widget_get_css_name(w)) == "placeholder";
    });
    ASSERT_TRUE(placeholder && gtk_widget_get_mapped(placeholder)) << "the placeholder is not drawn";
    EXPECT_EQ(std::string(gtk_label_get_text(GTK_LABEL(placeholder))), delegate.text("Search"));
    EXPECT_TRUE(italic(placeholder)) << "the placeholder is not in italics";
    // With the icon at about x 8 and 20 wide, the placeholder must start at the icon's right edge,
    // about 28, or further right.
    EXPECT_GE(areaOf(placeholder, field).x, iconArea.right()) << "the placeholder runs under the icon";
}

INSTANTIATE_TEST_SUITE_P(Devices, SearchFieldTest,
                         ::testing::Values(desktop::DeviceChoice::phone(), desktop::DeviceChoice::tablet()), DeviceName{});

}  // namespace TQ_UNITY_ID
}  // namespace
}  // namespace tq::test
