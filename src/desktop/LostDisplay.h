#pragma once

// When the connection to the X server goes (the server ended or was killed), GDK ends the process
// at once and without a word, so that the window only vanishes. From then on the program says in
// one line on its console why it ends, before GDK ends it.

namespace tq::desktop {

// Once the display is open; does nothing on a display other than X11.
void sayWhenTheDisplayIsLost();

}  // namespace tq::desktop
