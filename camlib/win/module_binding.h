#pragma once
// Tables of entry points bound by name from a system library, once, all or
// nothing: a table with any entry missing binds none of them, so its user
// fails cleanly instead of calling through a null pointer.
#include <array>
#include <cstddef>

#include "win/win_types.h"

namespace vandrel::win {

// The calling convention of system entry points (it only matters for 32-bit
// code).
#if defined(_WIN32) && !defined(_WIN64)
#define VANDREL_WINAPI __stdcall
#else
#define VANDREL_WINAPI
#endif

// An entry point as found; cast back to its own type before calling.
using ProcAddress = void (*)();

class ModuleLoader {
  public:
    virtual ~ModuleLoader() = default;
    // Loads a system library by name (LoadLibraryW); null when it is missing.
    // A loaded library stays for the life of the process.
    virtual ModuleHandle Load(const WCHAR* name) = 0;
    // An entry point of a loaded library (GetProcAddress); null when missing.
    virtual ProcAddress Find(ModuleHandle module, const char* name) = 0;
    // The full path of a loaded module's file (GetModuleFileNameW, at most 260
    // characters); empty on failure.
    virtual WideString FileName(ModuleHandle module) = 0;
};

// Binds `count` names of `module` into `out`: true when every one was found;
// otherwise every slot of `out` is left null.
bool BindEntries(ModuleLoader& loader, ModuleHandle module, const char* const* names, size_t count,
                 ProcAddress* out);

// A table of N entry points in the order of its names.
template <size_t N>
class BoundTable {
  public:
    // Loads `library` and binds the names; false (nothing bound) when the
    // library or any entry is missing.
    bool Bind(ModuleLoader& loader, const WCHAR* library, const std::array<const char*, N>& names) {
        const ModuleHandle module = loader.Load(library);
        bound_ = module && BindEntries(loader, module, names.data(), N, procs_.data());
        return bound_;
    }
    bool Bound() const { return bound_; }
    template <typename Fn>
    Fn Get(size_t index) const {
        return reinterpret_cast<Fn>(procs_[index]);
    }

  private:
    std::array<ProcAddress, N> procs_{};
    bool bound_ = false;
};

}  // namespace vandrel::win
