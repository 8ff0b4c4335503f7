#pragma once
// The start-up and shut-down steps of other rooms that the DLL's entry point
// hands to InitDll.
#if defined(_WIN32)
#include "win/library_startup.h"

namespace vandrel::win {

StartupHooks CoreStartupHooks();

}  // namespace vandrel::win
#endif
