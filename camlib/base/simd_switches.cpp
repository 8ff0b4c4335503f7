#include "base/simd_switches.h"

namespace vandrel {
namespace {

// __builtin_cpu_supports takes only literal feature names.
bool HasSsse3() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}
bool HasSse41() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.1");
}
bool HasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
bool HasAvx512Vbmi() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
}

}  // namespace

// Read at static initialisation too, so code linked without the load-time
// initialiser (test programs, tools) sees the processor's real features.
bool g_simdSsse3 = HasSsse3();
bool g_simdSse41 = HasSse41();
bool g_simdAvx2 = HasAvx2();
bool g_simdAvx512Vbmi = HasAvx512Vbmi();

void InitSimdSwitches() {
    g_simdSsse3 = HasSsse3();
    g_simdSse41 = HasSse41();
    g_simdAvx2 = HasAvx2();
    g_simdAvx512Vbmi = HasAvx512Vbmi();
}

}  // namespace vandrel
