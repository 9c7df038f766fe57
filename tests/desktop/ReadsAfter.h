#pragma once

// The window walk's reading order allows one jump: a group that reads right after the control
// that opened it (a pin's callout, drawn above its pin) comes right after that control.

#include <gtk/gtk.h>

#include "desktop/input/FocusAfter.h"
#include "desktop/input/FocusGeometry.h"

namespace tq::test {

// Whether `to` belongs to a group that reads right after `from`.
inline bool readsRightAfter(GtkWidget* from, GtkWidget* to) {
    GtkWidget* anchor = desktop::readsAfter(to);
    return anchor && desktop::contains(from, anchor);
}

}  // namespace tq::test
