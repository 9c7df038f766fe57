/*
 * Opens a module with local binding, keeps it loaded for good and returns the named symbol, or
 * fills in the reason.
 */
#include "desktop/ProgramModule.h"

#include <gmodule.h>

namespace tq::desktop {

void* loadProgramModule(const std::string& path, const char* symbol, std::string* fault) {
    GModule* module = g_module_open(path.c_str(), G_MODULE_BIND_LOCAL);
    if (!module) {
        if (fault) *fault = g_module_error();
        return nullptr;
    }
    // Made resident before the lookup, so a module without the symbol still stays loaded.
    g_module_make_resident(module);
    gpointer found = nullptr;
    if (!g_module_symbol(module, symbol, &found) || !found) {
        if (fault) *fault = path + " has no " + symbol;
        return nullptr;
    }
    return found;
}

}  // namespace tq::desktop
