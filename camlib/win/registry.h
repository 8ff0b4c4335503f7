#pragma once
// The registry seam: keys under the roots the library and the plug-ins use
// and their values, with RegQueryValueEx's rules for types and sizes; the
// COM server's registration also lists the subkeys of a key and deletes
// whole keys.
#include "win/win_types.h"

namespace vandrel::win {

enum class RegRoot : uint8_t { kLocalMachine, kCurrentUser, kClassesRoot };

class Registry {
  public:
    virtual ~Registry() = default;
    // Opens an existing key for reading: kErrorSuccess, or kErrorFileNotFound
    // (or another error) leaving *key null.
    virtual LONG OpenKey(RegRoot root, const WCHAR* path, RegKey* key) = 0;
    // Opens the key with full access, creating it (non-volatile) when missing.
    virtual LONG CreateKey(RegRoot root, const WCHAR* path, RegKey* key) = 0;
    // Opens an existing key for reading and writing, as OpenKey does.
    virtual LONG OpenKeyForWrite(RegRoot root, const WCHAR* path, RegKey* key) = 0;
    // The name of subkey `index` (from 0) of an open key, at most 260
    // characters; kErrorNoMoreItems past the last one.
    virtual LONG EnumKey(RegKey key, DWORD index, WideString* name) = 0;
    // Deletes the key with all its subkeys and values: kErrorSuccess, or
    // kErrorFileNotFound when it is missing.
    virtual LONG DeleteTree(RegRoot root, const WCHAR* path) = 0;
    // A value's type, size in bytes and data. `type` and `data` may be null;
    // with `data` null only the type and size are asked. A buffer smaller than
    // the value gives kErrorMoreData with *size the value's size and nothing
    // copied; a missing value gives kErrorFileNotFound.
    virtual LONG QueryValue(RegKey key, const WCHAR* name, DWORD* type, BYTE* data,
                            DWORD* size) = 0;
    // Writes a value of any type and size (replacing one of the same name).
    virtual LONG SetValue(RegKey key, const WCHAR* name, DWORD type, const BYTE* data,
                          DWORD size) = 0;
    virtual void CloseKey(RegKey key) = 0;
};

// The one owner of an open key; closes it through its registry.
class RegKeyHolder {
  public:
    explicit RegKeyHolder(Registry& registry) : registry_(registry) {}
    ~RegKeyHolder() { Reset(); }
    RegKeyHolder(const RegKeyHolder&) = delete;
    RegKeyHolder& operator=(const RegKeyHolder&) = delete;

    LONG Open(RegRoot root, const WCHAR* path) {
        Reset();
        return registry_.OpenKey(root, path, &key_);
    }
    LONG Create(RegRoot root, const WCHAR* path) {
        Reset();
        return registry_.CreateKey(root, path, &key_);
    }
    LONG OpenForWrite(RegRoot root, const WCHAR* path) {
        Reset();
        return registry_.OpenKeyForWrite(root, path, &key_);
    }
    void Reset() {
        if (key_) registry_.CloseKey(key_);
        key_ = nullptr;
    }
    RegKey get() const { return key_; }
    explicit operator bool() const { return key_ != nullptr; }

  private:
    Registry& registry_;
    RegKey key_ = nullptr;
};

}  // namespace vandrel::win
