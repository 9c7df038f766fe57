#pragma once

// Where the keyboard focus meets the widgets: what holds what, what of a widget is in sight, and
// bringing it there. Shared by the keyboard focus's files (KeyboardFocus.cpp, KeyboardFocusKeys.cpp).

#include <gtk/gtk.h>

#include <optional>

#include "platform/ui/TableView.h"

namespace tq::desktop {

// Whether `inner` is `outer` or lies inside it.
bool contains(GtkWidget* outer, GtkWidget* inner);
// The part of `widget` in sight, in `in`'s coordinates: its bounds less what the scrolled windows
// holding it hide. Empty (zero size) when nothing of it shows.
graphene_rect_t partInSight(GtkWidget* widget, GtkWidget* in);
// Brings `widget` wholly into sight (or its top, when it is taller) in each scrolled window that
// holds it, moving each as little as it can: the views hear the new offsets, as from a wheel.
void bringIntoSight(GtkWidget* widget);
// The scrolled window a person scrolls: the one holding `from`, else the largest in `layer`; only
// one that scrolls down its length and has somewhere to go.
GtkWidget* scrolledWindowFor(GtkWidget* from, GtkWidget* layer);
// The row after (or before) `at`, across sections; none at the ends.
std::optional<IndexPath> neighbourRow(const TableView& table, IndexPath at, bool forward);

}  // namespace tq::desktop
