#pragma once

// The mouse standing for a finger: a press that moves past the pointer's slack is a drag, never a
// tap, and the wheel scrolls whatever scrolls under the pointer, passing through what does not
// scroll by itself.

#include <gtk/gtk.h>

#include <functional>

namespace tq::desktop {

// How far the pointer may move between press and release and still click: GTK's drag threshold.
double pointerSlack();

// Once a press on `widget` has moved past the slack, its click gestures (its own, or a button's
// built in) forget the press: the release opens nothing. Other gestures (a row's swipe, a
// screen's) still see the drag. Added once per widget.
void cancelClicksOnDrag(GtkWidget* widget);

// `handler` runs when `button` is clicked: by the pointer without a drag, or from the keyboard.
gulong onTap(GtkWidget* button, std::function<void()> handler);

// A row of widgets (a box, `spacing` apart) that takes no click of its own: a click between them
// reaches what lies beneath, as the box draws nothing there.
GtkWidget* clearBoxNew(GtkOrientation orientation, int spacing);

// Whether the wheel over `widget` is its own (a scrolled window's scrolling, a slider's steps);
// when not, it goes on to what holds it.
void takeWheel(GtkWidget* widget, bool takes);

}  // namespace tq::desktop
