#pragma once
// An in-memory registry with the system's rules for value types and sizes
// (names of keys and values compare without case), and failure injection:
// keys that cannot be opened, values whose reads or writes fail.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "sim/win/fake_journal.h"
#include "win/registry.h"

namespace vandrel::winsim {

using win::BYTE;
using win::DWORD;
using win::LONG;
using win::RegKey;
using win::RegRoot;
using win::WCHAR;
using win::WideString;

struct RegValue {
    DWORD type = win::kRegNone;
    std::vector<BYTE> data;
};

class FakeRegistry final : public win::Registry {
  public:
    explicit FakeRegistry(FakeJournal& journal) : journal_(journal) {}

    // Seeding and inspection; `path` and `name` as the library passes them.
    void AddKey(RegRoot root, const WideString& path);
    void Put(RegRoot root, const WideString& path, const WideString& name, DWORD type,
             std::vector<BYTE> data);
    void PutDword(RegRoot root, const WideString& path, const WideString& name, DWORD value);
    // REG_SZ with its terminating NUL.
    void PutString(RegRoot root, const WideString& path, const WideString& name,
                   const WideString& text);
    std::optional<RegValue> Get(RegRoot root, const WideString& path, const WideString& name) const;

    // Failure injection.
    void FailOpen(RegRoot root, const WideString& path, LONG error);
    void FailQuery(const WideString& name, LONG error);
    void FailSet(const WideString& name, LONG error);
    // Runs at the start of every value query with the value's name (the
    // registry's lock not held: it may change values).
    void OnQuery(std::function<void(const WideString& name)> hook);

    // Keys opened and not yet closed.
    size_t OpenKeys() const;

    LONG OpenKey(RegRoot root, const WCHAR* path, RegKey* key) override;
    LONG CreateKey(RegRoot root, const WCHAR* path, RegKey* key) override;
    LONG QueryValue(RegKey key, const WCHAR* name, DWORD* type, BYTE* data, DWORD* size) override;
    LONG SetValue(RegKey key, const WCHAR* name, DWORD type, const BYTE* data, DWORD size) override;
    void CloseKey(RegKey key) override;

  private:
    // Key paths and value names folded to lower case.
    using KeyName = std::pair<RegRoot, WideString>;
    struct Key {
        std::map<WideString, RegValue> values;
    };
    LONG Open(RegRoot root, const WCHAR* path, RegKey* key, bool create);
    // The open key of `handle` for a value, or the error: a bad handle, or
    // the failure injected for the value's (folded) name.
    LONG Reach(RegKey handle, const WideString& folded, const std::map<WideString, LONG>& failures,
               Key** key);

    FakeJournal& journal_;
    mutable std::mutex mutex_;
    std::map<KeyName, Key> keys_;
    std::map<KeyName, LONG> openFailures_;
    std::map<WideString, LONG> queryFailures_;
    std::map<WideString, LONG> setFailures_;
    std::function<void(const WideString&)> queryHook_;
    std::map<uintptr_t, KeyName> handles_;
    uintptr_t nextHandle_ = 0x1000;
};

// The root's name as journal entries write it.
const char* RootName(RegRoot root);

}  // namespace vandrel::winsim
