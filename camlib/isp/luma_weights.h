#pragma once
// Luma of one pixel as the pipeline's double-precision weight tables give it:
// trunc(R * 0.299 + G * 0.587 + B * 0.114), each product as its table entry.
#include <cstdint>

namespace vandrel {

// Equal to the truncated double sum for samples up to 65535, without it in
// almost every case: the exact value is N / 1000 with
// N = 299 R + 587 G + 114 B, and the rounding of the double sum (far below
// 1/1000) can move the truncated result only when N is a multiple of 1000.
inline uint32_t LumaOfSamples(uint32_t r, uint32_t g, uint32_t b) {
    const uint32_t n = 299 * r + 587 * g + 114 * b;
    const uint32_t q = n / 1000;
    if (n != q * 1000) return q;
    return static_cast<uint32_t>(static_cast<double>(r) * 0.299 + static_cast<double>(g) * 0.587 +
                                 static_cast<double>(b) * 0.114);
}

// The same for bytes with three table look-ups in fixed point: entry v is
// floor(v x w x 2^22) for the weights 0.299, 0.587, 0.114 (computed exactly as
// v x 299 x 2^22 / 1000 and so on). Their sum lies less than 3 units below
// 2^22 x N / 1000, so its integer part is N / 1000 truncated, except where N
// is a multiple of 1000: the sum then sits on or just below a whole number,
// and only there is the double sum needed.
struct ByteLumaFixed {
    static constexpr uint32_t kBits = 22;
    static constexpr uint32_t kMask = (1u << kBits) - 1;
    uint32_t red[256], green[256], blue[256];
};

constexpr ByteLumaFixed MakeByteLumaFixed() {
    ByteLumaFixed t{};
    for (uint64_t v = 0; v < 256; ++v) {
        t.red[v] = static_cast<uint32_t>((v * 299 << ByteLumaFixed::kBits) / 1000);
        t.green[v] = static_cast<uint32_t>((v * 587 << ByteLumaFixed::kBits) / 1000);
        t.blue[v] = static_cast<uint32_t>((v * 114 << ByteLumaFixed::kBits) / 1000);
    }
    return t;
}

inline constexpr ByteLumaFixed kByteLumaFixed = MakeByteLumaFixed();

inline uint32_t LumaOfBytes(uint32_t r, uint32_t g, uint32_t b) {
    const uint32_t fixed = kByteLumaFixed.red[r] + kByteLumaFixed.green[g] + kByteLumaFixed.blue[b];
    if (((fixed + 3) & ByteLumaFixed::kMask) < 4) return LumaOfSamples(r, g, b);
    return fixed >> ByteLumaFixed::kBits;
}

}  // namespace vandrel
