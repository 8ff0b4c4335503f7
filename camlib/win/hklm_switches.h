#pragma once
// The machine-wide load-time switches: REG_DWORD values under
// HKEY_LOCAL_MACHINE\SYSTEM, read once at start-up, in table order. A value of
// another type or size is ignored; missing values keep the defaults.
#include "win/registry.h"

namespace vandrel::win {

// The processor policies while a camera streams.
enum CpuPolicyKind : DWORD {
    kCpuPolicyNone = 0,
    kCpuPolicyPowerScheme = 1,
    kCpuPolicyUsageThread = 2,
};

// What the switches set beside the core's process-wide settings (private
// flags and g_loadSettings).
struct SwitchResults {
    DWORD cpuPolicy = kCpuPolicyPowerScheme;
};

// Opens HKEY_LOCAL_MACHINE\SYSTEM and applies every value present.
SwitchResults ReadHklmSwitches(Registry& registry);

}  // namespace vandrel::win
