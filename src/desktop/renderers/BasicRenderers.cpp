// Plain views, labels, pictures, buttons and the spinner.
#include <algorithm>
#include <cmath>
#include <memory>

#include "desktop/Images.h"
#include "desktop/Mirror.h"
#include "desktop/Signals.h"
#include "desktop/Text.h"
#include "desktop/ViewWidget.h"
#include "desktop/renderers/Renderers.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace tq::desktop {

namespace {

GtkContentFit fitFor(ContentMode mode) {
    switch (mode) {
        case ContentMode::scaleAspectFit: return GTK_CONTENT_FIT_CONTAIN;
        case ContentMode::scaleAspectFill: return GTK_CONTENT_FIT_COVER;
        case ContentMode::scaleToFill: return GTK_CONTENT_FIT_FILL;
        default: return GTK_CONTENT_FIT_SCALE_DOWN;
    }
}

void showPicture(GtkPicture* picture, Images& images, const std::optional<Image>& image) {
    GdkPaintable* shown = image ? images.picture(*image) : nullptr;
    if (shown != gtk_picture_get_paintable(picture)) gtk_picture_set_paintable(picture, shown);
    gtk_widget_set_visible(GTK_WIDGET(picture), shown != nullptr);
}

// A picture is read through what holds it (a button's name, a row's texts), not on its own.
GtkWidget* newPicture() {
    GtkWidget* picture = GTK_WIDGET(g_object_new(GTK_TYPE_PICTURE, "accessible-role", GTK_ACCESSIBLE_ROLE_NONE, nullptr));
    gtk_picture_set_can_shrink(GTK_PICTURE(picture), TRUE);
    return picture;
}

// Whether a plain view draws nothing and holds nothing: no colour, no border, no subview.
bool drawsNothing(const View& view) {
    const bool coloured = view.backgroundColor() && view.backgroundColor()->alpha > 0;
    const bool bordered = view.borderWidth() > 0 && (!view.borderColor() || view.borderColor()->alpha > 0);
    return !coloured && !bordered && view.subviews().empty();
}

class ViewRenderer : public Renderer {
public:
    const char* kind() const override { return "View"; }
    void sync(Node& node, View& view, Mirror&) const override {
        // An empty view that nothing listens to lets clicks through to what a person sees beneath
        // it (the map under the clear strip left for the bar's background), as a picture does.
        if (drawsNothing(view) && view.gestureRecognizers().empty()) gtk_widget_set_can_target(node.widget, FALSE);
    }
};

class LabelRenderer : public Renderer {
public:
    const char* kind() const override { return "Label"; }
    void create(Node& node, View&, Mirror&) const override {
        GtkWidget* label = gtk_label_new("");
        gtk_widget_set_overflow(label, GTK_OVERFLOW_HIDDEN);
        viewWidgetSetContent(node.widget, label);
    }
    void sync(Node& node, View& view, Mirror&) const override {
        auto& l = static_cast<Label&>(view);
        auto* label = GTK_LABEL(viewWidgetState(node.widget).content);
        if (l.text() != gtk_label_get_text(label)) gtk_label_set_text(label, l.text().c_str());
        PangoAttrList* attributes = textAttributes(l.font(), l.textColor(), l.attributedText());
        gtk_label_set_attributes(label, attributes);
        pango_attr_list_unref(attributes);
        auto mode = l.attributedText() && l.attributedText()->lineBreakMode ? *l.attributedText()->lineBreakMode
                                                                           : l.lineBreakMode();
        applyLineRules(label, l.numberOfLines(), mode);
        auto alignment = l.attributedText() && l.attributedText()->alignment ? *l.attributedText()->alignment
                                                                            : l.textAlignment();
        applyAlignment(label, alignment);
    }
};

class ImageViewRenderer : public Renderer {
public:
    const char* kind() const override { return "ImageView"; }
    void create(Node& node, View&, Mirror&) const override {
        // Read as a picture where the screen says what it shows (a picture of words); otherwise
        // not read at all (see describeView).
        GtkWidget* picture = GTK_WIDGET(g_object_new(GTK_TYPE_PICTURE, "accessible-role", GTK_ACCESSIBLE_ROLE_IMG, nullptr));
        gtk_picture_set_can_shrink(GTK_PICTURE(picture), TRUE);
        viewWidgetSetContent(node.widget, picture);
    }
    void sync(Node& node, View& view, Mirror& mirror) const override {
        auto& imageView = static_cast<ImageView&>(view);
        auto* picture = GTK_PICTURE(viewWidgetState(node.widget).content);
        gtk_picture_set_content_fit(picture, fitFor(view.contentMode()));
        // A hidden picture (the other orientation's background, say) is decoded when it shows:
        // showing it is a change of its own, which brings it here again.
        if (view.isHidden()) return;
        showPicture(picture, mirror.images(), imageView.image());
        // A picture that nothing listens to lets clicks through to what lies below it (the map
        // under the compass), as a picture view takes no touches on the device.
        if (view.gestureRecognizers().empty() && view.subviews().empty()) gtk_widget_set_can_target(node.widget, FALSE);
    }
};

// How the button's image view, when a screen made one, fits its picture; read without making one.
std::optional<ContentMode> imageModeOf(const Button& button) {
    for (const auto& child : button.subviews()) {
        if (auto* image = dynamic_cast<const ImageView*>(child.get())) return image->contentMode();
    }
    return std::nullopt;
}

// The title label a screen made to style the title (its number of lines), read without making one.
const Label* titleLabelOf(const Button& button) {
    for (const auto& child : button.subviews()) {
        if (auto* label = dynamic_cast<const Label*>(child.get())) return label;
    }
    return nullptr;
}

// A title on one line, cut with an ellipsis where the button is too narrow; on more lines where
// the screen lets its title label take them, each line centred as the button centres its title.
void applyTitleLines(GtkLabel* label, const Label* titleLabel) {
    if (titleLabel && titleLabel->numberOfLines() != 1) {
        applyLineRules(label, titleLabel->numberOfLines(), titleLabel->lineBreakMode());
        gtk_label_set_justify(label, GTK_JUSTIFY_CENTER);
        return;
    }
    gtk_label_set_wrap(label, FALSE);
    gtk_label_set_lines(label, -1);
    gtk_label_set_ellipsize(label, PANGO_ELLIPSIZE_END);
    gtk_label_set_single_line_mode(label, FALSE);
    gtk_label_set_justify(label, GTK_JUSTIFY_LEFT);
}

struct ButtonParts {
    GtkWidget* button;
    GtkWidget* picture;
    GtkWidget* label;
    // The button draws a look of its own over its whole frame (a colour, a border, a background
    // picture), or nothing at all (a clear button over what it stands for): it takes clicks all over.
    bool clickableAllOver = true;
};

// The smallest area a finger aims at: a button drawn smaller takes clicks around it up to this size.
constexpr double kFingertip = 44;
// How strongly a disabled button draws its picture.
constexpr double kDisabledPictureOpacity = 0.4;

// One side of a button's clickable part: what it draws along that side, grown to a fingertip,
// within the frame's `side`, and as much shorter than the side as makes an even margin, so that
// centred in the frame it draws its content on the very pixels the whole frame would.
double clickableSide(double drawn, int side) {
    int length = std::min(side, int(std::ceil(std::max(drawn, kFingertip) - 0.001)));
    if ((side - length) % 2 != 0) ++length;
    return length;
}

// What a button's title draws in its frame: its natural size on one line, or, where it may wrap
// and does not fit, its lines as the frame's width breaks them.
Size titleDrawn(const ButtonParts& parts, Size frame) {
    int minimum = 0, natural = 0;
    gtk_widget_measure(parts.button, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &natural, nullptr, nullptr);
    Size drawn{double(natural), 0};
    auto* label = GTK_LABEL(parts.label);
    if (gtk_label_get_wrap(label) && natural > frame.width && frame.width >= 1) {
        PangoLayout* layout = pango_layout_copy(gtk_label_get_layout(label));
        pango_layout_set_width(layout, int(frame.width) * PANGO_SCALE);
        PangoRectangle logical;
        pango_layout_get_pixel_extents(layout, nullptr, &logical);
        g_object_unref(layout);
        drawn.width = std::min(double(logical.width), frame.width);
    }
    gtk_widget_measure(parts.button, GTK_ORIENTATION_VERTICAL, int(frame.width), &minimum, &natural, nullptr, nullptr);
    drawn.height = natural;
    return drawn;
}

// Where a button takes clicks inside its frame: all over, or, where it only draws a picture or
// only a title, what it draws, centred as drawn and grown to a fingertip where the frame has room.
Rect clickArea(const ButtonParts& parts, Size frame) {
    const bool picture = gtk_widget_get_visible(parts.picture), title = gtk_widget_get_visible(parts.label);
    GdkPaintable* paintable = picture ? gtk_picture_get_paintable(GTK_PICTURE(parts.picture)) : nullptr;
    // Picture and title share the frame between them: placed closer, they would be drawn elsewhere.
    if (parts.clickableAllOver || (paintable && title) || (!paintable && !title)) {
        return Rect(0, 0, frame.width, frame.height);
    }
    Size drawn;
    if (paintable) {
        const double width = gdk_paintable_get_intrinsic_width(paintable), height = gdk_paintable_get_intrinsic_height(paintable);
        double scale = width > 0 && height > 0 ? std::min(frame.width / width, frame.height / height) : 1;
        if (gtk_picture_get_content_fit(GTK_PICTURE(parts.picture)) != GTK_CONTENT_FIT_CONTAIN) scale = std::min(scale, 1.0);
        drawn = {width * scale, height * scale};
    } else {
        drawn = titleDrawn(parts, frame);
    }
    const int frameWidth = int(std::lround(frame.width)), frameHeight = int(std::lround(frame.height));
    const double width = clickableSide(drawn.width, frameWidth), height = clickableSide(drawn.height, frameHeight);
    return Rect((frameWidth - width) / 2, (frameHeight - height) / 2, width, height);
}

// A button draws its picture and title from its state; the title label and image view the tree
// may hold are not drawn again.
class ButtonRenderer : public Renderer {
public:
    const char* kind() const override { return "Button"; }
    bool mirrorsSubviews(const View&) const override { return false; }
    void create(Node& node, View& view, Mirror&) const override {
        auto parts = std::make_shared<ButtonParts>();
        parts->button = gtk_button_new();
        gtk_widget_add_css_class(parts->button, "tq-button");
        // The button reads as one control, named by the mirror: its picture and title are its parts.
        GtkWidget* box = GTK_WIDGET(g_object_new(GTK_TYPE_BOX, "orientation", GTK_ORIENTATION_HORIZONTAL, "spacing", 4,
                                                 "accessible-role", GTK_ACCESSIBLE_ROLE_NONE, nullptr));
        gtk_widget_set_halign(box, GTK_ALIGN_FILL);
        gtk_widget_set_valign(box, GTK_ALIGN_FILL);
        parts->picture = newPicture();
        gtk_widget_set_hexpand(parts->picture, TRUE);
        gtk_widget_set_vexpand(parts->picture, TRUE);
        parts->label = gtk_label_new("");
        gtk_widget_set_hexpand(parts->label, TRUE);
        gtk_box_append(GTK_BOX(box), parts->picture);
        gtk_box_append(GTK_BOX(box), parts->label);
        gtk_button_set_child(GTK_BUTTON(parts->button), box);
        std::weak_ptr<Button> weak = std::static_pointer_cast<Button>(view.shared_from_this());
        onTap(parts->button, [weak] {
            if (auto button = weak.lock()) button->tap();
        });
        viewWidgetSetContent(node.widget, parts->button);
        std::weak_ptr<ButtonParts> weakParts = parts;
        viewWidgetState(node.widget).contentArea = [weakParts](Size frame) {
            auto p = weakParts.lock();
            return p ? clickArea(*p, frame) : Rect(0, 0, frame.width, frame.height);
        };
        node.parts = parts;
    }
    void sync(Node& node, View& view, Mirror& mirror) const override {
        auto& b = static_cast<Button&>(view);
        auto& parts = partsOf<ButtonParts>(node);
        auto styled = b.currentAttributedTitle();
        std::string title = b.currentTitle();
        auto* label = GTK_LABEL(parts.label);
        if (title != gtk_label_get_text(label)) gtk_label_set_text(label, title.c_str());
        applyTitleLines(label, titleLabelOf(b));
        auto color = b.titleColor(b.state());
        if (!color) color = b.tintColor() ? b.tintColor() : std::optional<Color>(kTintBlue);
        PangoAttrList* attributes = textAttributes(Font::system(15), color, styled);
        gtk_label_set_attributes(label, attributes);
        pango_attr_list_unref(attributes);
        gtk_widget_set_visible(parts.label, !title.empty());
        // The picture, else the background picture stretched over the button.
        auto image = b.currentImage();
        const bool background = !image || !mirror.images().texture(*image);
        if (background) image = b.currentBackgroundImage();
        // As on the device, a button's picture is drawn at its own size (smaller when it has not the
        // room), never blown up past its pixels, unless the screen asks its image view to fit it.
        const bool fitted = !background && imageModeOf(b) == ContentMode::scaleAspectFit;
        gtk_picture_set_content_fit(GTK_PICTURE(parts.picture), background ? GTK_CONTENT_FIT_FILL
                                                                : fitted   ? GTK_CONTENT_FIT_CONTAIN
                                                                           : GTK_CONTENT_FIT_SCALE_DOWN);
        showPicture(GTK_PICTURE(parts.picture), mirror.images(), image);
        // As on the device, a disabled button draws its picture dimmed, unless it was given one
        // for that state.
        const bool ownDisabledPicture = background ? b.backgroundImage(ControlState::disabled).has_value()
                                                   : b.image(ControlState::disabled).has_value();
        gtk_widget_set_opacity(parts.picture, b.isEnabled() || ownDisabledPicture ? 1.0 : kDisabledPictureOpacity);
        const bool ownLook = (b.backgroundColor() && b.backgroundColor()->alpha > 0) ||
                             (b.borderWidth() > 0 && b.borderColor()) || (background && image && mirror.images().texture(*image));
        const bool allOver = ownLook || (title.empty() && !gtk_widget_get_visible(parts.picture));
        if (allOver != parts.clickableAllOver) gtk_widget_queue_allocate(node.widget);  // a colour alone places nothing
        parts.clickableAllOver = allOver;
        gtk_widget_set_sensitive(parts.button, b.isEnabled());
        gtk_widget_set_focusable(parts.button, b.isEnabled());
    }
};

class ActivityIndicatorRenderer : public Renderer {
public:
    const char* kind() const override { return "ActivityIndicatorView"; }
    void create(Node& node, View&, Mirror&) const override {
        GtkWidget* spinner = gtk_spinner_new();
        gtk_widget_set_size_request(spinner, 20, 20);
        viewWidgetSetContent(node.widget, spinner);
    }
    void sync(Node& node, View& view, Mirror&) const override {
        auto& indicator = static_cast<ActivityIndicatorView&>(view);
        gtk_spinner_set_spinning(GTK_SPINNER(viewWidgetState(node.widget).content), indicator.isAnimating());
    }
};

}  // namespace

const Renderer& viewRenderer() {
    static const ViewRenderer r;
    return r;
}
const Renderer& labelRenderer() {
    static const LabelRenderer r;
    return r;
}
const Renderer& imageViewRenderer() {
    static const ImageViewRenderer r;
    return r;
}
const Renderer& buttonRenderer() {
    static const ButtonRenderer r;
    return r;
}
const Renderer& activityIndicatorRenderer() {
    static const ActivityIndicatorRenderer r;
    return r;
}

}  // namespace tq::desktop
