#if defined(_WIN32)
#include <windows.h>

#include "win/win32/win32_services.h"

namespace vandrel::win {
namespace {

HKEY RootKey(RegRoot root) {
    return root == RegRoot::kLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

HKEY Native(RegKey key) {
    return reinterpret_cast<HKEY>(key);
}

class Win32RegistryBody final : public Registry {
  public:
    LONG OpenKey(RegRoot root, const WCHAR* path, RegKey* key) override {
        HKEY opened = nullptr;
        const auto error = ::RegOpenKeyExW(RootKey(root), path, 0, KEY_READ, &opened);
        *key = error == ERROR_SUCCESS ? reinterpret_cast<RegKey>(opened) : nullptr;
        return static_cast<LONG>(error);
    }
    LONG CreateKey(RegRoot root, const WCHAR* path, RegKey* key) override {
        HKEY opened = nullptr;
        const auto error =
            ::RegCreateKeyExW(RootKey(root), path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &opened, nullptr);
        *key = error == ERROR_SUCCESS ? reinterpret_cast<RegKey>(opened) : nullptr;
        return static_cast<LONG>(error);
    }
    LONG QueryValue(RegKey key, const WCHAR* name, DWORD* type, BYTE* data, DWORD* size) override {
        ::DWORD nativeType = REG_NONE;
        ::DWORD nativeSize = size ? *size : 0;
        const auto error = ::RegQueryValueExW(Native(key), name, nullptr, &nativeType, data,
                                              size ? &nativeSize : nullptr);
        if (type) *type = nativeType;
        if (size) *size = nativeSize;
        return static_cast<LONG>(error);
    }
    LONG SetValue(RegKey key, const WCHAR* name, DWORD type, const BYTE* data,
                  DWORD size) override {
        return static_cast<LONG>(::RegSetValueExW(Native(key), name, 0, type, data, size));
    }
    void CloseKey(RegKey key) override { ::RegCloseKey(Native(key)); }
};

}  // namespace

Registry& Win32Registry() {
    static auto* body = new Win32RegistryBody;
    return *body;
}

}  // namespace vandrel::win
#endif
