#pragma once

// Controls that Tab reaches right after another control rather than where they lie: a pin's
// callout stands above its pin, and its button is reached from the pin that opened it.

#include <gtk/gtk.h>

#include <vector>

namespace tq::desktop {

// The controls in `group` read right after `anchor` (held weakly: a group whose anchor is gone
// reads where it lies).
void readAfter(GtkWidget* group, GtkWidget* anchor);
// The control that `widget`'s group reads after; null when it reads where it lies.
GtkWidget* readsAfter(GtkWidget* widget);
// Moves each stop of `order` (stops in reading order) that reads after a stop of `order` right
// after that stop, keeping the group's own order.
void placeAfterAnchors(std::vector<GtkWidget*>& order);

}  // namespace tq::desktop
