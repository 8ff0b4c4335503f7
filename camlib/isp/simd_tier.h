#pragma once
// Which vector code path an image routine runs. Each routine with vector forms
// offers a tier-explicit entry (tests force every tier) beside its ordinary entry,
// which picks the best tier the processor and the caller's switch allow.
#include "base/simd_switches.h"

namespace vandrel {

enum class SimdTier {
    Plain,  // portable loop
    Sse,    // 16-byte vectors (SSE2, or SSSE3 where the routine says so)
    Avx2,   // 32-byte vectors
};

// True when the processor can run the tier; `needsSsse3` for 16-byte forms that
// use SSSE3 rather than the SSE2 every x86-64 processor has.
inline bool SimdTierAvailable(SimdTier tier, bool needsSsse3) {
    switch (tier) {
        case SimdTier::Plain:
            return true;
        case SimdTier::Sse:
            return !needsSsse3 || g_simdSsse3;
        case SimdTier::Avx2:
            return g_simdAvx2;
    }
    return false;
}

// The widest tier allowed: plain when the switch is off.
inline SimdTier PickSimdTier(bool simdEnabled, bool sseNeedsSsse3) {
    if (!simdEnabled) return SimdTier::Plain;
    if (g_simdAvx2) return SimdTier::Avx2;
    if (!sseNeedsSsse3 || g_simdSsse3) return SimdTier::Sse;
    return SimdTier::Plain;
}

}  // namespace vandrel
