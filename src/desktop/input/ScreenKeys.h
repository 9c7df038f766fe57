#pragma once

// Keys a screen answers itself, wherever the focus is on it: a zoomable picture's + and - and its
// arrows. Such a widget is no Tab stop; the keyboard focus, which takes every key first, hands
// each key to the screen on top's own before it moves the focus or scrolls.

#include <gtk/gtk.h>

namespace tq::desktop {

// `keys` (a key controller of `widget`) answers keys for the screen `widget` is drawn on.
void addScreenKeys(GtkWidget* widget, GtkEventController* keys);

// From a key handler of `controller`: hands the key being pressed to the first shown widget of
// `layer` with keys of its own (none while a text field is being edited: the key is typed there).
// Whether it took it.
bool handToScreenKeys(GtkEventControllerKey* controller, GtkWidget* layer);

}  // namespace tq::desktop
