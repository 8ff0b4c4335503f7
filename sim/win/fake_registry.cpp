/*
 * Keeps an in-memory registry in ordered maps and answers the open, query, set and close calls
 * from it. Open turns a root and path into a numbered handle, and the query and set calls pass
 * that handle through Reach to get back to the key before touching a value. Paths and value names
 * are folded before they serve as map keys, while the journal gets them as the caller wrote them.
 * One mutex guards the maps and is not recursive, so nothing that takes it may run while it is
 * held.
 */
#include "sim/win/fake_registry.h"

#include <cstring>

#include "win/utf16.h"
#include "win/wide_case.h"

namespace vandrel::winsim {
namespace {

// Folds unit by unit, so the length stays the same and "Abc" and "ABC" become one map key. Each
// lookup and insertion must go through it, or an entry stored under one spelling is missed under
// another.
WideString Folded(const WideString& text) {
    WideString out(text);
    for (WCHAR& c : out) c = win::FoldCase(c);
    return out;
}

// A null pointer becomes an empty string, so a null value name reaches the same value as an empty
// one.
WideString TextOf(const WCHAR* text) {
    return text ? WideString(text) : WideString();
}

}  // namespace

const char* RootName(RegRoot root) {
    return root == RegRoot::kLocalMachine ? "HKLM" : "HKCU";
}

void FakeRegistry::AddKey(RegRoot root, const WideString& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The subscript alone creates the key when it is absent and leaves the values of an existing
    // key untouched.
    keys_[{root, Folded(path)}];
}

void FakeRegistry::Put(RegRoot root, const WideString& path, const WideString& name, DWORD type,
                       std::vector<BYTE> data) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Creates the key if needed and replaces both type and data of a value already there.
    keys_[{root, Folded(path)}].values[Folded(name)] = RegValue{type, std::move(data)};
}

void FakeRegistry::PutDword(RegRoot root, const WideString& path, const WideString& name,
                            DWORD value) {
    std::vector<BYTE> data(4);
    std::memcpy(data.data(), &value, 4);
    Put(root, path, name, win::kRegDword, std::move(data));
}

void FakeRegistry::PutString(RegRoot root, const WideString& path, const WideString& name,
                             const WideString& text) {
    // The extra unit stays zero from the fill and is the terminator: a text of 2 units is stored
    // as 3.
    std::vector<BYTE> data((text.size() + 1) * sizeof(WCHAR), 0);
    std::memcpy(data.data(), text.data(), text.size() * sizeof(WCHAR));
    Put(root, path, name, win::kRegSz, std::move(data));
}

std::optional<RegValue> FakeRegistry::Get(RegRoot root, const WideString& path,
                                          const WideString& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto key = keys_.find({root, Folded(path)});
    if (key == keys_.end()) return std::nullopt;
    const auto value = key->second.values.find(Folded(name));
    if (value == key->second.values.end()) return std::nullopt;
    return value->second;
}

void FakeRegistry::FailOpen(RegRoot root, const WideString& path, LONG error) {
    std::lock_guard<std::mutex> lock(mutex_);
    openFailures_[{root, Folded(path)}] = error;
}

void FakeRegistry::FailQuery(const WideString& name, LONG error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Stored by value name alone, so the error applies to that name under whichever key is
    // queried.
    queryFailures_[Folded(name)] = error;
}

void FakeRegistry::FailSet(const WideString& name, LONG error) {
    std::lock_guard<std::mutex> lock(mutex_);
    setFailures_[Folded(name)] = error;
}

void FakeRegistry::OnQuery(std::function<void(const WideString& name)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    queryHook_ = std::move(hook);
}

size_t FakeRegistry::OpenKeys() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return handles_.size();
}

LONG FakeRegistry::Open(RegRoot root, const WCHAR* path, RegKey* key, bool create) {
    // Written before the outcome is known, so failed opens show up in the journal too.
    journal_.Add(std::string(create ? "registry.create " : "registry.open ") + RootName(root) +
                 "\\" + win::NarrowUtf8(TextOf(path)));
    std::lock_guard<std::mutex> lock(mutex_);
    *key = nullptr;
    const KeyName name{root, Folded(TextOf(path))};
    // Checked before the key's existence, so an injected error also stops a create and leaves no
    // new key behind.
    if (const auto failure = openFailures_.find(name); failure != openFailures_.end())
        return failure->second;
    if (!keys_.count(name)) {
        if (!create) return static_cast<LONG>(win::kErrorFileNotFound);
        keys_[name];
    }
    // Each open takes a fresh number, even for a key already open, so two opens need two closes
    // before OpenKeys drops back.
    const uintptr_t handle = nextHandle_++;
    handles_[handle] = name;
    *key = reinterpret_cast<RegKey>(handle);
    return win::kErrorSuccess;
}

LONG FakeRegistry::OpenKey(RegRoot root, const WCHAR* path, RegKey* key) {
    return Open(root, path, key, false);
}

LONG FakeRegistry::CreateKey(RegRoot root, const WCHAR* path, RegKey* key) {
    return Open(root, path, key, true);
}

// The caller must hold mutex_ and keep holding it while it uses the returned pointer, which points
// into keys_. A bad handle is reported ahead of an injected failure.
LONG FakeRegistry::Reach(RegKey handle, const WideString& folded,
                         const std::map<WideString, LONG>& failures, Key** key) {
    const auto name = handles_.find(reinterpret_cast<uintptr_t>(handle));
    if (name == handles_.end()) return static_cast<LONG>(win::kErrorInvalidHandle);
    if (const auto failure = failures.find(folded); failure != failures.end())
        return failure->second;
    *key = &keys_[name->second];
    return win::kErrorSuccess;
}

LONG FakeRegistry::QueryValue(RegKey key, const WCHAR* name, DWORD* type, BYTE* data, DWORD* size) {
    journal_.Add("registry.query " + win::NarrowUtf8(TextOf(name)));
    std::function<void(const WideString&)> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The hook is copied under the lock and called after its release, because it may call Put,
        // which locks the same mutex. The value is looked up afterwards, so this very query
        // already sees what the hook changed.
        hook = queryHook_;
    }
    if (hook) hook(TextOf(name));
    std::lock_guard<std::mutex> lock(mutex_);
    Key* k = nullptr;
    const WideString folded = Folded(TextOf(name));
    if (const LONG error = Reach(key, folded, queryFailures_, &k)) return error;
    const auto value = k->values.find(folded);
    if (value == k->values.end()) return static_cast<LONG>(win::kErrorFileNotFound);
    const auto length = static_cast<DWORD>(value->second.data.size());
    if (type) *type = value->second.type;
    // Without a buffer this is a size request: the length is handed back and the call succeeds.
    if (!data) {
        if (size) *size = length;
        return win::kErrorSuccess;
    }
    if (!size) return static_cast<LONG>(win::kErrorInvalidParameter);
    // A short buffer gets no partial data. For a 4-byte value and a *size of 2, *size becomes 4
    // and the caller can retry with enough room; the type has been written by then.
    if (*size < length) {
        *size = length;
        return static_cast<LONG>(win::kErrorMoreData);
    }
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (length) std::memcpy(data, value->second.data.data(), length);
    *size = length;
    return win::kErrorSuccess;
}

LONG FakeRegistry::SetValue(RegKey key, const WCHAR* name, DWORD type, const BYTE* data,
                            DWORD size) {
    journal_.Add("registry.set " + win::NarrowUtf8(TextOf(name)));
    std::lock_guard<std::mutex> lock(mutex_);
    Key* k = nullptr;
    const WideString folded = Folded(TextOf(name));
    if (const LONG error = Reach(key, folded, setFailures_, &k)) return error;
    // Null data is accepted with size 0 and stores an empty value.
    if (size && !data) return static_cast<LONG>(win::kErrorInvalidParameter);
    k->values[folded] = RegValue{type, std::vector<BYTE>(data, data + size)};
    return win::kErrorSuccess;
}

void FakeRegistry::CloseKey(RegKey key) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Numbers are not handed out again, so a closed handle used later fails in Reach with
    // kErrorInvalidHandle. Closing an unknown handle does nothing.
    handles_.erase(reinterpret_cast<uintptr_t>(key));
}

}  // namespace vandrel::winsim
