/*
 * Gives names to bits and groups of bits in a 64-bit flag word and tests a word against them, all
 * without state. Callers may join several masks with | and pass them to the test as one.
 */
#pragma once
// The bits of a model's 64-bit capability word that decide which settings keys
// a camera writes and reads.
#include <cstdint>

namespace vandrel::caps {

constexpr uint64_t Bit(unsigned n) {
    // The 64-bit one is needed because a shift of a plain int could not reach bits such as 56; `n`
    // must stay below 64.
    return uint64_t{1} << n;
}

constexpr uint64_t kMono = Bit(4);
constexpr uint64_t kBinSkip = Bit(5);
constexpr uint64_t kHighFullwell = Bit(11);
constexpr uint64_t kDepth10 = Bit(12);
constexpr uint64_t kDepth12 = Bit(13);
constexpr uint64_t kDepth14 = Bit(14);
constexpr uint64_t kDepth16 = Bit(15);
constexpr uint64_t kFan = Bit(16);
constexpr uint64_t kTec = Bit(17);
constexpr uint64_t kTriggerSoft = Bit(19);
constexpr uint64_t kTriggerExt = Bit(20);
constexpr uint64_t kBlackLevel = Bit(22);
constexpr uint64_t kConversionGain = Bit(26);
constexpr uint64_t kGmcy12 = Bit(33);
constexpr uint64_t kHdr = Bit(35);
constexpr uint64_t kPreciseFrameRate = Bit(38);
constexpr uint64_t kHeat = Bit(39);
constexpr uint64_t kLowNoise = Bit(40);
constexpr uint64_t kHwLevelRange = Bit(41);
constexpr uint64_t kLightSource = Bit(43);
constexpr uint64_t kAccessory = Bit(44) | Bit(49) | Bit(50);
constexpr uint64_t kDepthBit53 = Bit(53);
constexpr uint64_t kDepth11 = Bit(55);
constexpr uint64_t kConversionGain3 = Bit(56);

// True when at least one of `bits` is set, not when all are: kAccessory matches on bit 44, 49 or
// 50 alone. An empty mask gives false.
inline bool Has(uint64_t flags, uint64_t bits) {
    return (flags & bits) != 0;
}

}  // namespace vandrel::caps
