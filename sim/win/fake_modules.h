#pragma once
// System libraries bound by name: modules the test registers with their
// entry points and file names; a name not registered is missing.
#include <map>
#include <mutex>
#include <string>

#include "sim/win/fake_journal.h"
#include "win/module_binding.h"

namespace vandrel::winsim {

class FakeModuleLoader final : public win::ModuleLoader {
  public:
    explicit FakeModuleLoader(FakeJournal& journal) : journal_(journal) {}

    // Registers a module (its name compares without case) and its file path;
    // the handle to pass as a module of the library itself.
    win::ModuleHandle AddModule(const win::WideString& name, const win::WideString& fileName = {});
    void AddEntry(const win::WideString& module, const std::string& entry,
                  win::ProcAddress address);
    void RemoveEntry(const win::WideString& module, const std::string& entry);
    void RemoveModule(const win::WideString& module);

    win::ModuleHandle Load(const win::WCHAR* name) override;
    win::ProcAddress Find(win::ModuleHandle module, const char* name) override;
    win::WideString FileName(win::ModuleHandle module) override;

  private:
    struct Module {
        uintptr_t id = 0;
        win::WideString fileName;
        std::map<std::string, win::ProcAddress> entries;
    };
    Module* ById(win::ModuleHandle handle);

    FakeJournal& journal_;
    std::mutex mutex_;
    std::map<win::WideString, Module> modules_;  // by folded name
    uintptr_t next_ = 0x4000;
};

}  // namespace vandrel::winsim
