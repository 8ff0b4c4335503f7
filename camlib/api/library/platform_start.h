#pragma once
// The platform's share of the library's load and unload: run first at load,
// and last before the log closes at unload.
//   Linux (platform_start_linux.cpp): the marker log, the SIMD switches, the
//   processor count, the zero-copy test and the system report at load; the
//   socket network engine's threads stopped at unload, as `threads` says.
//   Windows (platform_start_windows.cpp): nothing; the Windows layer's
//   start-up and shut-down run in the DLL's entry point (win/win32/dll_main.cpp)
//   around the core's steps, and its shut-down stops the network engine.
#include <cstdint>

#include "api/library/library_init.h"

namespace vandrel {

void PlatformStartUp();
void PlatformShutDown(UnloadThreads threads, uint32_t waitMs);

}  // namespace vandrel
