/*
 * Finds a resource of type "MUI" in this code's own module and hands its bytes to the XML parser,
 * which fills the table. A missing or empty resource ends the load with false.
 */
#include "dshow/mui/win32/module_resources.h"

#include <windows.h>

#include "dshow/mui/win32/xml_document.h"

namespace vandrel::mui {
namespace {

// The module this code is linked into, not the process's program.
HMODULE ThisModule() {
    HMODULE module = nullptr;
    // The address of this very function identifies the module. The reference count is left
    // unchanged, so there is nothing to free later.
    GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

}  // namespace

bool ModuleResources::Load(const char* name, MuiMode mode, MuiTextTable& table) {
    const HMODULE module = ThisModule();
    const HRSRC resource = FindResourceA(module, name, "MUI");
    if (resource == nullptr) return false;
    const DWORD size = SizeofResource(module, resource);
    if (size == 0) return false;
    const HGLOBAL loaded = LoadResource(module, resource);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    return bytes != nullptr && MuiParseXml(bytes, size, mode, table);
}

LangId ModuleResources::UserDefaultUiLanguage() {
    return GetUserDefaultUILanguage();
}

}  // namespace vandrel::mui
