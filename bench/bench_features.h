#pragma once
// The processor features and load-time switches the library runs with in
// production, set the same way in every benchmark program, and the vector
// tier they give, printed beside the timings.
#include <string>

#include "base/private_flags.h"
#include "base/simd_switches.h"

namespace vandrel::bench {

// As the library's load does: the processor's features read, the vector and
// imaging-primitive switches on. Pipelines made afterwards take them.
inline void UseProductionFeatures() {
    InitSimdSwitches();
    PutPrivateFlags(kFlagSimdAllowed | kFlagIppAllowed, 0);
}

// The widest vector form the image routines pick with these switches.
inline std::string VectorTierName() {
    if ((PrivateFlags() & kFlagSimdAllowed) == 0) return "plain (vector switch off)";
    if (g_simdAvx512Vbmi) return "AVX-512 (F, BW, VBMI) where a routine has it, else AVX2";
    if (g_simdAvx2) return "AVX2 (no AVX-512 on this processor)";
    if (g_simdSsse3) return "SSSE3";
    return "plain (no vector instructions)";
}

}  // namespace vandrel::bench
