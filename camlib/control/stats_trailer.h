#pragma once
// FrameStatsTrailer: the statistics block that cameras with hardware
// statistics append after the pixels of every frame. Read field by field
// (the block has no alignment of its own).
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vandrel {

namespace trailer {
// Colour layout: three i64 sums (red, green, blue) per block.
constexpr size_t kExposureSums = 0;
constexpr size_t kWhiteBalanceSums = 24;
constexpr size_t kBlackBalanceSums = 48;
// Monochrome layout.
constexpr size_t kMonoBlackSum = 24;
constexpr size_t kMonoHistogram = 64;  // 256 x u64, bin 0 first
constexpr size_t kMonoLevelLow = 2112;
constexpr size_t kMonoLevelHigh = 2120;
constexpr size_t kMonoHistogramValid = 2128;
constexpr size_t kMonoLevelValid = 2129;
constexpr size_t kMonoBytes = 2130;
}  // namespace trailer

inline int64_t TrailerI64(const uint8_t* t, size_t offset) {
    int64_t v;
    std::memcpy(&v, t + offset, sizeof v);
    return v;
}

inline uint64_t TrailerU64(const uint8_t* t, size_t offset) {
    uint64_t v;
    std::memcpy(&v, t + offset, sizeof v);
    return v;
}

// The three sums of a colour block, red first, as doubles.
inline void TrailerSums(const uint8_t* t, size_t block, double sums[3]) {
    for (int c = 0; c < 3; ++c) sums[c] = static_cast<double>(TrailerI64(t, block + 8 * c));
}

}  // namespace vandrel
