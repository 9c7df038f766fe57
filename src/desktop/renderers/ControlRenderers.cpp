// Segmented controls, sliders, switches, text fields and star ratings.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "desktop/Images.h"
#include "desktop/Mirror.h"
#include "desktop/input/Accessibility.h"
#include "desktop/input/PointerInput.h"
#include "desktop/Signals.h"
#include "desktop/Text.h"
#include "desktop/ViewWidget.h"
#include "desktop/renderers/Renderers.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/StarRatingView.h"
#include "platform/ui/TextField.h"

namespace tq::desktop {

namespace {

// Casts without a check, so the view must really be a T and must already be owned by a shared_ptr,
// or shared_from_this throws. Handlers hold the weak pointer, so a widget's signal never keeps its
// view alive, and each handler locks it and does nothing once the view is gone.
template <class T>
std::weak_ptr<T> weakOf(View& view) {
    return std::static_pointer_cast<T>(view.shared_from_this());
}

// Index i of `buttons` is segment i. `looks` holds one entry per segment at the time of the last
// rebuild, and sync compares against it.
struct SegmentParts {
    GtkWidget* box = nullptr;
    std::vector<GtkWidget*> buttons;
    std::vector<std::string> looks;  // what each segment showed when its button was made
};

// Shows the view's selection on the segments' toggle buttons.
void showSelection(SegmentParts& parts, const SegmentedControl& control) {
    // Exactly one button is active when selectedSegmentIndex names a segment. When it is -1 or
    // past the end, none is active. A segment is clickable only if both the whole control and that
    // segment are enabled.
    for (std::size_t i = 0; i < parts.buttons.size(); ++i) {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(parts.buttons[i]), int(i) == control.selectedSegmentIndex());
        setAccessibleSelected(parts.buttons[i], int(i) == control.selectedSegmentIndex());
        gtk_widget_set_sensitive(parts.buttons[i], control.isEnabled() && control.isEnabledForSegment(int(i)));
    }
}

// One toggle button per segment, kept while the segments keep their titles and pictures, so that a
// segment keeps the keyboard focus across a change of selection.
class SegmentedControlRenderer : public Renderer {
public:
    const char* kind() const override { return "SegmentedControl"; }
    // Answers false for every view, since the segment buttons are built here from the control's
    // own data.
    bool mirrorsSubviews(const View&) const override { return false; }
    void create(Node& node, View&, Mirror&) const override {
        auto parts = std::make_shared<SegmentParts>();
        // Read as a row of tabs, the one chosen selected.
        parts->box = GTK_WIDGET(g_object_new(GTK_TYPE_BOX, "orientation", GTK_ORIENTATION_HORIZONTAL, "accessible-role",
                                             GTK_ACCESSIBLE_ROLE_TAB_LIST, nullptr));
        // The "linked" class draws the buttons as one joined strip. Homogeneous gives every
        // segment the same width.
        gtk_widget_add_css_class(parts->box, "linked");
        gtk_box_set_homogeneous(GTK_BOX(parts->box), TRUE);
        gtk_widget_set_valign(parts->box, GTK_ALIGN_CENTER);
        viewWidgetSetContent(node.widget, parts->box);
        node.parts = parts;
    }
    // Each segment gets a key string, and the buttons are rebuilt only when a key changes. For
    // titles "Day" and "Week" the keys are {"title Day", "title Week"}. A change of selection
    // leaves them equal, so the same buttons stay and keep focus.
    void sync(Node& node, View& view, Mirror& mirror) const override {
        auto& control = static_cast<SegmentedControl&>(view);
        auto& parts = partsOf<SegmentParts>(node);
        std::vector<std::string> looks;
        for (int i = 0; i < control.numberOfSegments(); ++i) {
            auto image = control.imageForSegment(i);
            GdkTexture* texture = image ? mirror.images().texture(*image) : nullptr;
            // A picture is keyed by its texture's address, so a new texture object for the same
            // image still forces a rebuild. A missing title keys as "title " with nothing after
            // it.
            looks.push_back(texture ? "picture " + std::to_string(reinterpret_cast<std::uintptr_t>(texture))
                                    : "title " + control.titleForSegment(i).value_or(""));
        }
        // Passes the node's own shared_ptr, not `parts`, so the tap handlers built in rebuild can
        // hold a weak pointer to these parts.
        if (looks != parts.looks) rebuild(std::static_pointer_cast<SegmentParts>(node.parts), control, mirror);
        // Stored after rebuild, which reads the control directly and never this vector.
        parts.looks = std::move(looks);
        // Runs after any rebuild so that freshly made buttons show the selection and enabled state
        // at once.
        showSelection(parts, control);
    }

private:
    static void rebuild(const std::shared_ptr<SegmentParts>& self, SegmentedControl& control, Mirror& mirror) {
        auto& parts = *self;
        while (GtkWidget* child = gtk_widget_get_first_child(parts.box)) gtk_box_remove(GTK_BOX(parts.box), child);
        parts.buttons.clear();
        auto weak = weakOf<SegmentedControl>(control);
        for (int i = 0; i < control.numberOfSegments(); ++i) {
            GtkWidget* button = GTK_WIDGET(g_object_new(GTK_TYPE_TOGGLE_BUTTON, "accessible-role", GTK_ACCESSIBLE_ROLE_TAB, nullptr));
            setAccessibleName(button, segmentName(control, i));
            // The same test as the keys in sync: a picture that yields a texture wins, otherwise
            // the title is shown. A picture that gives no texture therefore falls back to text.
            GdkTexture* texture = control.imageForSegment(i) ? mirror.images().texture(*control.imageForSegment(i)) : nullptr;
            if (texture) {
                GtkWidget* picture = partPicture(GDK_PAINTABLE(texture));
                gtk_picture_set_can_shrink(GTK_PICTURE(picture), TRUE);
                gtk_widget_set_size_request(picture, 20, 20);
                gtk_button_set_child(GTK_BUTTON(button), picture);
            } else {
                GtkWidget* label = gtk_label_new(control.titleForSegment(i).value_or("").c_str());
                gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
                gtk_button_set_child(GTK_BUTTON(button), label);
            }
            // A click, Space or Return goes to `select`; the view decides, and the buttons show
            // its selection again at once (a refused tap must not leave a segment pressed).
            std::weak_ptr<SegmentParts> weakParts = self;
            // `i` is captured by value so each button selects its own segment. The weak pointers
            // leave the control and the parts free to go away before the button does.
            onTap(button, [weak, i, weakParts] {
                auto c = weak.lock();
                auto shown = weakParts.lock();
                if (!c || !shown) return;
                c->select(i);
                showSelection(*shown, *c);
            });
            gtk_box_append(GTK_BOX(parts.box), button);
            parts.buttons.push_back(button);
        }
    }
};

// `handler` is the id of the value-changed connection, kept so sync can block it while it sets the
// range itself.
struct SliderParts {
    GtkWidget* scale;
    gulong handler = 0;
};

class SliderRenderer : public Renderer {
public:
    const char* kind() const override { return "Slider"; }
    bool mirrorsSubviews(const View&) const override { return false; }
    void create(Node& node, View& view, Mirror&) const override {
        auto parts = std::make_shared<SliderParts>();
        // A placeholder range of 0 to 1; every sync replaces it with the slider's own limits.
        parts->scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 1, 0.001);
        gtk_scale_set_draw_value(GTK_SCALE(parts->scale), FALSE);
        gtk_widget_set_valign(parts->scale, GTK_ALIGN_CENTER);
        // A slider is moved by dragging its knob, as a finger does; the wheel over it scrolls the
        // page that holds it.
        takeWheel(parts->scale, false);
        auto weak = weakOf<Slider>(view);
        GtkWidget* scale = parts->scale;
        // Every move of the knob by the person reports the new value, narrowed to float, through
        // moveTo.
        parts->handler = onSignal(scale, "value-changed", [weak, scale] {
            if (auto s = weak.lock()) s->moveTo(float(gtk_range_get_value(GTK_RANGE(scale))));
        });
        viewWidgetSetContent(node.widget, parts->scale);
        node.parts = parts;
    }
    void sync(Node& node, View& view, Mirror&) const override {
        auto& slider = static_cast<Slider&>(view);
        auto& parts = partsOf<SliderParts>(node);
        // Blocked so that setting the range, which can clamp and change the value, and setting the
        // value itself are not reported back as moves by the person.
        withHandlerBlocked(parts.scale, parts.handler, [&] {
            // Guards against an empty or inverted range. With minimum 5 and maximum 3, high
            // becomes 5 and top becomes 6, so the scale runs from 5 to 6 instead of collapsing.
            double low = slider.minimumValue(), high = std::max(slider.maximumValue(), slider.minimumValue());
            const double top = high > low ? high : low + 1;
            gtk_range_set_range(GTK_RANGE(parts.scale), low, top);
            // An arrow moves the thumb by a tenth of the range: a step a person sees.
            gtk_range_set_increments(GTK_RANGE(parts.scale), (top - low) / 10, (top - low) / 4);
            // GtkRange clamps the value into the range just set, so a value outside it shows at
            // the nearer end.
            gtk_range_set_value(GTK_RANGE(parts.scale), slider.value());
        });
        gtk_widget_set_sensitive(parts.scale, slider.isEnabled());
    }
};

// `handler` is the state-set connection, blocked while sync writes the view's state into the
// switch.
struct SwitchParts {
    GtkWidget* toggle;
    gulong handler = 0;
};

class SwitchRenderer : public Renderer {
public:
    const char* kind() const override { return "Switch"; }
    bool mirrorsSubviews(const View&) const override { return false; }
    void create(Node& node, View& view, Mirror&) const override {
        auto parts = std::make_shared<SwitchParts>();
        parts->toggle = gtk_switch_new();
        gtk_widget_set_halign(parts->toggle, GTK_ALIGN_START);
        gtk_widget_set_valign(parts->toggle, GTK_ALIGN_CENTER);
        // A heap copy owned by the signal connection; the destroy notify passed with it deletes
        // the copy when the connection goes away.
        auto* weak = new std::weak_ptr<Switch>(weakOf<Switch>(view));
        parts->handler = g_signal_connect_data(
            parts->toggle, "state-set", G_CALLBACK(+[](GtkSwitch*, gboolean, gpointer data) -> gboolean {
                if (auto s = static_cast<std::weak_ptr<Switch>*>(data)->lock()) s->toggle();
                // Returning TRUE stops GTK from committing the new state itself, so the switch
                // only moves when the view's own state says so.
                return TRUE;  // the view's state comes back at the next sync
            }),
            weak, +[](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<Switch>*>(data); }, GConnectFlags(0));
        viewWidgetSetContent(node.widget, parts->toggle);
        node.parts = parts;
    }
    void sync(Node& node, View& view, Mirror&) const override {
        auto& toggle = static_cast<Switch&>(view);
        auto& parts = partsOf<SwitchParts>(node);
        withHandlerBlocked(parts.toggle, parts.handler, [&] {
            // Both the position and the state are set, so the switch does not sit between them.
            // The block keeps either write from calling toggle again.
            gtk_switch_set_active(GTK_SWITCH(parts.toggle), toggle.isOn());
            gtk_switch_set_state(GTK_SWITCH(parts.toggle), toggle.isOn());
        });
        gtk_widget_set_sensitive(parts.toggle, toggle.isEnabled());
    }
};

// `changed` is the id kept so that writing the view's text into the entry is not reported back as
// typing.
struct TextFieldParts {
    GtkWidget* entry;
    gulong changed = 0;
};

// The picture a field's left view shows: the view itself, or the picture it holds (a container
// that keeps the picture off the field's edge).
const ImageView* leftPicture(const View* view) {
    // Searches depth first and returns the first ImageView that has an image. An ImageView without
    // one ends the search on that branch, and its children are not looked at. A hidden view hides
    // everything under it.
    if (!view || view->isHidden()) return nullptr;
    if (auto* picture = dynamic_cast<const ImageView*>(view)) return picture->image() ? picture : nullptr;
    for (const auto& child : view->subviews()) {
        if (const ImageView* picture = leftPicture(child.get())) return picture;
    }
    return nullptr;
}

// The picture GTK draws a field's leading icon with.
GtkWidget* leftIconImage(GtkWidget* entry) {
    for (GtkWidget* child = gtk_widget_get_first_child(entry); child; child = gtk_widget_get_next_sibling(child)) {
        // The entry's leading icon is the image child carrying the "left" class.
        if (GTK_IS_IMAGE(child) && gtk_widget_has_css_class(child, "left")) return child;
    }
    return nullptr;
}

// The label GTK draws a field's placeholder with (named "placeholder" inside the entry's text).
GtkWidget* placeholderLabel(GtkWidget* entry) {
    for (GtkWidget* text = gtk_widget_get_first_child(entry); text; text = gtk_widget_get_next_sibling(text)) {
        // The placeholder label sits one level down, inside the entry's GtkText child, so only
        // text children are searched.
        if (!GTK_IS_TEXT(text)) continue;
        for (GtkWidget* child = gtk_widget_get_first_child(text); child; child = gtk_widget_get_next_sibling(child)) {
            if (GTK_IS_LABEL(child) && std::string(gtk_widget_get_css_name(child)) == "placeholder") return child;
        }
    }
    return nullptr;
}

// The placeholder in the font and colour the field gives it.
void stylePlaceholder(GtkWidget* entry, const TextField& field) {
    GtkWidget* label = placeholderLabel(entry);
    if (!label) return;
    const auto& styled = field.attributedPlaceholder();
    if (!styled) {
        // Clears any attributes from an earlier attributed placeholder, so the plain one draws in
        // the default look.
        gtk_label_set_attributes(GTK_LABEL(label), nullptr);
        return;
    }
    // The font falls back to the field's font. The colour comes only from the attributed
    // placeholder.
    PangoAttrList* attributes = textAttributes(styled->font ? styled->font : field.font(), styled->foregroundColor, styled);
    gtk_label_set_attributes(GTK_LABEL(label), attributes);
    pango_attr_list_unref(attributes);
}

class TextFieldRenderer : public Renderer {
public:
    const char* kind() const override { return "TextField"; }
    bool mirrorsSubviews(const View&) const override { return false; }
    void create(Node& node, View& view, Mirror&) const override {
        auto parts = std::make_shared<TextFieldParts>();
        parts->entry = gtk_entry_new();
        gtk_widget_set_valign(parts->entry, GTK_ALIGN_CENTER);
        auto weak = weakOf<TextField>(view);
        GtkWidget* entry = parts->entry;
        // Each edit hands the whole current text to typeText, not just the change.
        parts->changed = onSignal(entry, "changed", [weak, entry] {
            if (auto f = weak.lock()) f->typeText(gtk_editable_get_text(GTK_EDITABLE(entry)));
        });
        onSignal(entry, "activate", [weak] {
            if (auto f = weak.lock()) f->pressReturn();
        });
        // When the entry gains focus by click or Tab, the view becomes first responder, unless it
        // already is, so focus set by sync does not ask again.
        GtkEventController* focus = gtk_event_controller_focus_new();
        auto* holder = new std::weak_ptr<TextField>(weak);
        g_signal_connect_data(focus, "enter", G_CALLBACK(+[](GtkEventControllerFocus*, gpointer data) {
                                  if (auto f = static_cast<std::weak_ptr<TextField>*>(data)->lock()) {
                                      if (!f->isFirstResponder()) f->becomeFirstResponder();
                                  }
                              }),
                              holder, +[](gpointer data, GClosure*) { delete static_cast<std::weak_ptr<TextField>*>(data); },
                              GConnectFlags(0));
        gtk_widget_add_controller(entry, focus);
        viewWidgetSetContent(node.widget, entry);
        node.parts = parts;
    }
    void sync(Node& node, View& view, Mirror& mirror) const override {
        auto& field = static_cast<TextField&>(view);
        auto& parts = partsOf<TextFieldParts>(node);
        GtkEntry* entry = GTK_ENTRY(parts.entry);
        // The text is written only when it differs, so a sync made while the person types does not
        // replace their text. The block keeps the write from coming back through typeText.
        if (field.text() != gtk_editable_get_text(GTK_EDITABLE(entry))) {
            withHandlerBlocked(entry, parts.changed, [&] { gtk_editable_set_text(GTK_EDITABLE(entry), field.text().c_str()); });
        }
        // The attributed placeholder's text wins over the plain placeholder.
        std::string placeholder = field.attributedPlaceholder() ? field.attributedPlaceholder()->text : field.placeholder();
        gtk_entry_set_placeholder_text(entry, placeholder.c_str());
        // Styled after the text is set, so the label that is looked up is the one now showing this
        // placeholder.
        stylePlaceholder(parts.entry, field);
        const ImageView* left = field.isLeftViewShown() ? leftPicture(field.leftView().get()) : nullptr;
        // With no left picture, or one that gives no texture, `icon` is null and the leading icon
        // is removed.
        GdkTexture* icon = left ? mirror.images().texture(*left->image()) : nullptr;
        gtk_entry_set_icon_from_paintable(entry, GTK_ENTRY_ICON_PRIMARY, GDK_PAINTABLE(icon));
        if (GtkWidget* image = icon ? leftIconImage(parts.entry) : nullptr) {
            // `left` is known to be set here, because `icon` is only non-null when it is. The icon
            // is sized to the left view's frame width, cut to whole pixels.
            gtk_image_set_pixel_size(GTK_IMAGE(image), int(left->frame().width()));
        }
        gtk_widget_set_sensitive(parts.entry, field.isEnabled());
        // The keyboard focus follows first responder (the entry's own text part holds it). Grabbing it
        // again while it is there would select the whole text, and the next key would replace it.
        GtkRoot* root = gtk_widget_get_root(parts.entry);
        GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
        const bool focused = focus && (focus == parts.entry || gtk_widget_is_ancestor(focus, parts.entry));
        // Focus is only grabbed once the entry is mapped; before that a later sync tries again.
        if (field.isFirstResponder() && !focused && gtk_widget_get_mapped(parts.entry)) {
            gtk_widget_grab_focus(parts.entry);
        } else if (!field.isFirstResponder() && focused) {
            gtk_root_set_focus(root, nullptr);  // the keyboard went away
        }
    }
};

// Stars drawn from the displayed rating; touches go to StarRatingView::touch.
class StarRatingRenderer : public Renderer {
public:
    const char* kind() const override { return "StarRatingView"; }
    void create(Node& node, View& view, Mirror&) const override {
        GtkWidget* area = gtk_drawing_area_new();
        // Asks for a 100 by 20 area, which fits five stars of 20 pixels each.
        gtk_widget_set_size_request(area, 100, 20);
        // Owned by the draw function and deleted by its destroy notify when the area lets go of
        // it.
        auto* weak = new std::weak_ptr<StarRatingView>(weakOf<StarRatingView>(view));
        gtk_drawing_area_set_draw_func(
            GTK_DRAWING_AREA(area),
            +[](GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data) {
                auto stars = static_cast<std::weak_ptr<StarRatingView>*>(data)->lock();
                // A max rating of zero or less draws nothing, which also avoids dividing by zero
                // below.
                if (!stars || stars->maxRating() <= 0) return;
                const int count = stars->maxRating();
                // Each star gets a square cell: the area's width shared between the stars, but no
                // taller than the area. At 100 by 20 with 5 stars, size is 20.
                const double size = std::min(double(width) / count, double(height));
                const double filled = stars->displayedRating();
                for (int i = 0; i < count; ++i) {
                    // Stars are laid out from the left edge. With a size of 20, star 0 is centred
                    // at x 10 with an outer radius of 9 and an inner radius of 4.05.
                    const double cx = size * (i + 0.5), cy = height / 2.0, outer = size * 0.45, inner = outer * 0.45;
                    auto star = [&] {
                        cairo_new_path(cr);
                        // Ten points alternating outer and inner radius, 36 degrees apart,
                        // starting straight up, make a five-pointed star.
                        for (int p = 0; p < 10; ++p) {
                            double r = p % 2 ? inner : outer, a = -M_PI / 2 + p * M_PI / 5;
                            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
                        }
                        cairo_close_path(cr);
                    };
                    star();
                    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
                    cairo_fill(cr);
                    // The filled part of the star: its left `part`, clipped before the star is
                    // traced again (clipping consumes the path).
                    const double part = std::clamp(filled - i, 0.0, 1.0);
                    if (part > 0) {
                        cairo_save(cr);
                        cairo_new_path(cr);
                        cairo_rectangle(cr, cx - outer, cy - outer, 2 * outer * part, 2 * outer);
                        cairo_clip(cr);
                        star();
                        cairo_set_source_rgb(cr, 1.0, 0.72, 0.0);
                        cairo_fill(cr);
                        cairo_restore(cr);
                    }
                    // The outline is traced last, so it sits over both the grey and the gold fill.
                    star();
                    cairo_set_source_rgb(cr, 0.8, 0.55, 0.0);
                    cairo_set_line_width(cr, 1);
                    cairo_stroke(cr);
                }
            },
            weak, +[](gpointer data) { delete static_cast<std::weak_ptr<StarRatingView>*>(data); });
        auto touch = weakOf<StarRatingView>(view);
        // A finger slid along the stars rates where it leaves them: a drag counts too.
        onClick(
            area,
            [touch, area](double x, double) {
                auto stars = touch.lock();
                if (!stars || stars->maxRating() <= 0) return;
                const double size = std::min(double(gtk_widget_get_width(area)) / stars->maxRating(),
                                             double(gtk_widget_get_height(area)));
                if (size > 0) stars->touch(x / size);
            },
            false, true);
        viewWidgetSetContent(node.widget, area);
    }
    // Drawing reads the rating live from the view, so sync only has to ask for a redraw.
    void sync(Node& node, View&, Mirror&) const override { gtk_widget_queue_draw(viewWidgetState(node.widget).content); }
};

}  // namespace

// Each renderer is a single function-local static, made on first call and shared by every node.
// Per-node state lives in node.parts, never in the renderer.
const Renderer& segmentedControlRenderer() {
    static const SegmentedControlRenderer r;
    return r;
}
const Renderer& sliderRenderer() {
    static const SliderRenderer r;
    return r;
}
const Renderer& switchRenderer() {
    static const SwitchRenderer r;
    return r;
}
const Renderer& textFieldRenderer() {
    static const TextFieldRenderer r;
    return r;
}
const Renderer& starRatingRenderer() {
    static const StarRatingRenderer r;
    return r;
}

}  // namespace tq::desktop
