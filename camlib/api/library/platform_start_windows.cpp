#include "api/library/platform_start.h"

namespace vandrel {

// The Windows layer's start-up (InitDll: marker files, processor features,
// the HKLM switches, the system report, the CPU policy) and its shut-down
// (with the network engine's stop) run in the DLL's entry point, around the
// core's own steps; nothing is left for them here.
void PlatformStartUp() {}

void PlatformShutDown(UnloadThreads, uint32_t) {}

}  // namespace vandrel
