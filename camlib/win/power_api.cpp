/*
 * Binds the power-scheme functions by name at run time and wraps them behind the PowerApi
 * interface. Two tables are filled, one from the power library and one with the function that
 * frees its memory, and the wrapper is built only when both are complete, so its methods call
 * their entries without testing them. Each call passes a null root key and hands back the
 * function's own error code, with one exception in GetActiveScheme.
 */
#include "win/power_api.h"

namespace vandrel::win {

// The position in this list is the only link to Entry. Swapping two names would still compile, but
// would call the wrong function, possibly with the wrong arguments.
const std::array<const char*, 6> kPowerEntryNames = {
    "PowerSetActiveScheme",   "PowerGetActiveScheme", "PowerWriteACValueIndex",
    "PowerWriteDCValueIndex", "PowerReadACValue",     "PowerReadDCValue",
};

namespace {

// The functions' own signatures; the root key argument is always null (the
// machine's power settings).
using SetActiveFn = DWORD(VANDREL_WINAPI*)(RegKey root, const Guid* scheme);
using GetActiveFn = DWORD(VANDREL_WINAPI*)(RegKey root, Guid** scheme);
using WriteIndexFn = DWORD(VANDREL_WINAPI*)(RegKey root, const Guid* scheme, const Guid* subgroup,
                                            const Guid* setting, DWORD value);
using ReadValueFn = DWORD(VANDREL_WINAPI*)(RegKey root, const Guid* scheme, const Guid* subgroup,
                                           const Guid* setting, ULONG* type, BYTE* buffer,
                                           DWORD* size);
using LocalFreeFn = void*(VANDREL_WINAPI*)(void* memory);

// Indexes into the power table, in the order of kPowerEntryNames: kSetActive is 0 and kReadDc is
// 5.
enum Entry : size_t { kSetActive, kGetActive, kWriteAc, kWriteDc, kReadAc, kReadDc };

class BoundPowerApi final : public PowerApi {
  public:
    BoundPowerApi(const BoundTable<6>& power, const BoundTable<1>& kernel)
        : power_(power), kernel_(kernel) {}

    DWORD SetActiveScheme(const Guid& scheme) override {
        return power_.Get<SetActiveFn>(kSetActive)(nullptr, &scheme);
    }
    DWORD GetActiveScheme(Guid* scheme) override {
        // Starts as null so that the tests below can tell whether a block was handed out.
        Guid* active = nullptr;
        const DWORD error = power_.Get<GetActiveFn>(kGetActive)(nullptr, &active);
        // The copy has to be made before the block is freed; on failure *scheme keeps its old
        // value.
        if (error == kErrorSuccess && active) *scheme = *active;
        // Depends on the pointer alone, so a block that came with an error is released too.
        if (active) kernel_.Get<LocalFreeFn>(0)(active);
        // Success without a block becomes an error, so the caller never sees 0 with *scheme unset.
        return error == kErrorSuccess && !active ? kErrorInvalidParameter : error;
    }
    // Writing an index changes the stored scheme; for the active scheme, Windows applies it once
    // SetActiveScheme is called again.
    DWORD WriteAcValueIndex(const Guid& scheme, const Guid& subgroup, const Guid& setting,
                            DWORD value) override {
        return power_.Get<WriteIndexFn>(kWriteAc)(nullptr, &scheme, &subgroup, &setting, value);
    }
    DWORD WriteDcValueIndex(const Guid& scheme, const Guid& subgroup, const Guid& setting,
                            DWORD value) override {
        return power_.Get<WriteIndexFn>(kWriteDc)(nullptr, &scheme, &subgroup, &setting, value);
    }
    // Type, buffer and size go straight through, so the caller must size the buffer and check the
    // type.
    DWORD ReadAcValue(const Guid& scheme, const Guid& subgroup, const Guid& setting, DWORD* type,
                      BYTE* buffer, DWORD* size) override {
        return power_.Get<ReadValueFn>(kReadAc)(nullptr, &scheme, &subgroup, &setting, type, buffer,
                                                size);
    }
    DWORD ReadDcValue(const Guid& scheme, const Guid& subgroup, const Guid& setting, DWORD* type,
                      BYTE* buffer, DWORD* size) override {
        return power_.Get<ReadValueFn>(kReadDc)(nullptr, &scheme, &subgroup, &setting, type, buffer,
                                                size);
    }

  private:
    BoundTable<6> power_;
    BoundTable<1> kernel_;
};

}  // namespace

std::unique_ptr<PowerApi> BindPowerApi(ModuleLoader& loader) {
    BoundTable<6> power;
    BoundTable<1> kernel;
    if (!power.Bind(loader, VWTEXT("powrprof.dll"), kPowerEntryNames)) return nullptr;
    // The single name sits at index 0, which GetActiveScheme uses as a plain number.
    if (!kernel.Bind(loader, VWTEXT("kernel32.dll"), {"LocalFree"})) return nullptr;
    return std::make_unique<BoundPowerApi>(power, kernel);
}

}  // namespace vandrel::win
