/*
 * Marks widgets that answer screen keys with object data, and forwards a key event to the first
 * marked widget under a layer that is shown and sensitive, unless text input holds the window's
 * focus.
 */
#include "desktop/input/ScreenKeys.h"

namespace tq::desktop {

namespace {

constexpr const char* kMark = "tq-screen-keys";

// Depth first, in child order: a hidden subtree is skipped whole, while a marked widget that is
// unmapped or insensitive is passed over and its children are still searched.
GtkWidget* shownWithKeys(GtkWidget* widget) {
    if (!gtk_widget_get_visible(widget) || !gtk_widget_get_child_visible(widget)) return nullptr;
    if (g_object_get_data(G_OBJECT(widget), kMark) && gtk_widget_get_mapped(widget) && gtk_widget_is_sensitive(widget)) {
        return widget;
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child)) {
        if (GtkWidget* found = shownWithKeys(child)) return found;
    }
    return nullptr;
}

}  // namespace

void addScreenKeys(GtkWidget* widget, GtkEventController* keys) {
    g_object_set_data(G_OBJECT(widget), kMark, GINT_TO_POINTER(1));
    gtk_widget_add_controller(widget, keys);
}

bool handToScreenKeys(GtkEventControllerKey* controller, GtkWidget* layer) {
    GtkWidget* focus = layer ? GTK_WIDGET(gtk_widget_get_root(layer)) : nullptr;
    focus = focus ? gtk_root_get_focus(GTK_ROOT(focus)) : nullptr;
    // A focused GtkText, or anything inside a GtkEntry, keeps the key so that it is typed.
    if (focus && (GTK_IS_TEXT(focus) || gtk_widget_get_ancestor(focus, GTK_TYPE_ENTRY))) return false;
    GtkWidget* own = layer ? shownWithKeys(layer) : nullptr;
    return own && gtk_event_controller_key_forward(controller, own);
}

}  // namespace tq::desktop
