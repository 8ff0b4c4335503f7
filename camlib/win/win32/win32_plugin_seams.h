#pragma once
// The Win32 bodies of the seams the plug-ins use beside the library's own
// (win32_services.h): global memory, byte files at narrow paths, and the
// modules of the host process. They live as long as the process.
#if defined(_WIN32)
#include "win/binary_files.h"
#include "win/global_memory.h"
#include "win/process_modules.h"

namespace vandrel::win {

GlobalMemory& Win32GlobalMemory();
BinaryFiles& Win32BinaryFiles();
ProcessModules& Win32ProcessModules();

}  // namespace vandrel::win
#endif
