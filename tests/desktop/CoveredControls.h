#pragma once

// What lies over a control, for the class checks: another control wholly over it, or a map's
// callout over the pins around its own.

#include <gtk/gtk.h>

#include <cmath>
#include <string>

#include "desktop/Mirror.h"
#include "platform/ui/Control.h"

namespace tq::test {

// Whether a click at the middle of `widget` (wholly out of reach) lands on another control that
// lies elsewhere: the two overlap, where a panel over it only takes it out of reach, and a control
// at exactly its place stands in for it (a layout's twin shown over it).
inline bool wholeUnderAnotherControl(desktop::Mirror& mirror, GtkWidget* widget, GtkWidget* stage) {
    graphene_rect_t own;
    if (!gtk_widget_compute_bounds(widget, stage, &own)) return false;
    auto elsewhere = [&](GtkWidget* over) {
        graphene_rect_t other;
        return gtk_widget_compute_bounds(over, stage, &other) &&
               (std::abs(own.origin.x - other.origin.x) > 1 || std::abs(own.origin.y - other.origin.y) > 1 ||
                std::abs(own.size.width - other.size.width) > 1 || std::abs(own.size.height - other.size.height) > 1);
    };
    auto ownerOf = [&](GtkWidget* w) -> std::shared_ptr<View> {
        for (; w && w != stage; w = gtk_widget_get_parent(w)) {
            if (auto view = mirror.viewFor(w)) return view;
        }
        return nullptr;
    };
    const double x = own.origin.x + own.size.width / 2, y = own.origin.y + own.size.height / 2;
    for (GtkWidget* w = gtk_widget_pick(stage, x, y, GTK_PICK_DEFAULT); w && w != stage; w = gtk_widget_get_parent(w)) {
        if (w == widget || gtk_widget_is_ancestor(widget, w)) return false;
        if (auto view = mirror.viewFor(w)) {
            auto* control = dynamic_cast<Control*>(view.get());
            return control && control->isEnabled() && elsewhere(w);  // else a panel lies over it
        }
        // A button a renderer draws in a view that is no control (a control's own button is that
        // control, further up).
        if (GTK_IS_BUTTON(w) && gtk_widget_is_sensitive(w) && !dynamic_cast<Control*>(ownerOf(w).get())) return elsewhere(w);
    }
    return false;
}

// A map's callout stands over the pins around its own, as a map's callout does: a pin it covers is
// out of reach until the callout closes, and its number does not show. The class checks leave such
// a pin to the callout. Whether `widget` is (or lies in) a pin of a map whose callout, shown now,
// overlaps it.
inline bool underItsMapsCallout(GtkWidget* widget) {
    auto above = [](GtkWidget* w, const char* name) {
        while (w && std::string(gtk_widget_get_name(w)) != name) w = gtk_widget_get_parent(w);
        return w;
    };
    GtkWidget* map = above(above(widget, "tq-map-marker"), "tq-map");
    GtkWidget* stack = map ? gtk_widget_get_parent(map) : nullptr;
    for (GtkWidget* c = stack ? gtk_widget_get_first_child(stack) : nullptr; c; c = gtk_widget_get_next_sibling(c)) {
        if (std::string(gtk_widget_get_name(c)) != "tq-map-callout" || !gtk_widget_get_mapped(c)) continue;
        graphene_rect_t own, callout, shared;
        if (gtk_widget_compute_bounds(widget, stack, &own) && gtk_widget_compute_bounds(c, stack, &callout) &&
            graphene_rect_intersection(&own, &callout, &shared) && shared.size.width > 1 && shared.size.height > 1) {
            return true;
        }
    }
    return false;
}

}  // namespace tq::test
