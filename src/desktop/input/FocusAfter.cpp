/*
 * Keeps on a group widget a weak link to the control it reads after, and reorders a Tab chain so
 * that stops inside such groups follow the stop holding that control. readAfter stores the link
 * under one data key, readsAfter finds it by walking up from a widget, and placeAfterAnchors asks
 * readsAfter for each stop.
 */
#include "desktop/input/FocusAfter.h"

#include <algorithm>

#include "desktop/input/FocusGeometry.h"

namespace tq::desktop {

namespace {
constexpr const char* kAnchor = "tq-reads-after";
}

void readAfter(GtkWidget* group, GtkWidget* anchor) {
    auto* ref = g_new0(GWeakRef, 1);
    g_weak_ref_init(ref, anchor);
    // The destroy function clears and frees the weak ref when the group is finalized or a later
    // readAfter replaces the link.
    g_object_set_data_full(G_OBJECT(group), kAnchor, ref, +[](gpointer data) {
        g_weak_ref_clear(static_cast<GWeakRef*>(data));
        g_free(data);
    });
}

GtkWidget* readsAfter(GtkWidget* widget) {
    for (GtkWidget* w = widget; w; w = gtk_widget_get_parent(w)) {
        auto* ref = static_cast<GWeakRef*>(g_object_get_data(G_OBJECT(w), kAnchor));
        if (!ref) continue;
        gpointer anchor = g_weak_ref_get(ref);
        // The nearest marked ancestor decides: when its anchor is gone, marks further out are not
        // consulted.
        if (!anchor) return nullptr;
        g_object_unref(anchor);  // still held by its parent: a plain pointer does
        return GTK_WIDGET(anchor);
    }
    return nullptr;
}

void placeAfterAnchors(std::vector<GtkWidget*>& order) {
    auto stopHolding = [&](GtkWidget* widget) {
        return std::find_if(order.begin(), order.end(), [&](GtkWidget* stop) { return contains(stop, widget); });
    };
    std::vector<std::pair<GtkWidget*, GtkWidget*>> moving;  // a stop and the stop it follows
    for (GtkWidget* stop : order) {
        GtkWidget* anchor = readsAfter(stop);
        auto at = anchor ? stopHolding(anchor) : order.end();
        if (at != order.end() && *at != stop) moving.emplace_back(stop, *at);
    }
    if (moving.empty()) return;
    for (const auto& [stop, after] : moving) order.erase(std::find(order.begin(), order.end(), stop));
    // Every moving stop is taken out first, then put back in reverse, so stops after one anchor
    // keep their order: with x and y after A, y goes in after A, then x does, giving A, x, y.
    for (auto m = moving.rbegin(); m != moving.rend(); ++m) {
        order.insert(std::find(order.begin(), order.end(), m->second) + 1, m->first);
    }
}

}  // namespace tq::desktop
