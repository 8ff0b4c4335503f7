#pragma once
// The platform's share of the library's load and unload: run first at load,
// and last before the log closes at unload.
//   Linux (platform_start_linux.cpp): the marker log, the SIMD switches, the
//   processor count, the zero-copy test and the system report at load; the
//   socket network engine's threads stopped at unload.
//   Windows (platform_start_windows.cpp): nothing; the Windows layer's
//   start-up and shut-down run in the DLL's entry point (win/win32/dll_main.cpp)
//   around the core's steps.

namespace vandrel {

void PlatformStartUp();
void PlatformShutDown();

}  // namespace vandrel
