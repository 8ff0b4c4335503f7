/*
 * Looks up names in order; the first one missing clears the whole output array, including entries
 * already found.
 */
#include "win/module_binding.h"

namespace vandrel::win {

bool BindEntries(ModuleLoader& loader, ModuleHandle module, const char* const* names, size_t count,
                 ProcAddress* out) {
    for (size_t i = 0; i < count; ++i) {
        out[i] = loader.Find(module, names[i]);
        if (out[i]) continue;
        for (size_t j = 0; j < count; ++j) out[j] = nullptr;
        return false;
    }
    return true;
}

}  // namespace vandrel::win
