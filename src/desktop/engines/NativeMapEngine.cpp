// The native map module's entry point (see desktop/NativeMapModule.h).
#include "desktop/NativeMapModule.h"
#include "desktop/engines/OsrmMapBackend.h"
#include "desktop/renderers/Renderers.h"

namespace {

// Each call makes a new OsrmMapBackend that asks the routing service at `serviceAddress`.
std::unique_ptr<tq::MapBackend> makeRoutingBackend(tq::Environment& env, const std::string& serviceAddress) {
    return std::make_unique<tq::desktop::OsrmMapBackend>(env, serviceAddress);
}

}  // namespace

extern "C" const tq::desktop::NativeMapEngine* tqNativeMapEngine() {
    // Built once, on the first call; every later call returns this same table of the map view
    // renderer and the routing backend maker.
    static const tq::desktop::NativeMapEngine engine{tq::desktop::mapViewRenderer, makeRoutingBackend};
    return &engine;
}
