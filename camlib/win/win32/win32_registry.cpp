/*
 * Opens, creates, enumerates and deletes registry keys and reads and writes their values through
 * the wide Win32 calls. Keys are opened beneath one of three roots, and the resulting RegKey
 * serves the enumeration and value methods until CloseKey. Apart from CloseKey, the methods return
 * the Win32 error code, with 0 for success.
 */
#if defined(_WIN32)
#include <windows.h>

#include "win/win32/win32_services.h"

namespace vandrel::win {
namespace {

HKEY RootKey(RegRoot root) {
    switch (root) {
        case RegRoot::kLocalMachine:
            return HKEY_LOCAL_MACHINE;
        case RegRoot::kClassesRoot:
            return HKEY_CLASSES_ROOT;
        // Any root other than the two above is taken as the current user's.
        default:
            return HKEY_CURRENT_USER;
    }
}

// Key names of at most 260 characters and the terminator.
constexpr ::DWORD kKeyNameRoom = 261;

HKEY Native(RegKey key) {
    return reinterpret_cast<HKEY>(key);
}

class Win32RegistryBody final : public Registry {
  public:
    // key must not be null: it is written on failure too, and then holds null.
    LONG OpenKey(RegRoot root, const WCHAR* path, RegKey* key) override {
        HKEY opened = nullptr;
        const auto error = ::RegOpenKeyExW(RootKey(root), path, 0, KEY_READ, &opened);
        *key = error == ERROR_SUCCESS ? reinterpret_cast<RegKey>(opened) : nullptr;
        return static_cast<LONG>(error);
    }
    // Opens the key if it exists, else creates it with any missing parents; it survives a restart.
    LONG CreateKey(RegRoot root, const WCHAR* path, RegKey* key) override {
        HKEY opened = nullptr;
        const auto error =
            ::RegCreateKeyExW(RootKey(root), path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &opened, nullptr);
        *key = error == ERROR_SUCCESS ? reinterpret_cast<RegKey>(opened) : nullptr;
        return static_cast<LONG>(error);
    }
    // Unlike CreateKey, this fails when the key does not exist.
    LONG OpenKeyForWrite(RegRoot root, const WCHAR* path, RegKey* key) override {
        HKEY opened = nullptr;
        const auto error = ::RegOpenKeyExW(RootKey(root), path, 0, KEY_READ | KEY_WRITE, &opened);
        *key = error == ERROR_SUCCESS ? reinterpret_cast<RegKey>(opened) : nullptr;
        return static_cast<LONG>(error);
    }
    // Count index up from 0 until an error comes back; adding or deleting subkeys meanwhile can
    // shift the indexes.
    LONG EnumKey(RegKey key, DWORD index, WideString* name) override {
        wchar_t buffer[kKeyNameRoom];
        ::DWORD length = kKeyNameRoom;
        const auto error = ::RegEnumKeyExW(Native(key), index, buffer, &length, nullptr, nullptr,
                                           nullptr, nullptr);
        // The length went in as room with the terminator, 261, and comes out without it, e.g. 8
        // for Software.
        if (error == ERROR_SUCCESS && name) name->assign(buffer, length);
        return static_cast<LONG>(error);
    }
    // With a path given, the key itself goes along with its subkeys and values.
    LONG DeleteTree(RegRoot root, const WCHAR* path) override {
        return static_cast<LONG>(::RegDeleteTreeW(RootKey(root), path));
    }
    LONG QueryValue(RegKey key, const WCHAR* name, DWORD* type, BYTE* data, DWORD* size) override {
        ::DWORD nativeType = REG_NONE;
        ::DWORD nativeSize = size ? *size : 0;
        // Null data with a size asks only how many bytes the value takes.
        const auto error = ::RegQueryValueExW(Native(key), name, nullptr, &nativeType, data,
                                              size ? &nativeSize : nullptr);
        if (type) *type = nativeType;
        // Written on failure as well: with too small a buffer the error is 234 and size tells the
        // bytes needed.
        if (size) *size = nativeSize;
        return static_cast<LONG>(error);
    }
    LONG SetValue(RegKey key, const WCHAR* name, DWORD type, const BYTE* data,
                  DWORD size) override {
        // size counts bytes and, for text, includes the terminator: abc takes 8.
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
