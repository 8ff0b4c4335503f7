// Tables bound by name: all of a table or none of it, and the power library's
// six functions reached through their bound entry points.
#include <gtest/gtest.h>

#include "sim/win/fake_modules.h"
#include "sim/win/fake_powrprof.h"
#include "win/idle_thresholds.h"
#include "win/module_binding.h"
#include "win/power_api.h"

namespace vandrel::win {
namespace {

using winsim::FakeJournal;
using winsim::FakeModuleLoader;
using winsim::FakePowrprof;

// Binds tables of function pointers by name through a fake module loader, then the power functions
// through the same kind of loader. Two tiny functions with different results serve as exports, so
// calling a bound entry tells which one it is. The fake power library has to exist before the
// bind, because the names are looked up at that moment.
int VANDREL_WINAPI One() {
    return 1;
}
int VANDREL_WINAPI Two() {
    return 2;
}

// The cast only carries the pointer: Get has to be given the original type, calling convention
// included, before the entry may be called.
ProcAddress Address(int(VANDREL_WINAPI* fn)()) {
    return reinterpret_cast<ProcAddress>(fn);
}

TEST(ModuleBinding, BindsAllEntriesOrNone) {
    FakeJournal journal;
    FakeModuleLoader loader(journal);
    loader.AddEntry(VWTEXT("Example.DLL"), "One", Address(One));
    loader.AddEntry(VWTEXT("Example.DLL"), "Two", Address(Two));

    // The library was added as "Example.DLL", so this bind also shows that the case of the name is
    // ignored.
    BoundTable<2> both;
    ASSERT_TRUE(both.Bind(loader, VWTEXT("example.dll"), {"One", "Two"}));
    using Fn = int(VANDREL_WINAPI*)();
    // An index follows the order of the names given to Bind.
    EXPECT_EQ(both.Get<Fn>(0)(), 1);
    EXPECT_EQ(both.Get<Fn>(1)(), 2);

    // The unknown name stands in the middle: "One" can be found before "Three" fails, yet slot 0
    // must read null as well.
    BoundTable<3> missingEntry;
    EXPECT_FALSE(missingEntry.Bind(loader, VWTEXT("example.dll"), {"One", "Three", "Two"}));
    EXPECT_FALSE(missingEntry.Bound());
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(missingEntry.Get<Fn>(i), nullptr) << i;

    BoundTable<1> missingLibrary;
    EXPECT_FALSE(missingLibrary.Bind(loader, VWTEXT("other.dll"), {"One"}));
}

TEST(ModuleBinding, PowerApiNeedsEverySixFunctions) {
    for (const char* missing : kPowerEntryNames) {
        // A new loader for each name, so exactly one entry is absent per pass.
        FakeJournal journal;
        FakeModuleLoader loader(journal);
        FakePowrprof powrprof(journal, loader);
        powrprof.RemoveEntry(missing);
        EXPECT_EQ(BindPowerApi(loader), nullptr) << missing;
    }
    FakeJournal journal;
    FakeModuleLoader loader(journal);
    EXPECT_EQ(BindPowerApi(loader), nullptr) << "no power library at all";
}

TEST(ModuleBinding, PowerApiCallsReachTheLibraryAndFreeTheActiveScheme) {
    FakeJournal journal;
    FakeModuleLoader loader(journal);
    FakePowrprof powrprof(journal, loader);
    const Guid scheme = {
        0x381B4222, 0xF694, 0x41F0, {0x96, 0x85, 0xFF, 0x5B, 0xB2, 0x60, 0xDF, 0x2E}};
    const Guid& setting = kIdleSettings[1].id;
    powrprof.SetActive(scheme);
    // Only the AC value is stored, which is why the DC read below reports not found until a DC
    // value is written.
    powrprof.PutDword(scheme, setting, true, 40);
    const std::unique_ptr<PowerApi> power = BindPowerApi(loader);
    ASSERT_NE(power, nullptr);

    Guid active{};
    // Windows allocates the GUID it returns and leaves freeing to the caller; the wrapper copies
    // it into `active` and frees the original.
    EXPECT_EQ(power->GetActiveScheme(&active), 0u);
    EXPECT_EQ(active, scheme);
    EXPECT_EQ(powrprof.Outstanding(), 0u) << "the system's copy is freed";

    DWORD type = 0, size = 4;
    BYTE value[4] = {};
    EXPECT_EQ(power->ReadAcValue(scheme, kProcessorSubgroup, setting, &type, value, &size), 0u);
    EXPECT_EQ(type, kRegDword);
    // The DWORD 40 is stored low byte first, so the first byte holds it all.
    EXPECT_EQ(value[0], 40);
    EXPECT_EQ(power->ReadDcValue(scheme, kProcessorSubgroup, setting, &type, value, &size),
              kErrorFileNotFound);
    EXPECT_EQ(power->WriteDcValueIndex(scheme, kProcessorSubgroup, setting, 100), 0u);
    EXPECT_EQ(powrprof.Dword(scheme, setting, false), 100u);
    EXPECT_EQ(powrprof.Dword(scheme, setting, true), 40u) << "AC and DC are separate";
    EXPECT_EQ(power->SetActiveScheme(scheme), 0u);
    EXPECT_EQ(powrprof.Calls("PowerSetActiveScheme"), 1u);

    powrprof.SetActive(std::nullopt);
    EXPECT_NE(power->GetActiveScheme(&active), 0u);
}

}  // namespace
}  // namespace vandrel::win
