#pragma once

// A PNG of a widget as the window draws it, through the window's own renderer.

#include <gtk/gtk.h>

#include <filesystem>

namespace tq::desktop {

// Lets GLib run until the window has drawn its next frame, so that the picture holds every change
// made before, and saves the widget as that frame drew it. False when the widget is not shown, no
// frame came within `frameSeconds`, or the file could not be written.
bool writePng(GtkWidget* widget, const std::filesystem::path& path, double frameSeconds = 10);

}  // namespace tq::desktop
