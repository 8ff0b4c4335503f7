#pragma once
// Reads the processor's features for the vector paths (test programs never run
// the library's load hook) and puts the switches back when a test ends, so a
// test may pretend a processor lacks an instruction set.
#include "base/simd_switches.h"

namespace vandrel::test {

class SimdSwitchGuard {
  public:
    SimdSwitchGuard()
        : ssse3_(g_simdSsse3), sse41_(g_simdSse41), avx2_(g_simdAvx2), avx512_(g_simdAvx512Vbmi) {
        InitSimdSwitches();
        hasAvx2_ = g_simdAvx2;
        hasSse41_ = g_simdSse41;
        hasAvx512_ = g_simdAvx512Vbmi;
    }
    ~SimdSwitchGuard() {
        g_simdSsse3 = ssse3_;
        g_simdSse41 = sse41_;
        g_simdAvx2 = avx2_;
        g_simdAvx512Vbmi = avx512_;
    }
    SimdSwitchGuard(const SimdSwitchGuard&) = delete;
    SimdSwitchGuard& operator=(const SimdSwitchGuard&) = delete;

    bool hasAvx2() const { return hasAvx2_; }
    bool hasSse41() const { return hasSse41_; }
    bool hasAvx512() const { return hasAvx512_; }

    // Switches the vector paths as a processor with only these sets would.
    void Pretend(bool avx2, bool sse41, bool avx512 = false) {
        g_simdAvx2 = avx2 && hasAvx2_;
        g_simdSse41 = sse41 && hasSse41_;
        g_simdAvx512Vbmi = avx512 && avx2 && hasAvx512_;
    }

  private:
    bool ssse3_, sse41_, avx2_, avx512_;
    bool hasAvx2_ = false, hasSse41_ = false, hasAvx512_ = false;
};

}  // namespace vandrel::test
