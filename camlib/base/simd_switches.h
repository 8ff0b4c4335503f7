#pragma once
// Processor features read once at load; vector code paths test these together
// with the pipeline's own switch.

namespace vandrel {

extern bool g_simdSsse3;
extern bool g_simdSse41;
extern bool g_simdAvx2;
extern bool g_simdAvx512Vbmi;  // AVX-512 F, BW and VBMI: 512-bit byte permutes

void InitSimdSwitches();

}  // namespace vandrel
