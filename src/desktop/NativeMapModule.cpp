/*
 * Loads the native map module on first use and caches its engine, or the reason it failed, in
 * function statics. The map view renderer falls back to the plain view renderer and reports why
 * once on standard error.
 */
#include "desktop/NativeMapModule.h"

#include <filesystem>
#include <iostream>

#include "desktop/ProgramModule.h"
#include "desktop/renderers/Renderers.h"

namespace tq::desktop {
namespace {

// Beside the program, or where the build put it.
std::filesystem::path modulePath() {
    std::error_code ec;
    // When the executable's path cannot be resolved, or no module sits beside it, the path
    // compiled in by the build is used.
    auto beside = std::filesystem::canonical("/proc/self/exe", ec).parent_path() / "tq_native_map_engine.so";
    if (!ec && std::filesystem::exists(beside, ec)) return beside;
    return TQ_NATIVE_MAP_MODULE;
}

}  // namespace

const NativeMapEngine* nativeMapEngine(std::string* reason) {
    static const NativeMapEngine* engine = nullptr;
    static std::string fault;
    // Set before loading, so a failed load is never retried; later calls return the cached engine
    // or fault.
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto path = modulePath();
        // The module stays for the life of the process, as GTK's types do.
        std::string why;
        if (auto get = reinterpret_cast<GetNativeMapEngine>(loadProgramModule(path, nativeMapEngineSymbol, &why))) {
            engine = get();
        } else {
            fault = "the native map cannot be loaded: " + why;
        }
    }
    if (!engine && reason) *reason = fault;
    return engine;
}

const Renderer& nativeMapViewRenderer() {
    std::string reason;
    if (const NativeMapEngine* engine = nativeMapEngine(&reason)) return engine->mapViewRenderer();
    // This static's initializer runs only once, so the fallback is reported on the first call
    // alone.
    static const bool said = (std::cerr << "No native map: " << reason << "\n", true);
    (void)said;
    return viewRenderer();
}

}  // namespace tq::desktop
