// The navigation bar (the top screen's title, the back button and bar button items) and toolbars.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "desktop/Images.h"
#include "desktop/Mirror.h"
#include "desktop/Signals.h"
#include "desktop/Text.h"
#include "desktop/ViewWidget.h"
#include "desktop/input/Accessibility.h"
#include "desktop/renderers/Renderers.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SystemTexts.h"

namespace tq::desktop {

namespace {

// Shared by the navigation bar and the toolbar.
constexpr int kBarHeight = 44;
// Margin on each side of the navigation title.
constexpr int kTitleRoom = 8;

// Only close and action have icons here. Other system items fall through to a title or an empty
// label.
const char* iconOf(SystemBarItem item) {
    switch (item) {
        case SystemBarItem::close: return "window-close-symbolic";
        case SystemBarItem::action: return "send-to-symbolic";
        default: return nullptr;
    }
}

// In the interface language, as the platform's own words are.
std::optional<std::string> titleOf(SystemBarItem item) {
    // Only done and cancel have words of their own; any other item without an image, icon or title
    // gets an empty label.
    switch (item) {
        case SystemBarItem::done: return systemText(SystemText::done);
        case SystemBarItem::cancel: return systemText(SystemText::cancel);
        default: return std::nullopt;
    }
}

// Removes children from the front until none is left; bars rebuild their items from scratch on
// each sync.
void clear(GtkWidget* box) {
    while (GtkWidget* child = gtk_widget_get_first_child(box)) gtk_box_remove(GTK_BOX(box), child);
}

// One bar button item as a button; spaces as room.
GtkWidget* itemWidget(const std::shared_ptr<BarButtonItem>& item, Images& images) {
    // Both kinds of space are boxes at least 8 wide; only a flexible one expands, pushing the
    // items beside it apart.
    if (item->systemItem() == SystemBarItem::flexibleSpace || item->systemItem() == SystemBarItem::fixedSpace) {
        GtkWidget* space = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
        gtk_widget_set_hexpand(space, item->systemItem() == SystemBarItem::flexibleSpace);
        gtk_widget_set_size_request(space, 8, -1);
        return space;
    }
    GtkWidget* button = gtk_button_new();
    gtk_widget_add_css_class(button, "tq-bar-button");
    // A popover anchored at the item points at this button.
    g_object_set_data(G_OBJECT(button), kBarItemKey, item.get());
    // An image wins over a system icon, which wins over a title. An image with no texture falls
    // through to the icon, then the title.
    GdkTexture* texture = item->image() ? images.texture(*item->image()) : nullptr;
    if (texture) {
        GtkWidget* picture = partPicture(GDK_PAINTABLE(texture));
        gtk_picture_set_can_shrink(GTK_PICTURE(picture), TRUE);
        gtk_picture_set_content_fit(GTK_PICTURE(picture), GTK_CONTENT_FIT_CONTAIN);
        gtk_widget_set_size_request(picture, 26, 26);
        gtk_button_set_child(GTK_BUTTON(button), picture);
    } else if (const char* icon = iconOf(item->systemItem())) {
        gtk_button_set_icon_name(GTK_BUTTON(button), icon);
    } else {
        std::string title = item->title();
        // The item's own title comes before the system item's words.
        if (title.empty()) title = titleOf(item->systemItem()).value_or("");
        gtk_button_set_label(GTK_BUTTON(button), title.c_str());
    }
    gtk_widget_set_sensitive(button, item->isEnabled());
    setAccessibleName(button, barItemName(*item));
    std::weak_ptr<BarButtonItem> weak = item;
    // Holds the item weakly, so a click after it is freed does nothing.
    onTap(button, [weak] {
        if (auto i = weak.lock()) i->tap();
    });
    return button;
}


// The back button's title as a bar shows it: the previous screen's title, or, where the bar has no
// room for it beside the screen's title, the platform's "Back", or else the arrow alone. The three
// are laid out as one: as wide as the whole title when there is room, as narrow as the arrow at
// least, showing the longest that fits.
void measureBackTitle(GtkWidget* holder, GtkOrientation orientation, int, int* minimum, int* natural, int* minimumBaseline,
                      int* naturalBaseline) {
    *minimum = *natural = 0;
    *minimumBaseline = *naturalBaseline = -1;
    // Measures every child at its natural size, whatever the holder is offered.
    for (GtkWidget* child = gtk_widget_get_first_child(holder); child; child = gtk_widget_get_next_sibling(child)) {
        int childNatural = 0;
        gtk_widget_measure(child, orientation, -1, nullptr, &childNatural, nullptr, nullptr);
        if (orientation == GTK_ORIENTATION_VERTICAL) {
            *minimum = std::max(*minimum, childNatural);
            *natural = std::max(*natural, childNatural);
        } else {
            // Natural is the first child's width (the full title), and minimum ends as the last
            // child's (the arrow). For labels 120, 60 and 12 wide, the holder asks for 12 to 120.
            if (child == gtk_widget_get_first_child(holder)) *natural = childNatural;
            *minimum = childNatural;  // the last, shortest
        }
    }
}

// Shows the first label whose natural width fits, in the order full title, "Back", arrow, and
// falls back to the arrow when none fits. With 120, 60 and 12 and a width of 70, "‹ Back" is
// shown.
void allocateBackTitle(GtkWidget* holder, int width, int height, int baseline) {
    GtkWidget* shown = gtk_widget_get_last_child(holder);
    for (GtkWidget* child = gtk_widget_get_first_child(holder); child; child = gtk_widget_get_next_sibling(child)) {
        int childNatural = 0;
        gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, nullptr, &childNatural, nullptr, nullptr);
        if (childNatural <= width) {
            shown = child;
            break;
        }
    }
    for (GtkWidget* child = gtk_widget_get_first_child(holder); child; child = gtk_widget_get_next_sibling(child)) {
        // Hidden children neither draw nor take input; only the shown one gets the allocation.
        gtk_widget_set_child_visible(child, child == shown);
    }
    const GtkAllocation all{0, 0, width, height};
    gtk_widget_size_allocate(shown, &all, baseline);
}

GtkWidget* backButton(const std::string& title) {
    GtkWidget* holder = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    const std::string full = "\u2039 " + title;
    // The order matters: measure and allocate both expect the longest label first and the arrow
    // last.
    for (const std::string& text : {full, "\u2039 " + systemText(SystemText::back), std::string("\u2039")}) {
        GtkWidget* label = gtk_label_new(text.c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        // The button reads its whole title: the three drawings of it, the arrow's too, are not read.
        setAccessibleHidden(label, true);
        gtk_box_append(GTK_BOX(holder), label);
    }
    // The custom layout replaces the box's own, so the three labels overlap in one place instead
    // of lying side by side.
    gtk_widget_set_layout_manager(holder, gtk_custom_layout_new(nullptr, measureBackTitle, allocateBackTitle));
    GtkWidget* button = gtk_button_new();
    gtk_button_set_child(GTK_BUTTON(button), holder);
    return button;
}

}  // namespace

// Null and hidden items are skipped; the rest are appended in the order given.
void fillBarItems(GtkWidget* box, const std::vector<std::shared_ptr<BarButtonItem>>& items, Images& images) {
    for (const auto& item : items) {
        if (item && !item->isHidden()) gtk_box_append(GTK_BOX(box), itemWidget(item, images));
    }
}

namespace {

// start holds the back button and left items, title the centred title, end the right items.
struct NavigationBarParts {
    GtkWidget* bar;
    GtkWidget* start;
    GtkWidget* title;
    GtkWidget* end;
};

class NavigationBarRenderer : public Renderer {
public:
    const char* kind() const override { return "NavigationBar"; }
    // The bar is drawn from its navigation controller's top screen, not from its subviews.
    bool mirrorsSubviews(const View&) const override { return false; }
    void create(Node& node, View&, Mirror&) const override {
        auto parts = std::make_shared<NavigationBarParts>();
        parts->bar = gtk_center_box_new();
        gtk_widget_add_css_class(parts->bar, "tq-navigation-bar");
        gtk_widget_set_size_request(parts->bar, -1, kBarHeight);
        parts->start = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
        parts->end = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
        parts->title = gtk_label_new("");
        gtk_label_set_ellipsize(GTK_LABEL(parts->title), PANGO_ELLIPSIZE_END);
        // Room between the title and the back button's title, and its focus outline.
        gtk_widget_set_margin_start(parts->title, kTitleRoom);
        gtk_widget_set_margin_end(parts->title, kTitleRoom);
        gtk_widget_add_css_class(parts->title, "tq-navigation-title");
        gtk_center_box_set_start_widget(GTK_CENTER_BOX(parts->bar), parts->start);
        gtk_center_box_set_center_widget(GTK_CENTER_BOX(parts->bar), parts->title);
        gtk_center_box_set_end_widget(GTK_CENTER_BOX(parts->bar), parts->end);
        viewWidgetSetContent(node.widget, parts->bar);
        // Kept on the node so sync can find the boxes and title again.
        node.parts = parts;
    }
    void sync(Node& node, View& view, Mirror& mirror) const override {
        auto& bar = static_cast<NavigationBar&>(view);
        auto& parts = partsOf<NavigationBarParts>(node);
        // Both item boxes are emptied and rebuilt on each sync; the title label is reused.
        clear(parts.start);
        clear(parts.end);
        auto* nav = mirror.navigationControllerOf(bar);
        auto top = nav ? nav->topViewController() : nullptr;
        // With no navigation controller or no top screen, the title is blanked and hidden from
        // assistive tools, and no buttons are added.
        if (!top) {
            gtk_label_set_text(GTK_LABEL(parts.title), "");
            setAccessibleHidden(parts.title, true);
            return;
        }
        auto& item = top->navigationItem();
        std::string title = item.title();
        // A title view that is a Label replaces the item's title; any other title view leaves the
        // title as it is.
        if (auto* label = dynamic_cast<Label*>(item.titleView().get())) title = label->text();
        gtk_label_set_text(GTK_LABEL(parts.title), title.c_str());
        setAccessibleHidden(parts.title, title.empty());
        setAccessibleName(parts.title, titleName(title));
        if (bar.titleTextAttributes() && bar.titleTextAttributes()->foregroundColor) {
            // A coloured title is drawn in the 17-point semibold system font; the list is unreffed
            // here because the label keeps its own reference.
            PangoAttrList* attributes = textAttributes(Font::system(17, FontWeight::semibold),
                                                       bar.titleTextAttributes()->foregroundColor);
            gtk_label_set_attributes(GTK_LABEL(parts.title), attributes);
            pango_attr_list_unref(attributes);
        }
        // Only a bar with a tint gets a new look.
        if (bar.barTintColor()) {
            viewWidgetSetLook(node.widget, ViewLook{bar.barTintColor(), 0, 0, std::nullopt});
        }
        const bool back = nav->isBackButtonShown();
        if (back) {
            const std::string backTitle = nav->backButtonTitle();
            GtkWidget* button = backButton(backTitle);
            gtk_widget_add_css_class(button, "tq-bar-button");
            // Named so it can be matched as #back.
            gtk_widget_set_name(button, "back");
            // Read as its whole title, however short it is drawn, without the arrow.
            setAccessibleName(button, backTitle.empty() ? systemText(SystemText::back) : backTitle);
            // Held weakly through the navigation controller's own weak_from_this and cast back on
            // tap, so a click after it is freed does nothing.
            std::weak_ptr<ViewController> weak = nav->weak_from_this();
            onTap(button, [weak] {
                if (auto n = std::dynamic_pointer_cast<NavigationController>(weak.lock())) n->tapBackButton();
            });
            gtk_box_append(GTK_BOX(parts.start), button);
        }
        // Left items follow the back button only when they supplement it; otherwise the back
        // button takes their place.
        if (!back || item.leftItemsSupplementBackButton()) fillBarItems(parts.start, item.leftBarButtonItems(), mirror.images());
        // Right items run from the trailing edge inwards.
        auto right = item.rightBarButtonItems();
        // Items {a, b} are appended as b, a, so a ends up rightmost.
        std::reverse(right.begin(), right.end());
        fillBarItems(parts.end, right, mirror.images());
    }
};

// Shares the navigation bar's look and height, and lays its items out left to right as given.
class ToolbarRenderer : public Renderer {
public:
    const char* kind() const override { return "Toolbar"; }
    bool mirrorsSubviews(const View&) const override { return false; }
    void create(Node& node, View&, Mirror&) const override {
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
        gtk_widget_add_css_class(box, "tq-navigation-bar");
        gtk_widget_set_size_request(box, -1, kBarHeight);
        viewWidgetSetContent(node.widget, box);
    }
    void sync(Node& node, View& view, Mirror& mirror) const override {
        // The box set as the content in create is read back here, so the toolbar needs no parts of
        // its own.
        GtkWidget* box = viewWidgetState(node.widget).content;
        clear(box);
        fillBarItems(box, static_cast<Toolbar&>(view).items(), mirror.images());
    }
};

}  // namespace

// One static renderer serves every navigation bar node.
const Renderer& navigationBarRenderer() {
    static const NavigationBarRenderer r;
    return r;
}
// One static renderer serves every toolbar node.
const Renderer& toolbarRenderer() {
    static const ToolbarRenderer r;
    return r;
}

}  // namespace tq::desktop
