#include "dshow/pages/win32/page_module.h"

namespace vandrel::pages {

HINSTANCE PagesModule() {
    // The module holding this very function, whichever program or DLL it is.
    HMODULE module = nullptr;
    ::GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&PagesModule), &module);
    return module;
}

}  // namespace vandrel::pages
