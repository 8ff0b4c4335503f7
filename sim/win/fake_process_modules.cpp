/*
 * Models the modules of a process: those the host has loaded, and files that can be loaded by
 * path. Both sit in one map keyed by the folded name or path, and each has a load count that
 * LoadFromPath raises and Free lowers. FindLoaded sees a module only while the host has it or the
 * count is above zero. Entry and ById leave locking to their callers.
 */
#include "sim/win/fake_process_modules.h"

#include "win/utf16.h"
#include "win/wide_case.h"

namespace vandrel::winsim {
namespace {

win::WideString Folded(win::WideString text) {
    for (win::WCHAR& c : text) c = win::FoldCase(c);
    return text;
}

win::WideString BaseName(const win::WideString& path) {
    const size_t slash = path.find_last_of(VWTEXT("\\/"));
    // Either kind of slash ends the folder part; text without one is returned whole.
    return slash == win::WideString::npos ? path : path.substr(slash + 1);
}

}  // namespace

FakeProcessModules::Module& FakeProcessModules::Entry(const win::WideString& nameOrPath) {
    // Finds or creates the record. The first registration fixes the id and the spelling of the
    // path; later ones that differ only in case reach the same record.
    Module& m = modules_[Folded(nameOrPath)];
    if (!m.id) {
        m.id = next_ += 0x100;
        m.path = nameOrPath;
    }
    return m;
}

FakeProcessModules::Module* FakeProcessModules::ById(win::ModuleHandle module) {
    for (auto& [key, m] : modules_)
        if (m.id == reinterpret_cast<uintptr_t>(module)) return &m;
    return nullptr;
}

void FakeProcessModules::AddLoaded(const win::WideString& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    Entry(name).hostLoaded = true;
}

void FakeProcessModules::AddFile(const win::WideString& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Registers the file without loading it: FindLoaded misses it until LoadFromPath succeeds.
    Entry(path);
}

void FakeProcessModules::AddEntry(const win::WideString& nameOrPath, const std::string& entry,
                                  win::ProcAddress address) {
    std::lock_guard<std::mutex> lock(mutex_);
    Entry(nameOrPath).entries[entry] = address;
}

void FakeProcessModules::SetFolders(const win::WideString& system, const win::WideString& windows) {
    std::lock_guard<std::mutex> lock(mutex_);
    system_ = system;
    windows_ = windows;
}

int FakeProcessModules::OutstandingLoads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    int loads = 0;
    // Modules the host loaded add nothing here, so zero means that each successful LoadFromPath
    // was matched by a Free.
    for (const auto& [key, m] : modules_) loads += m.loads;
    return loads;
}

// A module counts as loaded when the host loaded it or a load by path holds
// it; it is found by its file name.
win::ModuleHandle FakeProcessModules::FindLoaded(const win::WCHAR* name) {
    // The whole argument is compared with base names. After "C:\Lib\A.dll" is loaded by path,
    // "a.dll" finds it, but the full path does not.
    const win::WideString wanted = Folded(name ? name : win::WideString());
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [key, m] : modules_)
        if ((m.hostLoaded || m.loads > 0) && Folded(BaseName(m.path)) == wanted)
            return reinterpret_cast<win::ModuleHandle>(m.id);
    return nullptr;
}

win::ModuleHandle FakeProcessModules::LoadFromPath(const win::WCHAR* path) {
    const win::WideString text = path ? path : win::WideString();
    journal_.Add("modules.loadpath " + win::NarrowUtf8(text));
    std::lock_guard<std::mutex> lock(mutex_);
    // The text must equal the registered path apart from case; slashes and relative parts are not
    // normalized.
    const auto it = modules_.find(Folded(text));
    // Only a file registered at that very path loads: a bare name is no path.
    if (it == modules_.end() || it->second.hostLoaded) return nullptr;
    // Each load is counted and returns the same handle, so two loads need two calls to Free before
    // the module counts as unloaded.
    ++it->second.loads;
    return reinterpret_cast<win::ModuleHandle>(it->second.id);
}

void FakeProcessModules::Free(win::ModuleHandle module) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Looked up before journaling because the entry names the module's path; an unknown handle is
    // recorded as "?".
    Module* m = ById(module);
    journal_.Add("modules.free " + (m ? win::NarrowUtf8(m->path) : std::string("?")));
    // The count stops at zero, and a host-loaded module stays loaded whatever is freed.
    if (m && m->loads > 0) --m->loads;
}

win::ProcAddress FakeProcessModules::Find(win::ModuleHandle module, const char* name) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only registration matters here, not the load state: a handle still resolves entries after
    // its last Free.
    Module* m = ById(module);
    if (!m || !name) return nullptr;
    const auto it = m->entries.find(name);
    return it == m->entries.end() ? nullptr : it->second;
}

win::WideString FakeProcessModules::SystemFolder() {
    std::lock_guard<std::mutex> lock(mutex_);
    return system_;
}

win::WideString FakeProcessModules::WindowsFolder() {
    std::lock_guard<std::mutex> lock(mutex_);
    return windows_;
}

}  // namespace vandrel::winsim
