#pragma once
// The host process's modules: some already loaded (by name), some only lying
// at a full path until loaded from there; each with its entry points. Loads
// by path and frees are journalled ("modules.loadpath PATH", "modules.free
// PATH").
#include <map>
#include <mutex>
#include <string>

#include "sim/win/fake_journal.h"
#include "win/process_modules.h"

namespace vandrel::winsim {

class FakeProcessModules final : public win::ProcessModules {
  public:
    explicit FakeProcessModules(FakeJournal& journal) : journal_(journal) {}

    // A module loaded by the host under its file name ("twaindsm.dll").
    void AddLoaded(const win::WideString& name);
    // A module file at a full path, loadable from there.
    void AddFile(const win::WideString& path);
    // An entry point of the module registered under `nameOrPath`.
    void AddEntry(const win::WideString& nameOrPath, const std::string& entry,
                  win::ProcAddress address);
    void SetFolders(const win::WideString& system, const win::WideString& windows);
    // Loads by path not yet freed.
    int OutstandingLoads() const;

    win::ModuleHandle FindLoaded(const win::WCHAR* name) override;
    win::ModuleHandle LoadFromPath(const win::WCHAR* path) override;
    void Free(win::ModuleHandle module) override;
    win::ProcAddress Find(win::ModuleHandle module, const char* name) override;
    win::WideString SystemFolder() override;
    win::WideString WindowsFolder() override;

  private:
    struct Module {
        uintptr_t id = 0;
        win::WideString path;  // as registered
        bool hostLoaded = false;
        int loads = 0;
        std::map<std::string, win::ProcAddress> entries;
    };
    Module& Entry(const win::WideString& nameOrPath);
    Module* ById(win::ModuleHandle module);

    FakeJournal& journal_;
    mutable std::mutex mutex_;
    std::map<win::WideString, Module> modules_;  // by folded name or path
    uintptr_t next_ = 0x7000;
    win::WideString system_ = VWTEXT("C:\\windows\\system32");
    win::WideString windows_ = VWTEXT("C:\\windows");
};

}  // namespace vandrel::winsim
