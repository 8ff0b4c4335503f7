#pragma once
// The processor's vector features for the code-path choice, from CPUID.
#include "win/system_info.h"

namespace vandrel::win {

// SSSE3 (leaf 1 ECX bit 9), SSE4.1 (leaf 1 ECX bit 19) and AVX2 (leaf 7 EBX
// bit 5, 0 when the leaf is not offered) into the core's switches.
void ReadProcessorFeatures(SystemInfo& system);

}  // namespace vandrel::win
