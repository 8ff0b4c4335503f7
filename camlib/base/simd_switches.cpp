#include "base/simd_switches.h"

namespace vandrel {

bool g_simdSsse3 = false;
bool g_simdSse41 = false;
bool g_simdAvx2 = false;

void InitSimdSwitches() {
    __builtin_cpu_init();
    g_simdSsse3 = __builtin_cpu_supports("ssse3");
    g_simdSse41 = __builtin_cpu_supports("sse4.1");
    g_simdAvx2 = __builtin_cpu_supports("avx2");
}

}  // namespace vandrel
