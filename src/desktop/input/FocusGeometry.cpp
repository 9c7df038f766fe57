/*
 * Geometry the keyboard focus needs: whether one widget holds another, the part of a widget left
 * in sight after clipping, scrolling a widget into sight through scrolled windows or holders that
 * pan by their own registered function, choosing the scrolled window a scroll moves, and stepping
 * between table rows across sections.
 */
#include "desktop/input/FocusGeometry.h"

#include <algorithm>
#include <functional>

namespace tq::desktop {

bool contains(GtkWidget* outer, GtkWidget* inner) {
    return outer && inner && (outer == inner || gtk_widget_is_ancestor(inner, outer));
}

namespace {

constexpr const char* kBringsKey = "tq-brings-into-sight";

}  // namespace

graphene_rect_t partInSight(GtkWidget* widget, GtkWidget* in) {
    graphene_rect_t part = GRAPHENE_RECT_INIT(0, 0, 0, 0);
    // Bounds that cannot be computed count as nothing in sight.
    if (!gtk_widget_compute_bounds(widget, in, &part)) return GRAPHENE_RECT_INIT(0, 0, 0, 0);
    for (GtkWidget* w = gtk_widget_get_parent(widget); w && w != in; w = gtk_widget_get_parent(w)) {
        // Only scrolled windows and widgets that hide their overflow trim the part; the walk stops
        // at `in`, so clipping outside it is not counted.
        if (!GTK_IS_SCROLLED_WINDOW(w) && gtk_widget_get_overflow(w) != GTK_OVERFLOW_HIDDEN) continue;
        graphene_rect_t port;
        // An empty intersection ends the walk with the zero rectangle.
        if (!gtk_widget_compute_bounds(w, in, &port) || !graphene_rect_intersection(&part, &port, &part)) {
            return GRAPHENE_RECT_INIT(0, 0, 0, 0);
        }
    }
    return part;
}

void setBringsIntoSight(GtkWidget* holder, BringIntoSight bring) {
    // The function pointer is stored as plain data with no destroy function.
    g_object_set_data(G_OBJECT(holder), kBringsKey, reinterpret_cast<gpointer>(bring));
}

void bringIntoSight(GtkWidget* widget) {
    for (GtkWidget* w = gtk_widget_get_parent(widget); w; w = gtk_widget_get_parent(w)) {
        // A holder with its own function moves by it, and the walk goes on to the holders outside
        // it.
        if (auto bring = reinterpret_cast<BringIntoSight>(g_object_get_data(G_OBJECT(w), kBringsKey))) {
            graphene_rect_t at;
            if (gtk_widget_compute_bounds(widget, w, &at)) bring(w, at);
            continue;
        }
        if (!GTK_IS_SCROLLED_WINDOW(w)) continue;
        graphene_rect_t at;
        if (!gtk_widget_compute_bounds(widget, w, &at)) continue;
        GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(w));
        const double page = gtk_adjustment_get_page_size(v);
        double move = 0;
        if (at.origin.y < 0) {
            move = at.origin.y;
        } else if (at.origin.y + at.size.height > page) {
            move = std::min<double>(at.origin.y, at.origin.y + at.size.height - page);
        }
        if (move != 0) gtk_adjustment_set_value(v, gtk_adjustment_get_value(v) + move);
    }
}

GtkWidget* scrolledWindowFor(GtkWidget* from, GtkWidget* layer) {
    auto scrolls = [](GtkWidget* w) {
        // A scroller counts only when mapped, allowed to scroll down, and longer than its page by
        // more than half a pixel.
        if (!GTK_IS_SCROLLED_WINDOW(w) || !gtk_widget_get_mapped(w)) return false;
        GtkPolicyType across, down;
        gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(w), &across, &down);
        GtkAdjustment* v = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(w));
        return (down == GTK_POLICY_AUTOMATIC || down == GTK_POLICY_ALWAYS) &&
               gtk_adjustment_get_upper(v) - gtk_adjustment_get_lower(v) > gtk_adjustment_get_page_size(v) + 0.5;
    };
    for (GtkWidget* w = from; w && w != layer; w = gtk_widget_get_parent(w)) {
        if (scrolls(w)) return w;
    }
    GtkWidget* largest = nullptr;
    double area = 0;
    std::function<void(GtkWidget*)> visit = [&](GtkWidget* w) {
        if (!gtk_widget_get_visible(w) || !gtk_widget_get_child_visible(w)) return;
        if (scrolls(w)) {
            const graphene_rect_t part = partInSight(w, layer);
            // With a strict comparison the first scroller met depth-first wins a tie; the result
            // is null when `layer` is null or nothing in it scrolls.
            if (part.size.width * part.size.height > area) {
                area = part.size.width * part.size.height;
                largest = w;
            }
        }
        for (GtkWidget* c = gtk_widget_get_first_child(w); c; c = gtk_widget_get_next_sibling(c)) visit(c);
    };
    if (layer) visit(layer);
    return largest;
}

std::optional<IndexPath> neighbourRow(const TableView& table, IndexPath at, bool forward) {
    if (forward) {
        if (at.row + 1 < table.numberOfRows(at.section)) return IndexPath{at.section, at.row + 1};
        // Empty sections are skipped: from the last row of section 0, with section 1 empty and
        // section 2 not, the result is row 0 of section 2.
        for (int s = at.section + 1; s < table.numberOfSections(); ++s) {
            if (table.numberOfRows(s) > 0) return IndexPath{s, 0};
        }
    } else {
        if (at.row > 0) return IndexPath{at.section, at.row - 1};
        for (int s = at.section - 1; s >= 0; --s) {
            if (table.numberOfRows(s) > 0) return IndexPath{s, table.numberOfRows(s) - 1};
        }
    }
    return std::nullopt;
}

}  // namespace tq::desktop
