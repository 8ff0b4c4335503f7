/*
 * Keeps modules in a map by case-folded name, each with a numeric id that serves as its handle.
 * The test fills the map by name; Load turns a name into a handle, and Find and FileName go from
 * the handle back to the module. Names of entry points are compared exactly. One mutex guards the
 * map, and ById relies on its caller to hold it.
 */
#include "sim/win/fake_modules.h"

#include "win/utf16.h"
#include "win/wide_case.h"

namespace vandrel::winsim {
namespace {

win::WideString Folded(win::WideString text) {
    for (win::WCHAR& c : text) c = win::FoldCase(c);
    return text;
}

}  // namespace

win::ModuleHandle FakeModuleLoader::AddModule(const win::WideString& name,
                                              const win::WideString& fileName) {
    std::lock_guard<std::mutex> lock(mutex_);
    Module& m = modules_[Folded(name)];
    // The id is given once, so registering a module again updates its file name but keeps its
    // handle and entries. Ids run 0x4000, 0x4001 and so on.
    if (!m.id) m.id = next_++;
    m.fileName = fileName;
    return reinterpret_cast<win::ModuleHandle>(m.id);
}

void FakeModuleLoader::AddEntry(const win::WideString& module, const std::string& entry,
                                win::ProcAddress address) {
    std::lock_guard<std::mutex> lock(mutex_);
    Module& m = modules_[Folded(module)];
    // An entry may come before its module: the module is then registered here, with an empty file
    // name until AddModule sets one.
    if (!m.id) m.id = next_++;
    m.entries[entry] = address;
}

void FakeModuleLoader::RemoveEntry(const win::WideString& module, const std::string& entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = modules_.find(Folded(module));
    // The module itself stays loadable, even with its last entry gone.
    if (it != modules_.end()) it->second.entries.erase(entry);
}

void FakeModuleLoader::RemoveModule(const win::WideString& module) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Handles already given out stop resolving, and a later registration of the same name gets a
    // new id.
    modules_.erase(Folded(module));
}

FakeModuleLoader::Module* FakeModuleLoader::ById(win::ModuleHandle handle) {
    for (auto& [name, m] : modules_)
        if (m.id == reinterpret_cast<uintptr_t>(handle)) return &m;
    return nullptr;
}

win::ModuleHandle FakeModuleLoader::Load(const win::WCHAR* name) {
    const win::WideString text = name ? name : win::WideString();
    journal_.Add("modules.load " + win::NarrowUtf8(text));
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = modules_.find(Folded(text));
    // Loads are not counted; repeated calls give the same handle.
    return it == modules_.end() ? nullptr : reinterpret_cast<win::ModuleHandle>(it->second.id);
}

win::ProcAddress FakeModuleLoader::Find(win::ModuleHandle module, const char* name) {
    std::lock_guard<std::mutex> lock(mutex_);
    Module* m = ById(module);
    if (!m || !name) return nullptr;
    const auto it = m->entries.find(name);
    return it == m->entries.end() ? nullptr : it->second;
}

win::WideString FakeModuleLoader::FileName(win::ModuleHandle module) {
    journal_.Add("modules.filename");
    std::lock_guard<std::mutex> lock(mutex_);
    Module* m = ById(module);
    return m ? m->fileName : win::WideString();
}

}  // namespace vandrel::winsim
