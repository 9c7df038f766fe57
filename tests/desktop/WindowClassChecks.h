#pragma once

// The class checks on the window as drawn now, each a function that gathers what it needs from
// the widgets and the view tree and holds it to its rule:
//   1. `seeThroughFaults` (LayerOpacity.h): every layer drawn over another is opaque;
//   2. `textFaults`: every text has room for its first line, nothing covers it, and it is not
//      cut with an ellipsis where its container has room for it whole;
//   3. `controlFaults`: every touchable control lies inside its room and outside the bars it is
//      not part of, and no two overlap;
//   4. `pictureFaults`: pictures are drawn at their file's proportions;
//   5. `scrollFaults`: a scrolling list or screen scrolled to its end shows its last row whole;
//   6. `turnFaults`: a screen that was under another during a turn is laid out as one laid out
//      fresh at the new orientation;
//   7. keyboard reach (KeyboardReach.h): Tab reaches what a click reaches, outlined, kept by a turn;
//   8. pointer reach (PointerReach.h);
//   9. the screen reader (AccessibleNames.h): what a click reaches is read with a role and a name,
//      and nothing a layer on top covers is read.
// Checks 2 to 5 look at what a person can reach now: the dialog shown, else the screen on top
// (with its navigation bar), and the keyboard's toolbar.

#include <cxxabi.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ClassChecks.h"
#include "KnownFaults.h"
#include "LayoutChecks.h"
#include "CoveredControls.h"
#include "desktop/DesktopWindow.h"
#include "desktop/KeyboardAccessory.h"
#include "desktop/input/KeyboardFocus.h"
#include "desktop/Mirror.h"
#include "desktop/ViewWidget.h"
#include "desktop/presenters/Presenters.h"
#include "desktop/renderers/Renderers.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageScrollView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"

namespace tq::test {

// ---------------------------------------------------------------------------------------------
// Names and places

// A class's name as the code writes it, without the project's namespace.
inline std::string kindName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string kind = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return kind.rfind("tq::", 0) == 0 ? kind.substr(4) : kind;
}

// A view as a person reading a fault would look for it: its outlet, else its kind and the nearest
// named view above it.
inline std::string viewName(const View& view) {
    if (!view.identifier().empty()) return view.identifier();
    const std::string kind = kindName(typeid(view));
    for (const View* v = view.superview(); v; v = v->superview()) {
        if (!v->identifier().empty()) return kind + " in " + v->identifier();
    }
    return kind;
}

inline Area areaOf(GtkWidget* widget, GtkWidget* in) {
    graphene_rect_t r;
    if (!widget || !gtk_widget_compute_bounds(widget, in, &r)) return {-1e6, -1e6, 0, 0};
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

inline Area intersection(const Area& a, const Area& b) {
    const double x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    return {x, y, std::max(0.0, std::min(a.right(), b.right()) - x), std::max(0.0, std::min(a.bottom(), b.bottom()) - y)};
}

inline bool isAncestorOrSelf(GtkWidget* ancestor, GtkWidget* widget) {
    return widget && ancestor && (widget == ancestor || gtk_widget_is_ancestor(widget, ancestor));
}

// The view a widget stands for, or the nearest one above it.
inline std::shared_ptr<View> owningView(desktop::Mirror& mirror, GtkWidget* widget) {
    for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w)) {
        if (auto view = mirror.viewFor(w)) return view;
    }
    return nullptr;
}

// Whether a person sees the widget at all: mapped, and not faded out along the way.
inline double drawnOpacity(GtkWidget* widget) {
    double opacity = 1;
    for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w)) opacity *= gtk_widget_get_opacity(w);
    return opacity;
}

// Whether `widget` is a map or the part holding it (MapRenderers.cpp): a pan brings what it
// cuts off at its edges into sight, as a scroll does.
inline bool isPannedMap(GtkWidget* widget) {
    GtkWidget* first = gtk_widget_get_first_child(widget);
    return std::string(gtk_widget_get_name(widget)) == "tq-map" || (first && std::string(gtk_widget_get_name(first)) == "tq-map");
}

// The part of `widget` not clipped by what holds it, in `stage` coordinates. Scrolled windows clip
// what is scrolled out of sight, and maps what is panned out of it; `throughScrolling` leaves them
// out, for what a scroll or a pan would bring.
inline Area unclippedArea(GtkWidget* widget, GtkWidget* stage, bool throughScrolling) {
    Area area = areaOf(widget, stage);
    bool scrolled = false;
    for (GtkWidget* w = gtk_widget_get_parent(widget); w && w != stage; w = gtk_widget_get_parent(w)) {
        if (throughScrolling && isPannedMap(w)) continue;
        const bool scrolls = GTK_IS_SCROLLED_WINDOW(w) || GTK_IS_VIEWPORT(w) ||
                             (desktop::isViewWidget(w) && desktop::viewWidgetState(w).scrollContent);
        // What holds the scroll clips where the scroll can bring the widget, not the widget.
        if (scrolled && throughScrolling) continue;
        scrolled = scrolled || scrolls;
        if (scrolls && throughScrolling) continue;
        if (scrolls || gtk_widget_get_overflow(w) == GTK_OVERFLOW_HIDDEN) area = intersection(area, areaOf(w, stage));
    }
    // The window clips too, unless a scroll can bring the widget into it.
    return scrolled && throughScrolling ? area : intersection(area, areaOf(stage, stage));
}

// Panels a screen shows over all its content, which take every touch meant for what lies beneath
// them while they show (a dimmed background, a help page).
inline bool isModalPanel(const View& view) {
    static const std::set<std::string> panels = {"popUpBG", "popUpOptions", "popUpHow"};
    return panels.count(view.identifier()) > 0;
}

// The widgets a person reaches now: the dialog shown, else the screen on top, or from the last
// modal panel it shows on (with what is drawn after it); and the keyboard's toolbar.
inline std::vector<GtkWidget*> reachableRoots(desktop::DesktopWindow& window) {
    GtkWidget* layer = window.keyboardFocus().topLayer();
    if (window.presenters().dialog()) return {layer};
    std::vector<GtkWidget*> roots = {layer};
    auto& mirror = window.mirror();
    std::function<void(View&)> visit = [&](View& view) {
        GtkWidget* w = mirror.widgetFor(view);
        if (!w || !gtk_widget_get_mapped(w) || view.isHidden() || view.alpha() < 0.01) return;
        if (isModalPanel(view) && view.superview()) {
            roots.clear();
            bool after = false;
            for (const auto& sibling : view.superview()->subviews()) {
                after = after || sibling.get() == &view;
                GtkWidget* sw = after ? mirror.widgetFor(*sibling) : nullptr;
                if (sw && gtk_widget_get_mapped(sw)) roots.push_back(sw);
            }
        }
        for (const auto& child : view.subviews()) visit(*child);
    };
    if (auto view = mirror.viewFor(layer)) visit(*view);
    if (GtkWidget* bar = window.keyboardAccessory().bar()) roots.push_back(bar);
    return roots;
}

// Every mapped widget under `roots` that `match` accepts, in drawing order.
template <class Match>
std::vector<GtkWidget*> mappedWidgets(const std::vector<GtkWidget*>& roots, const Match& match) {
    std::vector<GtkWidget*> found;
    std::function<void(GtkWidget*)> visit = [&](GtkWidget* w) {
        if (!gtk_widget_get_mapped(w) || !gtk_widget_get_child_visible(w)) return;
        if (match(w)) found.push_back(w);
        for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) visit(c);
    };
    for (GtkWidget* root : roots) {
        if (root) visit(root);
    }
    return found;
}

// ---------------------------------------------------------------------------------------------
// Pixels

// A picture's pixels, row by row, 4 bytes each (B, G, R, A, premultiplied).
struct Pixels {
    int width = 0, height = 0;
    std::vector<guchar> data;
    bool empty() const { return data.empty(); }
    const guchar* at(int x, int y) const { return &data[(std::size_t(y) * width + x) * 4]; }
};

inline Pixels pixelsOf(GdkTexture* texture) {
    Pixels p;
    if (!texture) return p;
    p.width = gdk_texture_get_width(texture);
    p.height = gdk_texture_get_height(texture);
    p.data.resize(std::size_t(p.width) * p.height * 4);
    gdk_texture_download(texture, p.data.data(), std::size_t(p.width) * 4);
    return p;
}

inline Pixels pixelsOfPng(const std::filesystem::path& png) {
    GdkTexture* texture = gdk_texture_new_from_filename(png.c_str(), nullptr);
    Pixels p = pixelsOf(texture);
    if (texture) g_object_unref(texture);
    return p;
}

// The widget drawn alone on nothing, at its size with its padding and border (a pixel a point):
// what it covers is opaque where alpha is full. `part` (in the widget's coordinates) draws only
// that part of it.
inline Pixels renderAlone(GtkWidget* widget, std::optional<graphene_rect_t> part = std::nullopt) {
    GtkNative* native = gtk_widget_get_native(widget);
    if (!native || !gtk_native_get_renderer(native)) return {};
    GdkPaintable* paintable = gtk_widget_paintable_new(widget);
    const int width = gdk_paintable_get_intrinsic_width(paintable), height = gdk_paintable_get_intrinsic_height(paintable);
    if (width <= 0 || height <= 0) {
        g_object_unref(paintable);
        return {};
    }
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gdk_paintable_snapshot(paintable, snapshot, width, height);
    g_object_unref(paintable);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    if (!node) return {};
    const graphene_rect_t viewport = part.value_or(GRAPHENE_RECT_INIT(0, 0, float(width), float(height)));
    GdkTexture* texture = gsk_renderer_render_texture(gtk_native_get_renderer(native), node, &viewport);
    gsk_render_node_unref(node);
    Pixels p = pixelsOf(texture);
    if (texture) g_object_unref(texture);
    return p;
}

// ---------------------------------------------------------------------------------------------
// Check 1 (every layer drawn over another is opaque) lives in LayerOpacity.h.

// ---------------------------------------------------------------------------------------------
// Check 2: texts have room, are not covered, and are not cut where there is room

inline std::string labelText(GtkWidget* label) {
    std::string text = gtk_label_get_text(GTK_LABEL(label));
    if (auto newline = text.find('\n'); newline != std::string::npos) text = text.substr(0, newline) + "…";
    if (text.size() > 40) {
        std::size_t cut = 40;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text = text.substr(0, cut) + "…";
    }
    return text;
}

inline std::string textName(desktop::Mirror& mirror, GtkWidget* label) {
    auto view = owningView(mirror, label);
    std::string holder = view ? viewName(*view) : "dialog";
    if (!view && gtk_widget_get_ancestor(label, GTK_TYPE_BOX) &&
        std::string(gtk_widget_get_name(gtk_widget_get_ancestor(label, GTK_TYPE_BOX))) == "tq-keyboard-accessory") {
        holder = "keyboard toolbar";
    }
    return holder + " \"" + labelText(label) + "\"";
}

// A line of the label's text, in stage coordinates (logical or ink extents).
inline Area textLines(GtkWidget* label, GtkWidget* stage, bool ink, bool firstOnly) {
    PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(label));
    PangoRectangle inkRect, logical;
    if (firstOnly) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
        if (!line) return {};
        PangoRectangle lineInk, lineLogical;
        pango_layout_line_get_pixel_extents(line, &lineInk, &lineLogical);
        // A line's extents are from its baseline; the first line's baseline lies this far down.
        const int baseline = pango_layout_get_baseline(layout) / PANGO_SCALE;
        inkRect = {lineInk.x, lineInk.y + baseline, lineInk.width, lineInk.height};
        logical = {lineLogical.x, lineLogical.y + baseline, lineLogical.width, lineLogical.height};
    } else {
        pango_layout_get_pixel_extents(layout, &inkRect, &logical);
    }
    int ox = 0, oy = 0;
    gtk_label_get_layout_offsets(GTK_LABEL(label), &ox, &oy);
    const PangoRectangle& r = ink ? inkRect : logical;
    const Area at = areaOf(label, stage);
    return {at.x + ox + r.x, at.y + oy + r.y, double(r.width), double(r.height)};
}

// Whether the pixels of the label's letters, drawn alone, show in the screenshot as they would
// through the opacity of what holds it: the share of them that something else covers.
inline double coveredShare(GtkWidget* label, GtkWidget* stage, const Pixels& shot, const Area& visible, int& inked) {
    const Pixels alone = renderAlone(label);
    const Area at = areaOf(label, stage);
    const double opacity = drawnOpacity(label) / std::max(0.01, gtk_widget_get_opacity(label));
    int covered = 0;
    inked = 0;
    for (int y = 0; y < alone.height; ++y) {
        for (int x = 0; x < alone.width; ++x) {
            const guchar* p = alone.at(x, y);
            if (p[3] < 217) continue;  // the letters' solid pixels only, not their soft edges
            const int sx = int(at.x) + x, sy = int(at.y) + y;
            if (sx < visible.x || sy < visible.y || sx >= visible.right() || sy >= visible.bottom()) continue;
            if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height) continue;
            ++inked;
            const guchar* s = shot.at(sx, sy);
            bool differs = false;
            for (int c = 0; c < 3 && !differs; ++c) {
                const double low = opacity * p[c], high = low + (1 - opacity * p[3] / 255.0) * 255;
                differs = s[c] < low - 40 || s[c] > high + 40;
            }
            covered += differs;
        }
    }
    return inked ? double(covered) / inked : 0;
}

// The room its holder gives a text cut with an ellipsis: the first widget above it that is wider
// than the text's own, less what stands beside it there.
inline std::optional<std::pair<double, std::string>> roomAround(GtkWidget* label, GtkWidget* stage) {
    const Area own = areaOf(label, stage);
    GtkWidget* branch = label;
    for (GtkWidget* holder = gtk_widget_get_parent(label); holder && holder != stage;
         branch = holder, holder = gtk_widget_get_parent(holder)) {
        const Area room = areaOf(holder, stage);
        if (room.width <= own.width + 1) continue;
        const Area mine = areaOf(branch, stage);
        double beside = 0;
        for (GtkWidget* c = gtk_widget_get_first_child(holder); c; c = gtk_widget_get_next_sibling(c)) {
            if (c == branch || !gtk_widget_get_visible(c)) continue;
            const Area other = areaOf(c, stage);
            if (other.width < 1 || other.height < 1) continue;
            if (overlapDown(other, mine) > 1 && overlapAcross(other, mine) <= 1) beside += other.width;
        }
        return std::pair{room.width - beside - (mine.width - own.width), std::string(gtk_widget_get_name(holder))};
    }
    return std::nullopt;
}

inline std::vector<Fault> textFaults(desktop::DesktopWindow& window, GtkWidget* stage, const Pixels& shot) {
    auto& mirror = window.mirror();
    std::vector<Fault> faults;
    auto labels = mappedWidgets(reachableRoots(window), [](GtkWidget* w) {
        return GTK_IS_LABEL(w) && *gtk_label_get_text(GTK_LABEL(w)) && drawnOpacity(w) > 0.05;
    });
    std::vector<std::pair<GtkWidget*, Area>> inks;
    for (GtkWidget* label : labels) {
        const std::string name = textName(mirror, label);
        const Area first = textLines(label, stage, true, true);
        // Room for the first line's letters, wherever a scroll may bring them.
        const Area room = intersection(first, unclippedArea(label, stage, true));
        if (room.height + 1 < first.height || room.width < std::min(first.width, 12.0)) {
            faults.push_back({"text", name, "has no room for its first line: " + describe(room) + " of the " +
                                                describe(first) + " it needs"});
            continue;
        }
        // Nothing drawn over its letters where they show now.
        const Area visible = unclippedArea(label, stage, false);
        int inked = 0;
        const double covered = visible.width > 0 && visible.height > 0 && !underItsMapsCallout(label)
                                   ? coveredShare(label, stage, shot, visible, inked)
                                   : 0;
        if (inked >= 8 && covered > 0.1) {
            faults.push_back({"text", name, "covered: " + std::to_string(int(std::lround(covered * 100))) +
                                                "% of its letters do not show at " + describe(visible)});
        }
        const Area ink = intersection(textLines(label, stage, true, false), visible);
        if (ink.width > 0 && ink.height > 0) inks.push_back({label, ink});
        // Cut with an ellipsis though what holds it has room.
        if (pango_layout_is_ellipsized(gtk_label_get_layout(GTK_LABEL(label)))) {
            int minimum = 0, natural = 0;
            gtk_widget_measure(label, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &natural, nullptr, nullptr);
            if (auto around = roomAround(label, stage); around && cutWithRoomToSpare(natural, around->first)) {
                faults.push_back({"text", name, "cut with an ellipsis to " + std::to_string(gtk_widget_get_width(label)) +
                                                    " points, though its holder has " +
                                                    std::to_string(int(around->first)) + " for the " +
                                                    std::to_string(natural) + " it needs"});
            }
        }
    }
    // Letters drawn over other letters (a text with no background of its own over another).
    for (std::size_t i = 0; i < inks.size(); ++i) {
        for (std::size_t j = i + 1; j < inks.size(); ++j) {
            if (overlapAcross(inks[i].second, inks[j].second) > 2 && overlapDown(inks[i].second, inks[j].second) > 2) {
                faults.push_back({"text", textName(mirror, inks[j].first) + " over " + textName(mirror, inks[i].first),
                                  "their letters overlap at " + describe(intersection(inks[i].second, inks[j].second))});
            }
        }
    }
    return faults;
}

// ---------------------------------------------------------------------------------------------
// Check 3: touchable controls inside their room, outside the bars, apart from one another

// A bar: the navigation bar, a toolbar, the status strip, the keyboard's toolbar.
inline bool isBar(const View& view) {
    return dynamic_cast<const NavigationBar*>(&view) || dynamic_cast<const Toolbar*>(&view) ||
           view.identifier() == "statusBarStrip";
}

// Whether `view`, drawn by `widget`, is a control a person can press now: enabled, taking touches,
// drawn, and a target for the pointer. The pointer's checks and the keyboard's share this.
inline bool takesTouches(const View& view, GtkWidget* widget) {
    auto* control = dynamic_cast<const Control*>(&view);
    return control && control->isEnabled() && view.isInteractiveInTree() && drawnOpacity(widget) >= 0.01 &&
           gtk_widget_get_can_target(widget);
}

// Whether a click somewhere on `area` (its middle, or a point near a corner) reaches `widget`.
inline bool reachedAnywhere(GtkWidget* widget, GtkWidget* stage, const Area& area) {
    const double inset = std::min(4.0, std::min(area.width, area.height) / 4);
    const double xs[] = {area.x + area.width / 2, area.x + inset, area.right() - inset};
    const double ys[] = {area.y + area.height / 2, area.y + inset, area.bottom() - inset};
    for (double x : xs) {
        for (double y : ys) {
            if (isAncestorOrSelf(widget, gtk_widget_pick(stage, x, y, GTK_PICK_DEFAULT))) return true;
        }
    }
    return false;
}

inline std::vector<Fault> controlFaults(desktop::DesktopWindow& window, GtkWidget* stage) {
    auto& mirror = window.mirror();
    const auto roots = reachableRoots(window);
    const Area whole = areaOf(stage, stage);
    std::vector<Bar> bars;
    std::vector<TouchTarget> targets;
    auto barOf = [&](GtkWidget* widget) -> std::string {
        for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w)) {
            if (std::string(gtk_widget_get_name(w)) == "tq-keyboard-accessory") return "keyboard toolbar";
            if (auto view = mirror.viewFor(w); view && isBar(*view)) return viewName(*view);
        }
        return "";
    };
    // The room a control must lie in: the content of the scroll view holding it, else the window.
    auto roomOf = [&](GtkWidget* widget, TouchTarget& t) {
        t.room = whole;
        for (GtkWidget* w = gtk_widget_get_parent(widget); w; w = gtk_widget_get_parent(w)) {
            if (isPannedMap(w)) {  // a pin: what the map's edges cut off a pan brings
                t.room = unclippedArea(w, stage, false);
                t.roomName = "map";
                return;
            }
            if (GTK_IS_VIEWPORT(w) || GTK_IS_SCROLLED_WINDOW(w)) {
                GtkWidget* content = GTK_IS_VIEWPORT(w) ? gtk_viewport_get_child(GTK_VIEWPORT(w))
                                                        : gtk_scrolled_window_get_child(GTK_SCROLLED_WINDOW(w));
                if (content && GTK_IS_VIEWPORT(content)) content = gtk_viewport_get_child(GTK_VIEWPORT(content));
                t.room = areaOf(content ? content : w, stage);
                t.roomName = "scrolled content";
                return;
            }
        }
    };
    for (GtkWidget* w : mappedWidgets(roots, [](GtkWidget*) { return true; })) {
        auto view = mirror.viewFor(w);
        if (view && isBar(*view)) bars.push_back({viewName(*view), areaOf(w, stage)});
        if (std::string(gtk_widget_get_name(w)) == "tq-keyboard-accessory") bars.push_back({"keyboard toolbar", areaOf(w, stage)});
        TouchTarget t;
        if (view) {
            if (!takesTouches(*view, w)) continue;
            t.name = viewName(*view);
        } else if (GTK_IS_BUTTON(w) && gtk_widget_is_sensitive(w) && !owningView(mirror, w)) {
            t.name = std::string("button \"") + (gtk_button_get_label(GTK_BUTTON(w)) ? gtk_button_get_label(GTK_BUTTON(w)) : "") + "\"";
        } else if (GTK_IS_BUTTON(w) && gtk_widget_is_sensitive(w) && g_object_get_data(G_OBJECT(w), desktop::kBarItemKey)) {
            const char* label = gtk_button_get_label(GTK_BUTTON(w));
            t.name = "bar item" + (label && *label ? std::string(" \"") + label + "\"" : " in " + barOf(w));
        } else if (auto owner = GTK_IS_BUTTON(w) && gtk_widget_is_sensitive(w) ? owningView(mirror, w) : nullptr;
                   owner && !dynamic_cast<Control*>(owner.get())) {
            // A button the renderer of a view that is no control draws itself: a map's pins and
            // its callout's button, a row's editing controls.
            const char* label = gtk_widget_get_tooltip_text(w) ? gtk_widget_get_tooltip_text(w) : gtk_button_get_label(GTK_BUTTON(w));
            t.name = std::string("button \"") + (label ? label : gtk_widget_get_name(w)) + "\" in " + viewName(*owner);
        } else {
            continue;
        }
        t.area = areaOf(w, stage);
        if (t.area.width < 1 || t.area.height < 1 || underItsMapsCallout(w)) continue;
        // Wholly under a panel: not touchable; wholly under another control: the two overlap.
        if (!reachedAnywhere(w, stage, t.area) && !wholeUnderAnotherControl(mirror, w, stage)) continue;
        t.bar = barOf(w);
        roomOf(w, t);
        // What a scroll hides is not there to be touched: only the part in sight meets the bars.
        const Area inSight = intersection(t.area, unclippedArea(w, stage, false));
        if (inSight.width < 1 || inSight.height < 1) t.bar = "(out of sight)";
        else if (t.roomName != "window") t.area = inSight, t.room = intersection(t.room, inSight);
        targets.push_back(t);
    }
    // Out of sight: checked against its room only, not against bars or other controls.
    std::vector<TouchTarget> inSight;
    std::vector<Fault> faults;
    for (auto& t : targets) {
        if (t.bar == "(out of sight)") {
            if (t.roomName != "map" && !within(t.area, t.room)) {
                faults.push_back({"controls", t.name, "lies past the " + t.roomName + " at " + describe(t.area)});
            }
        } else {
            inSight.push_back(t);
        }
    }
    auto rest = touchTargetFaults(inSight, bars);
    faults.insert(faults.end(), rest.begin(), rest.end());
    return faults;
}

// ---------------------------------------------------------------------------------------------
// Check 4: pictures at their file's proportions

// Where a picture of `file` size lands in `box` under the content fit its view asks for.
inline Area drawnPictureArea(const Area& box, double fileWidth, double fileHeight, GtkContentFit fit) {
    if (fit == GTK_CONTENT_FIT_FILL || fileWidth <= 0 || fileHeight <= 0) return box;
    double scale = fit == GTK_CONTENT_FIT_COVER ? std::max(box.width / fileWidth, box.height / fileHeight)
                                                : std::min(box.width / fileWidth, box.height / fileHeight);
    if (fit == GTK_CONTENT_FIT_SCALE_DOWN) scale = std::min(scale, 1.0);
    const double w = fileWidth * scale, h = fileHeight * scale;
    return {box.x + (box.width - w) / 2, box.y + (box.height - h) / 2, w, h};
}

inline std::vector<Fault> pictureFaults(desktop::DesktopWindow& window, GtkWidget* stage) {
    auto& mirror = window.mirror();
    std::vector<Fault> faults;
    for (GtkWidget* w : mappedWidgets(reachableRoots(window), [](GtkWidget* w) { return GTK_IS_PICTURE(w); })) {
        GdkPaintable* paintable = gtk_picture_get_paintable(GTK_PICTURE(w));
        if (!paintable) continue;
        const double fileWidth = gdk_paintable_get_intrinsic_width(paintable);
        const double fileHeight = gdk_paintable_get_intrinsic_height(paintable);
        const Area box = areaOf(w, stage);
        if (box.width < 4 || box.height < 4) continue;
        const Area drawn = drawnPictureArea(box, fileWidth, fileHeight, gtk_picture_get_content_fit(GTK_PICTURE(w)));
        const double error = proportionError(drawn.width, drawn.height, fileWidth, fileHeight);
        if (error > kProportionTolerance) {
            auto view = owningView(mirror, w);
            faults.push_back({"picture", view ? viewName(*view) : "picture",
                              "a " + std::to_string(int(fileWidth)) + "x" + std::to_string(int(fileHeight)) +
                                  " picture drawn at " + describe(drawn) + ", " +
                                  std::to_string(int(std::lround(error * 100))) + "% off its proportions"});
        }
    }
    return faults;
}

// ---------------------------------------------------------------------------------------------
// Check 5: scrolled to its end, a list or screen shows its last row whole

// The scrolled window a scroll view's widget draws its content in.
inline GtkWidget* scrolledWindowOf(desktop::Mirror& mirror, const View& view) {
    GtkWidget* widget = mirror.widgetFor(view);
    GtkWidget* content = widget ? desktop::viewWidgetState(widget).content : nullptr;
    return content && GTK_IS_SCROLLED_WINDOW(content) ? content : nullptr;
}

// The scroll views a person can scroll now, outermost first.
inline std::vector<std::shared_ptr<ScrollView>> scrollableViews(desktop::DesktopWindow& window) {
    auto& mirror = window.mirror();
    std::vector<std::shared_ptr<ScrollView>> found;
    const auto roots = reachableRoots(window);
    for (GtkWidget* w : mappedWidgets(roots, [](GtkWidget* w) { return desktop::isViewWidget(w); })) {
        auto scroll = std::dynamic_pointer_cast<ScrollView>(mirror.viewFor(w));
        if (!scroll || dynamic_cast<ImageScrollView*>(scroll.get()) || !scroll->isScrollEnabled()) continue;
        if (!scroll->isInteractiveInTree() || drawnOpacity(w) < 0.01) continue;
        GtkWidget* scrolled = scrolledWindowOf(mirror, *scroll);
        if (!scrolled) continue;
        GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
        if (gtk_adjustment_get_page_size(v) < 1) continue;
        found.push_back(scroll);
    }
    return found;
}

// The last row of a table, if it has rows.
inline std::optional<std::pair<std::string, GtkWidget*>> lastRowOfTable(desktop::Mirror& mirror, TableView& table) {
    for (int section = table.numberOfSections() - 1; section >= 0; --section) {
        const int rows = table.numberOfRows(section);
        if (rows == 0) continue;
        auto cell = table.cellForRowAt({section, rows - 1});
        return std::pair{"row " + std::to_string(section) + "." + std::to_string(rows - 1),
                         cell ? mirror.widgetFor(*cell) : nullptr};
    }
    if (table.tableFooterView()) return std::pair{std::string("footer"), mirror.widgetFor(*table.tableFooterView())};
    return std::nullopt;
}

// The lowest thing a scroll view shows: a table's last row; else the lowest view with content in
// it, counting a page, a map or a scroll view that scrolls on its own by its frame, and a table
// that does not scroll by its last row.
inline std::pair<std::string, GtkWidget*> lastRowOf(desktop::Mirror& mirror, ScrollView& scroll) {
    if (auto* table = dynamic_cast<TableView*>(&scroll)) return lastRowOfTable(mirror, *table).value_or(std::pair{"", nullptr});
    GtkWidget* scrolled = scrolledWindowOf(mirror, scroll);
    std::pair<std::string, GtkWidget*> lowest{"", nullptr};
    double bottom = -1e9;
    auto consider = [&](const std::string& name, GtkWidget* w) {
        const Area a = w && gtk_widget_get_mapped(w) ? areaOf(w, scrolled) : Area{0, 1e9, 0, 0};
        if (!w || (a.width >= 1 && a.height >= 1 && a.bottom() > bottom)) bottom = a.bottom(), lowest = {name, w};
    };
    std::function<void(View&)> visit = [&](View& view) {
        GtkWidget* w = mirror.widgetFor(view);
        if (!w || !gtk_widget_get_mapped(w) || view.isHidden() || view.alpha() < 0.01) return;
        if (auto* inner = dynamic_cast<ScrollView*>(&view)) {
            auto* table = dynamic_cast<TableView*>(inner);
            if (table && !inner->isScrollEnabled()) {
                if (auto row = lastRowOfTable(mirror, *table)) consider(viewName(view) + " " + row->first, row->second);
                return;
            }
            consider(viewName(view), w);
            if (inner->isScrollEnabled()) return;  // scrolls on its own
        } else if (hasContent(mirror, view, w) || view.drawsContent() || dynamic_cast<WebView*>(&view)) {
            consider(viewName(view), w);
        }
        if (view.drawsSubviews()) {
            for (const auto& child : view.subviews()) visit(*child);
        }
    };
    for (const auto& child : scroll.subviews()) visit(*child);
    return lowest;
}

// Scrolls each scroll view a person can scroll to its end, as the wheel does, lets the window
// draw (`settle`), and checks that its last row lies wholly in sight; then scrolls it back.
inline std::vector<Fault> scrollFaults(desktop::DesktopWindow& window, const std::function<void()>& settle) {
    auto& mirror = window.mirror();
    std::vector<Fault> faults;
    for (const auto& scroll : scrollableViews(window)) {
        GtkWidget* scrolled = scrolledWindowOf(mirror, *scroll);
        if (!scrolled || !gtk_widget_get_mapped(scrolled)) continue;
        GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
        const double start = gtk_adjustment_get_value(v);
        // Twice: a table makes its rows as they come in sight, which may lengthen its content.
        for (int pass = 0; pass < 2; ++pass) {
            gtk_adjustment_set_value(v, gtk_adjustment_get_upper(v) - gtk_adjustment_get_page_size(v));
            settle();
        }
        const auto [row, widget] = lastRowOf(mirror, *scroll);
        if (!row.empty()) {
            GtkWidget* stage = gtk_widget_get_parent(mirror.rootWidget());
            const bool drawn = widget && gtk_widget_get_mapped(widget);
            const Area at = drawn ? areaOf(widget, stage) : Area{};
            const Area seen = drawn ? unclippedArea(widget, stage, false) : Area{};
            // Wholly in sight, or, for a row taller than the view, down to its bottom edge.
            const bool whole = drawn && std::abs(seen.bottom() - at.bottom()) <= 1.5 &&
                               seen.height >= std::min(at.height, areaOf(scrolled, stage).height) - 1.5;
            if (!drawn) {
                faults.push_back({"scroll", viewName(*scroll), "scrolled to its end, its " + row + " is not drawn"});
            } else if (!whole) {
                faults.push_back({"scroll", viewName(*scroll), "scrolled to its end, its " + row + " (" + describe(at) +
                                                                   ") shows only " + describe(seen)});
            }
        }
        gtk_adjustment_set_value(v, start);
        settle();
    }
    return faults;
}

// ---------------------------------------------------------------------------------------------
// Check 6: laid out again after a turn, also under another screen

// Where each shown view of a screen lies, keyed by its place in the screen's tree (a table's rows
// by their index path, whichever cell shows them).
using LayoutSnapshot = std::map<std::string, std::pair<std::string, Area>>;

inline LayoutSnapshot layoutSnapshot(desktop::Mirror& mirror, View& screen) {
    LayoutSnapshot snapshot;
    GtkWidget* root = mirror.rootWidget();
    std::function<void(View&, const std::string&)> visit = [&](View& view, const std::string& key) {
        GtkWidget* w = mirror.widgetFor(view);
        if (!w || !gtk_widget_get_mapped(w) || view.isHidden()) return;
        snapshot[key] = {viewName(view), areaOf(w, root)};
        if (!view.drawsSubviews()) return;
        auto* table = dynamic_cast<TableView*>(&view);
        int index = 0;
        for (const auto& child : view.subviews()) {
            std::string childKey = key + "/" + std::to_string(index++);
            if (auto* cell = dynamic_cast<TableViewCell*>(child.get()); cell && table) {
                auto at = table->indexPathForCell(*cell);
                if (!at) continue;
                childKey = key + "/row" + std::to_string(at->section) + "." + std::to_string(at->row);
            }
            visit(*child, childKey);
        }
    };
    visit(screen, "");
    return snapshot;
}

// The views placed apart from where the same screen laid out fresh puts them (beyond `slack`), and
// those shown fresh but not after, or after but not fresh (the rows in sight aside, which follow
// the list's scrolling).
inline std::vector<Fault> turnFaults(const LayoutSnapshot& fresh, const LayoutSnapshot& after, double slack = 2) {
    std::vector<std::string> apart;
    std::string first;
    auto inARow = [](const std::string& key) { return key.find("/row") != std::string::npos; };
    for (const auto& [key, now] : after) {
        if (fresh.count(key) || inARow(key)) continue;
        if (first.empty()) first = now.first;
        if (apart.size() < 4) apart.push_back(now.first + " shown at " + describe(now.second) + ", hidden fresh");
    }
    for (const auto& [key, was] : fresh) {
        auto it = after.find(key);
        if (it == after.end()) {
            if (inARow(key)) continue;
            if (first.empty()) first = was.first;
            if (apart.size() < 4) apart.push_back(was.first + " hidden, shown fresh at " + describe(was.second));
            continue;
        }
        const Area &a = was.second, &b = it->second.second;
        if (std::abs(a.x - b.x) > slack || std::abs(a.y - b.y) > slack || std::abs(a.width - b.width) > slack ||
            std::abs(a.height - b.height) > slack) {
            if (first.empty()) first = was.first;
            if (apart.size() < 4) apart.push_back(was.first + " at " + describe(b) + " where fresh at " + describe(a));
        }
    }
    if (apart.empty()) return {};
    std::string detail = "after a turn under another screen: ";
    for (const auto& a : apart) detail += a + "; ";
    return {{"turn", first, detail}};
}

}  // namespace tq::test
