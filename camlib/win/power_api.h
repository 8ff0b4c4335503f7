#pragma once
// The power-scheme seam: the six functions of the system's power library
// ("powrprof.dll") that the processor policy uses, bound by name.
#include <memory>

#include "win/module_binding.h"
#include "win/win_types.h"

namespace vandrel::win {

class PowerApi {
  public:
    virtual ~PowerApi() = default;
    // Every call answers a Win32 error, 0 on success.
    virtual DWORD SetActiveScheme(const Guid& scheme) = 0;
    // The active scheme's identifier (the system's copy is freed here).
    virtual DWORD GetActiveScheme(Guid* scheme) = 0;
    virtual DWORD WriteAcValueIndex(const Guid& scheme, const Guid& subgroup, const Guid& setting,
                                    DWORD value) = 0;
    virtual DWORD WriteDcValueIndex(const Guid& scheme, const Guid& subgroup, const Guid& setting,
                                    DWORD value) = 0;
    // A setting's value with its registry type; *size in: the buffer's bytes,
    // out: the value's.
    virtual DWORD ReadAcValue(const Guid& scheme, const Guid& subgroup, const Guid& setting,
                              DWORD* type, BYTE* buffer, DWORD* size) = 0;
    virtual DWORD ReadDcValue(const Guid& scheme, const Guid& subgroup, const Guid& setting,
                              DWORD* type, BYTE* buffer, DWORD* size) = 0;
};

// The names bound from "powrprof.dll", in table order.
extern const std::array<const char*, 6> kPowerEntryNames;

// The power library's six functions (and the system's LocalFree, which frees
// the active scheme it hands out); null when the library or any of them is
// missing.
std::unique_ptr<PowerApi> BindPowerApi(ModuleLoader& loader);

}  // namespace vandrel::win
