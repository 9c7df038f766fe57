#pragma once

#include <memory>
#include <string>

#include "desktop/Renderer.h"
#include "platform/map/MapBackend.h"

// The native map (drawn by libshumate) and its directions (asked of an OSRM routing service with
// libsoup) are a module of their own, loaded when a native map is first drawn or a routing service
// is set: libshumate and libsoup map a dozen libraries (Kerberos, HTTP/2, international domain
// names...) that the window's first frame does not need. The module takes the window's types from
// the program that loads it, which exports them.

namespace tq {
class Environment;
}

namespace tq::desktop {

struct NativeMapEngine {
    const Renderer& (*mapViewRenderer)();
    std::unique_ptr<MapBackend> (*makeRoutingBackend)(Environment& env, const std::string& serviceAddress);
};

inline constexpr const char* nativeMapEngineSymbol = "tqNativeMapEngine";
using GetNativeMapEngine = const NativeMapEngine* (*)();

// Loads the module once for the process; null (with the reason) when it cannot be loaded.
// Main loop only.
const NativeMapEngine* nativeMapEngine(std::string* reason = nullptr);

// The renderer of map views: the module's, or one that draws nothing where the module is missing.
const Renderer& nativeMapViewRenderer();

}  // namespace tq::desktop

// The module's one entry point; the engine lives as long as the process.
extern "C" const tq::desktop::NativeMapEngine* tqNativeMapEngine();
