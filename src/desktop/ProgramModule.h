#pragma once

#include <string>

namespace tq::desktop {

// Loads one of the program's own modules (the web engine, GStreamer, the native map) for the life
// of the process and finds `symbol` in it; null, with the reason in `fault`, when either fails.
//
// Every module goes through GModule rather than a bare dlopen: libsoup's constructor opens a module
// itself, taking GModule's lock while the dynamic loader's is held, and GStreamer's streaming
// threads take the two the other way round when they load a plugin. A bare dlopen of the web
// engine while the home screen's videos start up deadlocked the window.
void* loadProgramModule(const std::string& path, const char* symbol, std::string* fault);

}  // namespace tq::desktop
