#include "desktop/LostDisplay.h"

#include <gdk/x11/gdkx.h>
#include <unistd.h>

#include <string>

namespace tq::desktop {

namespace {

XIOErrorHandler gdkHandler = nullptr;

// Xlib calls this on the main thread once the connection is gone; it must not return.
int onDisplayLost(Display* display) {
    const std::string line = "trelvoquest: the connection to the display " +
                             std::string(display ? DisplayString(display) : "") +
                             " was lost (the X server ended); the program ends\n";
    [[maybe_unused]] auto written = write(STDERR_FILENO, line.data(), line.size());
    if (gdkHandler) return gdkHandler(display);
    _exit(1);
}

}  // namespace

void sayWhenTheDisplayIsLost() {
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return;
    XIOErrorHandler previous = XSetIOErrorHandler(onDisplayLost);
    if (previous != onDisplayLost) gdkHandler = previous;
}

}  // namespace tq::desktop
