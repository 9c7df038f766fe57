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
// and the clipping widgets holding it (a map's edges) hide. Empty (zero size) when nothing of it
// shows.
graphene_rect_t partInSight(GtkWidget* widget, GtkWidget* in);
// Brings `widget` wholly into sight (or its top, when it is taller) in each scrolled window that
// holds it, moving each as little as it can: the views hear the new offsets, as from a wheel; and
// in each widget that moves what it shows itself (a map, which pans).
void bringIntoSight(GtkWidget* widget);
// How `holder` moves what it shows so that `area` (in its own coordinates) lies wholly in sight.
using BringIntoSight = void (*)(GtkWidget* holder, const graphene_rect_t& area);
void setBringsIntoSight(GtkWidget* holder, BringIntoSight bring);
// The scrolled window a person scrolls: the one holding `from`, else the largest in `layer`; only
// one that scrolls down its length and has somewhere to go.
GtkWidget* scrolledWindowFor(GtkWidget* from, GtkWidget* layer);
// The row after (or before) `at`, across sections; none at the ends.
std::optional<IndexPath> neighbourRow(const TableView& table, IndexPath at, bool forward);

}  // namespace tq::desktop
