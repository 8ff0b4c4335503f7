/*
 * Finds the module by an address inside it, leaving its reference count unchanged, so callers have
 * nothing to free.
 */
#if defined(_WIN32)
#include "twain/win32/window/window.h"

namespace vandrel::twain::ui {

HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

}  // namespace vandrel::twain::ui
#endif
