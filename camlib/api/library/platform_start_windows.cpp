#include "api/library/platform_start.h"
#include "api/library/system_report.h"
#include "base/log.h"
#include "base/processors.h"
#include "base/simd_switches.h"

namespace vandrel {

void PlatformStartUp() {
    InitSimdSwitches();
    PutPrivateFlags(kFlagIppAllowed | kFlagSimdAllowed, 0);
    g_cpuCount = OnlineProcessorCount();
}

void PlatformShutDown() {}

}  // namespace vandrel
