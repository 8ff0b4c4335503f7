#pragma once
// The power library as a module of the fake loader: power schemes with their
// AC and DC values (of any registry type and size), the active scheme, and a
// count of every call. Its entry points route to the one live instance.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "sim/win/fake_journal.h"
#include "sim/win/fake_modules.h"
#include "win/win_types.h"

namespace vandrel::winsim {

using win::BYTE;
using win::DWORD;
using win::Guid;

class FakePowrprof {
  public:
    // Registers "powrprof.dll" (and LocalFree of "kernel32.dll") in `modules`.
    FakePowrprof(FakeJournal& journal, FakeModuleLoader& modules);
    ~FakePowrprof();
    FakePowrprof(const FakePowrprof&) = delete;
    FakePowrprof& operator=(const FakePowrprof&) = delete;

    // Takes one entry point out of the library (it then binds as missing).
    void RemoveEntry(const std::string& name);

    void SetActive(std::optional<Guid> scheme);
    std::optional<Guid> Active() const;
    void PutValue(const Guid& scheme, const Guid& setting, bool ac, DWORD type,
                  std::vector<BYTE> data);
    void PutDword(const Guid& scheme, const Guid& setting, bool ac, DWORD value);
    // The DWORD a value holds; empty when it holds none.
    std::optional<DWORD> Dword(const Guid& scheme, const Guid& setting, bool ac) const;

    // Calls by entry-point name ("PowerWriteACValueIndex", ...).
    size_t Calls(const std::string& name) const;
    // Active-scheme copies handed out and not yet freed.
    size_t Outstanding() const;

    // The entry points' bodies.
    DWORD SetActiveScheme(const Guid* scheme);
    DWORD GetActiveScheme(Guid** scheme);
    DWORD WriteIndex(bool ac, const Guid* scheme, const Guid* subgroup, const Guid* setting,
                     DWORD value);
    DWORD ReadValue(bool ac, const Guid* scheme, const Guid* subgroup, const Guid* setting,
                    DWORD* type, BYTE* buffer, DWORD* size);
    void Free(void* memory);

  private:
    struct Value {
        DWORD type = win::kRegNone;
        std::vector<BYTE> data;
    };
    using Key = std::tuple<std::string, std::string, bool>;  // scheme, setting, AC
    void Count(const std::string& name);

    FakeJournal& journal_;
    FakeModuleLoader& modules_;
    mutable std::mutex mutex_;
    std::optional<Guid> active_;
    std::map<Key, Value> values_;
    std::map<std::string, size_t> calls_;
    size_t outstanding_ = 0;
};

// "{6C2993B0-8F48-481F-BCC6-00DD2742AA06}".
std::string GuidText(const Guid& id);

}  // namespace vandrel::winsim
