#include "desktop/input/Accessibility.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <set>
#include <string_view>

#include "desktop/Mirror.h"
#include "desktop/ViewWidget.h"
#include "desktop/input/FocusGeometry.h"
#include "desktop/presenters/Presenters.h"
#include "platform/map/MapAnnotation.h"
#include "platform/media/PanoramaView.h"
#include "platform/media/VideoPlayer.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageScrollView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutRules.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Slider.h"
#include "platform/ui/StarRatingView.h"
#include "platform/ui/SystemTexts.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/web/WebView.h"

namespace tq::desktop {

namespace {

GQuark nameKey() {
    static const GQuark key = g_quark_from_static_string("tq-accessible-name");
    return key;
}

GQuark descriptionKey() {
    static const GQuark key = g_quark_from_static_string("tq-accessible-description");
    return key;
}

GQuark hiddenKey() {
    static const GQuark key = g_quark_from_static_string("tq-accessible-hidden");
    return key;
}

// Sets a text property of `widget` when it differs from the one set last (kept under `key`). An
// empty one is set too: with none, GTK would give the widget's class name.
void setTextProperty(GtkWidget* widget, GtkAccessibleProperty property, GQuark key, const std::string& text) {
    const auto* shown = static_cast<const char*>(g_object_get_qdata(G_OBJECT(widget), key));
    if (shown && text == shown) return;
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget), property, text.c_str(), -1);
    g_object_set_qdata_full(G_OBJECT(widget), key, g_strdup(text.c_str()), g_free);
}


// What a title of signs alone does.
std::string signWord(const std::string& title) {
    if (title == "+") return systemText(SystemText::zoomIn);
    if (title == "-" || title == "\u2212") return systemText(SystemText::zoomOut);
    return "";
}

// A text that says something in words, or nothing.
std::string withWords(const std::string& text) { return hasWords(text) ? text : ""; }

bool shown(const View& view) { return !view.isHidden() && view.alpha() >= 0.01; }

std::string trimmed(std::string text) {
    const auto space = [](unsigned char c) { return std::isspace(c); };
    while (!text.empty() && space(text.back())) text.pop_back();
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), space));
    return text;
}

// The text a label shows, when it is shown and says something.
std::string labelText(const View& view) {
    const auto* label = dynamic_cast<const Label*>(&view);
    if (!label || !shown(view)) return "";
    std::string text = trimmed(label->text());
    return hasWords(text) ? text : "";
}

std::string fieldText(const TextField& field) {
    if (!field.text().empty()) return field.text();
    return field.attributedPlaceholder() ? field.attributedPlaceholder()->text : field.placeholder();
}

void join(std::string& line, const std::string& text) {
    if (text.empty()) return;
    if (!line.empty()) line += ", ";
    line += text;
}

// The texts shown in `view` and below it, in the tree's order: labels, fields, ratings.
void collectTexts(const View& view, std::string& line) {
    if (!shown(view)) return;
    if (auto* rating = dynamic_cast<const StarRatingView*>(&view)) return join(line, ratingText(rating->displayedRating(), rating->maxRating()));
    if (auto* field = dynamic_cast<const TextField*>(&view)) return join(line, trimmed(fieldText(*field)));
    join(line, labelText(view));
    for (const auto& child : view.subviews()) collectTexts(*child, line);
}

// The caption of a button drawn in a column of its own with it (a picture with its words under it).
std::string captionOf(const Button& button) {
    const View* column = button.superview();
    if (!column || column->subviews().size() != 2) return "";
    for (const auto& other : column->subviews()) {
        if (other.get() != &button) return labelText(*other);
    }
    return "";
}

// The texts of what a button lies over: the views before it, placed by the layout rules in its
// holder at `room`, whose rectangle holds its middle.
std::string textsUnder(const Button& button, Size room) {
    const View* holder = button.superview();
    if (!holder) return "";
    const auto layout = layoutContainer(*holder, room);
    auto placed = [&](const View* view) -> std::optional<Rect> {
        for (const auto& child : layout.children) {
            if (child.child == view) return child.rect;
        }
        return std::nullopt;
    };
    const auto at = placed(&button);
    if (!at) return "";
    const Point middle{at->origin.x + at->width() / 2, at->origin.y + at->height() / 2};
    std::string line;
    for (const auto& other : holder->subviews()) {
        if (other.get() == &button) break;
        const auto r = placed(other.get());
        if (r && middle.x >= r->origin.x && middle.x <= r->origin.x + r->width() && middle.y >= r->origin.y &&
            middle.y <= r->origin.y + r->height()) {
            collectTexts(*other, line);
        }
    }
    return line;
}

// The widget a screen reader meets for a view's control: the GTK control the view widget holds,
// or the view widget itself.
GtkWidget* controlOf(GtkWidget* widget) {
    GtkWidget* content = viewWidgetState(widget).content;
    if (content && (GTK_IS_BUTTON(content) || GTK_IS_RANGE(content) || GTK_IS_SWITCH(content) || GTK_IS_ENTRY(content))) {
        return content;
    }
    return widget;
}

std::string ownLabel(const View& view) { return view.accessibilityLabel(); }

// The picture an image scroll view draws, inside its scrolled window.
GtkWidget* zoomedPicture(GtkWidget* widget) {
    if (GTK_IS_PICTURE(widget)) return widget;
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
        if (GtkWidget* found = zoomedPicture(child)) return found;
    }
    return nullptr;
}

template <class... Names>
std::string firstOf(const Names&... names) {
    std::string found;
    ((found.empty() ? void(found = trimmed(names())) : void()), ...);
    return found;
}

}  // namespace

bool hasWords(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (std::isalpha(byte)) return true;
            ++i;
            continue;
        }
        const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        char32_t code = byte & (length == 4 ? 0x07 : length == 3 ? 0x0F : 0x1F);
        for (int k = 1; k < length && i + k < text.size(); ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (!((code >= 0xA0 && code <= 0xBF) || (code >= 0x2000 && code <= 0x2BFF))) return true;
        i += length;
    }
    return false;
}

GtkAccessibleRole accessibleRoleOf(const View& view) {
    if (dynamic_cast<const TableViewCell*>(&view)) return GTK_ACCESSIBLE_ROLE_LIST_ITEM;
    if (dynamic_cast<const TableView*>(&view)) return GTK_ACCESSIBLE_ROLE_LIST;
    if (dynamic_cast<const WebView*>(&view)) return GTK_ACCESSIBLE_ROLE_DOCUMENT;
    if (dynamic_cast<const StarRatingView*>(&view)) return GTK_ACCESSIBLE_ROLE_IMG;
    if (dynamic_cast<const PanoramaView*>(&view)) return GTK_ACCESSIBLE_ROLE_IMG;
    return GTK_ACCESSIBLE_ROLE_GROUP;
}

void setAccessibleName(GtkWidget* widget, const std::string& name) {
    setTextProperty(widget, GTK_ACCESSIBLE_PROPERTY_LABEL, nameKey(), name);
}

void setAccessibleDescription(GtkWidget* widget, const std::string& description) {
    setTextProperty(widget, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, descriptionKey(), description);
}

void setAccessibleSelected(GtkWidget* widget, bool selected) {
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_SELECTED, selected, -1);
}

void setAccessibleChecked(GtkWidget* widget, std::optional<bool> checked) {
    if (!checked) {
        gtk_accessible_reset_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_CHECKED);
        return;
    }
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_CHECKED,
                                *checked ? GTK_ACCESSIBLE_TRISTATE_TRUE : GTK_ACCESSIBLE_TRISTATE_FALSE, -1);
}

void setAccessibleExpanded(GtkWidget* widget, std::optional<bool> expanded) {
    if (!expanded) {
        gtk_accessible_reset_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_EXPANDED);
        return;
    }
    gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_EXPANDED, *expanded, -1);
}

void setAccessibleHidden(GtkWidget* widget, bool hidden) {
    const bool wasHidden = g_object_get_qdata(G_OBJECT(widget), hiddenKey());
    g_object_set_qdata(G_OBJECT(widget), hiddenKey(), GINT_TO_POINTER(hidden));
    // Told each time: GTK tells a widget shown again (a picture once its image is in) as read again.
    if (hidden) {
        gtk_accessible_update_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_HIDDEN, TRUE, -1);
    } else if (wasHidden) {
        // Only a change is told: a widget never hidden is left as GTK made it.
        gtk_accessible_reset_state(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_STATE_HIDDEN);
    }
}

GtkWidget* partPicture(GdkPaintable* paintable) {
    return GTK_WIDGET(g_object_new(GTK_TYPE_PICTURE, "paintable", paintable, "accessible-role", GTK_ACCESSIBLE_ROLE_NONE, nullptr));
}

std::string pictureWord(const std::optional<Image>& picture) {
    if (!picture || picture->source != Image::Source::bundle) return "";
    std::string name = picture->name;
    if (auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    static const std::pair<const char*, SystemText> words[] = {
        {"close", SystemText::close},           {"stepPrevious", SystemText::previous},
        {"stepNext", SystemText::next},         {"playContent", SystemText::play},
        {"audioplayer_play", SystemText::play}, {"pauseContent", SystemText::pause},
        {"audioplayer_pause", SystemText::pause}, {"system-action", SystemText::share},
        {"home", SystemText::home},             {"refresh", SystemText::refresh},
        {"search", SystemText::search},         {"magnifyingglass", SystemText::search},
        {"directions", SystemText::directions}, {"zoomNoHandle", SystemText::zoom},
        {"360White", SystemText::panorama},
    };
    for (const auto& [shown, word] : words) {
        if (name == shown) return systemText(word);
    }
    return "";
}

std::string buttonName(const Button& button, std::optional<Size> room) {
    const std::string title = trimmed(button.currentTitle());
    return firstOf([&] { return ownLabel(button); }, [&] { return withWords(title); }, [&] { return captionOf(button); },
                   [&] { return pictureWord(button.currentImage()); },
                   [&] { return pictureWord(button.currentBackgroundImage()); }, [&] { return signWord(title); },
                   [&] { return textsUnder(button, room ? *room : button.superview() ? button.superview()->frame().size : Size{}); });
}

std::string segmentName(const SegmentedControl& control, int segment) {
    return firstOf([&] { return control.accessibilityLabelForSegment(segment); },
                   [&] { return control.titleForSegment(segment).value_or(""); },
                   [&] { return pictureWord(control.imageForSegment(segment)); });
}

std::string barItemName(const BarButtonItem& item) {
    if (!item.title().empty()) return item.title();
    switch (item.systemItem()) {
        case SystemBarItem::done: return systemText(SystemText::done);
        case SystemBarItem::cancel: return systemText(SystemText::cancel);
        case SystemBarItem::close: return systemText(SystemText::close);
        case SystemBarItem::action: return systemText(SystemText::share);
        default: return pictureWord(item.image());
    }
}

std::string labelBeside(const View& control) {
    // Its own row first (before it, then after it), then the rows holding it, before them.
    const View* at = &control;
    for (int level = 0; level < 3 && at->superview(); ++level, at = at->superview()) {
        const auto& siblings = at->superview()->subviews();
        const auto self = std::find_if(siblings.begin(), siblings.end(), [&](const auto& v) { return v.get() == at; });
        for (auto it = self; it != siblings.begin();) {
            if (auto text = labelText(**--it); !text.empty()) return text;
        }
        if (level > 0 || self == siblings.end()) continue;
        for (auto it = std::next(self); it != siblings.end(); ++it) {
            if (auto text = labelText(**it); !text.empty()) return text;
        }
    }
    return "";
}

namespace {

// The heading a list is drawn under: the first text of the row just before it (a title beside
// its close button).
std::string headingAbove(const View& list) {
    const View* holder = list.superview();
    if (!holder) return "";
    const auto& siblings = holder->subviews();
    const auto self = std::find_if(siblings.begin(), siblings.end(), [&](const auto& v) { return v.get() == &list; });
    if (self == siblings.begin() || self == siblings.end()) return "";
    for (const auto& part : (*std::prev(self))->subviews()) {
        if (auto text = labelText(*part); !text.empty()) return text;
    }
    return "";
}

}  // namespace

std::string fieldName(const TextField& field) {
    return firstOf([&] { return ownLabel(field); },
                   [&] { return field.attributedPlaceholder() ? field.attributedPlaceholder()->text : field.placeholder(); },
                   [&] { return labelBeside(field); });
}

std::string rowName(const View& row) {
    std::string line;
    for (const auto& child : row.subviews()) collectTexts(*child, line);
    return line;
}

std::string ratingText(double rating, int stars) {
    return systemNumber(rating) + " " + systemText(SystemText::outOf) + " " + std::to_string(stars);
}

std::string titleName(const std::string& title) {
    const auto slash = title.find('/');
    const auto digits = [&](std::size_t from, std::size_t to) {
        return to > from && std::all_of(title.begin() + long(from), title.begin() + long(to), [](unsigned char c) { return std::isdigit(c); });
    };
    if (slash == std::string::npos || !digits(0, slash) || !digits(slash + 1, title.size())) return title;
    return title.substr(0, slash) + " " + systemText(SystemText::outOf) + " " + title.substr(slash + 1);
}

std::string pinName(const MapAnnotation& pin) {
    const std::string number = pin.subtitle().value_or(""), title = pin.title().value_or("");
    if (number.empty()) return title;
    // A title that starts with the number ("3 - Old Town") says it once.
    std::string name = title;
    if (name.rfind(number, 0) == 0) {
        name.erase(0, number.size());
        name.erase(0, name.find_first_not_of(" -:."));
        if (name.find_first_not_of(" -:.") == std::string::npos) name.clear();
    }
    return systemText(SystemText::point) + " " + number + (name.empty() ? "" : ", " + name);
}

std::string pageName(const WebView& page) {
    return firstOf([&] { return ownLabel(page); }, [&] { return labelBeside(page); });
}

void nameAlert(GtkWidget* card, GtkWidget* title, GtkWidget* message) {
    if (title) gtk_accessible_update_relation(GTK_ACCESSIBLE(card), GTK_ACCESSIBLE_RELATION_LABELLED_BY, title, nullptr, -1);
    if (message) {
        gtk_accessible_update_relation(GTK_ACCESSIBLE(card), GTK_ACCESSIBLE_RELATION_DESCRIBED_BY, message, nullptr, -1);
        setAccessibleDescription(card, trimmed(gtk_label_get_text(GTK_LABEL(message))));
    }
    gtk_accessible_update_property(GTK_ACCESSIBLE(card), GTK_ACCESSIBLE_PROPERTY_MODAL, TRUE, -1);
}

// ---- Views the mirror draws

void describeView(GtkWidget* widget, const View& view) {
    // A label without a text says nothing (GTK would read its class).
    if (auto* label = dynamic_cast<const Label*>(&view)) {
        if (GtkWidget* text = viewWidgetState(widget).content) setAccessibleHidden(text, label->text().empty());
        return;
    }
    if (auto* button = dynamic_cast<const Button*>(&view)) {
        // What it lies over is placed where its holder's widget now is.
        GtkWidget* holder = gtk_widget_get_parent(widget);
        std::optional<Size> room;
        if (holder && gtk_widget_get_width(holder) > 0) room = Size{double(gtk_widget_get_width(holder)), double(gtk_widget_get_height(holder))};
        return setAccessibleName(controlOf(widget), buttonName(*button, room));
    }
    if (auto* field = dynamic_cast<const TextField*>(&view)) return setAccessibleName(controlOf(widget), fieldName(*field));
    if (dynamic_cast<const Slider*>(&view) || dynamic_cast<const Switch*>(&view)) {
        return setAccessibleName(controlOf(widget), firstOf([&] { return ownLabel(view); }, [&] { return labelBeside(view); }));
    }
    if (auto* page = dynamic_cast<const WebView*>(&view)) {
        // The engine's own widget, where the focus goes inside the page, reads the same.
        const std::string name = pageName(*page);
        if (GtkWidget* engine = viewWidgetState(widget).content) setAccessibleName(engine, name);
        return setAccessibleName(widget, name);
    }
    if (dynamic_cast<const ActivityIndicatorView*>(&view)) {
        // A spinner only shows that something is under way; the screen says what.
        if (GtkWidget* spinner = viewWidgetState(widget).content) setAccessibleHidden(spinner, true);
        return;
    }
    if (dynamic_cast<const ImageView*>(&view) || dynamic_cast<const VideoPlayerLayer*>(&view)) {
        // A picture (or a video's frames) is read only where the screen says what it shows.
        if (GtkWidget* picture = viewWidgetState(widget).content) {
            const std::string name = trimmed(ownLabel(view));
            setAccessibleHidden(picture, name.empty());
            setAccessibleName(picture, name);
        }
        return;
    }
    if (dynamic_cast<const PanoramaView*>(&view)) {
        // The view is the picture read; the area it is drawn on is not read beside it.
        if (GtkWidget* area = viewWidgetState(widget).content) setAccessibleHidden(area, true);
        return setAccessibleName(widget, firstOf([&] { return ownLabel(view); }, [] { return systemText(SystemText::panorama); }));
    }
    if (dynamic_cast<const ImageScrollView*>(&view)) {
        // The picture a person zooms is the screen's subject: read by what the screen calls it.
        if (GtkWidget* picture = zoomedPicture(widget)) {
            const std::string name = trimmed(ownLabel(view));
            setAccessibleHidden(picture, name.empty());
            setAccessibleName(picture, name);
        }
        return;
    }
    if (dynamic_cast<const TableView*>(&view)) {
        return setAccessibleName(widget, firstOf([&] { return ownLabel(view); }, [&] { return labelBeside(view); },
                                                 [&] { return headingAbove(view); }));
    }
    if (dynamic_cast<const SegmentedControl*>(&view)) {
        if (GtkWidget* tabs = viewWidgetState(widget).content) setAccessibleName(tabs, firstOf([&] { return ownLabel(view); }, [&] { return labelBeside(view); }));
        return;
    }
    if (auto* rating = dynamic_cast<const StarRatingView*>(&view)) {
        // The stars are drawn, not read: the view reads its value.
        if (GtkWidget* stars = viewWidgetState(widget).content) setAccessibleHidden(stars, true);
        return setAccessibleName(widget, ratingText(rating->displayedRating(), rating->maxRating()));
    }
    if (auto* cell = dynamic_cast<const TableViewCell*>(&view)) {
        setAccessibleName(widget, firstOf([&] { return ownLabel(view); }, [&] { return rowName(view); }));
        setAccessibleSelected(widget, cell->isSelected());
        setAccessibleChecked(widget, cell->accessoryType() == CellAccessoryType::checkmark ? std::optional<bool>(true)
                                                                                           : std::nullopt);
    }
}

void describeAround(const std::vector<const View*>& changed, Mirror& mirror) {
    std::set<const View*> again;
    for (const View* view : changed) {
        // A row reads its texts; a control reads the label beside it, or the caption under it.
        for (const View* above = view->superview(); above; above = above->superview()) {
            if (dynamic_cast<const TableViewCell*>(above)) {
                again.insert(above);
                break;
            }
        }
        if ((!dynamic_cast<const Label*>(view) && !dynamic_cast<const TextField*>(view)) || !view->superview()) continue;
        for (const auto& sibling : view->superview()->subviews()) {
            if (sibling.get() != view && dynamic_cast<const Control*>(sibling.get())) again.insert(sibling.get());
        }
    }
    for (const View* view : again) {
        if (GtkWidget* widget = mirror.widgetFor(*view)) describeView(widget, *view);
    }
}

// ---- What a layer on top covers

namespace {

// Whether a click at the middle of the part of `widget` in sight reaches it; one scrolled wholly
// out of sight is reached once a scroll brings it. A disabled control is reached where it lies.
bool reachedByClick(GtkWidget* widget, GtkWidget* window) {
    const graphene_rect_t part = partInSight(widget, window);
    if (part.size.width < 1 || part.size.height < 1) return gtk_widget_get_ancestor(widget, GTK_TYPE_SCROLLED_WINDOW);
    GtkWidget* picked = gtk_widget_pick(window, part.origin.x + part.size.width / 2, part.origin.y + part.size.height / 2,
                                        GTK_PICK_INSENSITIVE);
    return contains(widget, picked);
}

bool isControl(GtkWidget* widget) {
    return GTK_IS_BUTTON(widget) || GTK_IS_RANGE(widget) || GTK_IS_SWITCH(widget) || GTK_IS_ENTRY(widget);
}

bool holds(const graphene_rect_t& outer, const graphene_rect_t& inner) {
    constexpr float kSlack = 1;
    return inner.origin.x >= outer.origin.x - kSlack && inner.origin.y >= outer.origin.y - kSlack &&
           inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width + kSlack &&
           inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height + kSlack;
}

// A view drawn over its earlier siblings that takes their touches: shown, and touchable.
bool covers(GtkWidget* widget) {
    return gtk_widget_get_mapped(widget) && gtk_widget_get_can_target(widget) && gtk_widget_get_opacity(widget) >= 0.01;
}

}  // namespace

CoveredContent::CoveredContent(GtkWindow* window, Mirror& mirror, Presenters& presenters,
                               std::function<GtkWidget*()> topLayer, std::function<std::vector<GtkWidget*>()> layers)
    : window_(window), mirror_(mirror), presenters_(presenters), topLayer_(std::move(topLayer)), layers_(std::move(layers)) {
    g_weak_ref_init(&frameClock_, nullptr);
}

CoveredContent::~CoveredContent() {
    if (gpointer clock = g_weak_ref_get(&frameClock_)) {
        g_signal_handler_disconnect(clock, afterPaint_);
        g_object_unref(clock);
    }
    g_weak_ref_clear(&frameClock_);
    for (GWeakRef* ref : hidden_) {
        g_weak_ref_clear(ref);
        delete ref;
    }
}

void CoveredContent::sync() {
    changed_ = true;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(window_));
    if (!clock) return;  // not shown yet: the next flush asks again
    gpointer followed = g_weak_ref_get(&frameClock_);
    if (followed != clock) {
        if (followed) g_signal_handler_disconnect(followed, afterPaint_);
        afterPaint_ = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](CoveredContent* self) {
                                                   if (self->changed_) self->update();
                                               }),
                                               this);
        g_weak_ref_set(&frameClock_, clock);
    }
    if (followed) g_object_unref(followed);
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
}

std::vector<GtkWidget*> CoveredContent::covered() const {
    std::vector<GtkWidget*> found;
    GtkWidget* top = topLayer_();
    GtkWidget* window = GTK_WIDGET(window_);
    if (presenters_.dialog()) {
        for (GtkWidget* layer : layers_()) found.push_back(layer);
    }
    // The views beside the path from the root to the top layer: the screens under the top one,
    // or, under a dialog, the whole screen.
    for (GtkWidget* at = top; at && at != window; at = gtk_widget_get_parent(at)) {
        GtkWidget* parent = gtk_widget_get_parent(at);
        for (GtkWidget* w = parent ? gtk_widget_get_first_child(parent) : nullptr; w; w = gtk_widget_get_next_sibling(w)) {
            if (w != at && isViewWidget(w) && gtk_widget_get_visible(w)) found.push_back(w);
        }
    }
    // On the top layer: what a panel wholly covers, and each control a click does not reach.
    std::function<void(GtkWidget*)> visit = [&](GtkWidget* widget) {
        if (!gtk_widget_get_mapped(widget) || GTK_IS_SCROLLBAR(widget)) return;
        const bool row = isViewWidget(widget) && std::dynamic_pointer_cast<TableViewCell>(mirror_.viewFor(widget));
        const bool page = isViewWidget(widget) && std::dynamic_pointer_cast<WebView>(mirror_.viewFor(widget));
        if ((row || page || isControl(widget)) && !reachedByClick(widget, window)) {
            found.push_back(widget);
            return;
        }
        if (isControl(widget) || page) return;
        std::vector<GtkWidget*> children;
        for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c)) children.push_back(c);
        std::vector<bool> under(children.size(), false);
        for (std::size_t i = children.size(); i-- > 1;) {
            graphene_rect_t over;
            if (!isViewWidget(children[i]) || !covers(children[i]) || !gtk_widget_compute_bounds(children[i], widget, &over)) {
                continue;
            }
            for (std::size_t j = 0; j < i; ++j) {
                graphene_rect_t bounds;
                if (!under[j] && isViewWidget(children[j]) && gtk_widget_get_mapped(children[j]) &&
                    gtk_widget_compute_bounds(children[j], widget, &bounds) && holds(over, bounds)) {
                    under[j] = true;
                }
            }
        }
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (under[i]) {
                found.push_back(children[i]);
            } else {
                visit(children[i]);
            }
        }
    };
    if (top) visit(top);
    return found;
}

void CoveredContent::update() {
    changed_ = false;
    const auto now = covered();
    // What is no longer covered goes back into the tree; what went drops out of the list.
    std::vector<GWeakRef*> kept;
    std::set<GtkWidget*> already;
    for (GWeakRef* ref : hidden_) {
        auto* widget = static_cast<GtkWidget*>(g_weak_ref_get(ref));
        if (widget && std::find(now.begin(), now.end(), widget) != now.end()) {
            kept.push_back(ref);
            already.insert(widget);
        } else {
            if (widget) setAccessibleHidden(widget, false);
            g_weak_ref_clear(ref);
            delete ref;
        }
        if (widget) g_object_unref(widget);
    }
    hidden_ = std::move(kept);
    for (GtkWidget* widget : now) {
        if (already.count(widget)) continue;
        setAccessibleHidden(widget, true);
        auto* ref = new GWeakRef;
        g_weak_ref_init(ref, widget);
        hidden_.push_back(ref);
    }
}

}  // namespace tq::desktop
