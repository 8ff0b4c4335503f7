/*
 * Sets the three vector-feature switches from CPUID, asking for leaf 7 only when leaf 0 reports
 * it, since an unsupported leaf may return unrelated bits.
 */
#include "win/processor_features.h"

#include "base/simd_switches.h"

namespace vandrel::win {

void ReadProcessorFeatures(SystemInfo& system) {
    const uint32_t highestLeaf = system.Cpuid(0, 0).eax;
    const CpuidRegisters leaf1 = system.Cpuid(1, 0);
    g_simdSsse3 = (leaf1.ecx >> 9) & 1;
    g_simdSse41 = (leaf1.ecx >> 19) & 1;
    g_simdAvx2 = highestLeaf >= 7 && ((system.Cpuid(7, 0).ebx >> 5) & 1);
}

}  // namespace vandrel::win
