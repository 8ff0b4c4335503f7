#include "isp/balance/wb_lut.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "base/simd_switches.h"
#include "isp/balance/wb_lut_avx2.h"

namespace vandrel {

namespace {

constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

template <typename T>
WbLutOutcome UpdateWbLut(const WbLutParams& params, uint32_t maxValue, T* tableR, T* tableG,
                         T* tableB) {
    WbLutOutcome out{false, params.hardwareIsp, {256, 256, 256}};
    // 64-bit products: gains of very low temperatures times the initial gains
    // exceed the 32-bit range.
    int64_t e[3];
    for (int c = 0; c < 3; ++c) e[c] = int64_t{params.wbGain[c]} * params.initWbGain[c];
    if (e[0] == e[1] && e[1] == e[2]) return out;

    const int64_t s = std::min(std::min(e[0], e[1]), e[2]);
    T* const tables[3] = {tableR, tableG, tableB};
    for (int c = 0; c < 3; ++c) {
        T* table = tables[c];
        if (s <= 0) {
            for (uint32_t i = 0; i <= maxValue; ++i) table[i] = static_cast<T>(i);
            continue;
        }
        const double ratio = static_cast<double>(e[c]) / static_cast<double>(s);
        for (uint32_t i = 0; i <= maxValue; ++i) {
            const double v = ratio * i;
            table[i] = static_cast<T>(v > maxValue ? maxValue : static_cast<uint32_t>(v));
        }
    }
    out.lutOn = true;

    if (params.hardwareIsp && s > 0) {
        __int128 hw[3];
        bool fits = true;
        for (int c = 0; c < 3; ++c) {
            // 128-bit: e may use all of its 64 bits when both factors are large.
            hw[c] = static_cast<__int128>(e[c]) * 256 / s;
            fits = fits && hw[c] <= 65535;
        }
        if (fits)
            for (int c = 0; c < 3; ++c) out.hardwareGain[c] = static_cast<int32_t>(hw[c]);
    }
    return out;
}

uint32_t MaxOfDepth(uint8_t bitDepth, uint32_t fullMax, int fullBits) {
    const int depth = std::clamp<int>(bitDepth, 1, fullBits);
    return fullMax >> (fullBits - depth);
}

template <typename T>
void ApplyWbLut(const uint8_t siteColour[4], const T* tableR, const T* tableG, const T* tableB,
                int width, int height, T* raw) {
    const T* const tables[3] = {tableR, tableG, tableB};
    for (int y = 0; y < height; ++y) {
        T* __restrict row = raw + static_cast<size_t>(y) * width;
        const T* __restrict even = tables[siteColour[y & 1]];
        const T* __restrict odd = tables[siteColour[2 + (y & 1)]];
        int x = 0;
        // Eight samples read before any is written: the loads of the group
        // overlap instead of waiting on the stores before them.
        for (; x + 8 <= width; x += 8) {
            T s[8];
            for (int i = 0; i < 8; ++i) s[i] = row[x + i];
            for (int i = 0; i < 8; i += 2) {
                s[i] = even[s[i]];
                s[i + 1] = odd[s[i + 1]];
            }
            for (int i = 0; i < 8; ++i) row[x + i] = s[i];
        }
        for (; x < width; ++x) row[x] = ((x & 1) ? odd : even)[row[x]];
    }
}

// 8-bit raw frames: each pair of neighbouring samples (an even and an odd
// column) looks up one 16-bit entry of a table built from the two colours'
// byte tables, one per row parity: half as many look-ups, no byte stores.
// Little-endian pair order (the even column is the low byte).
class BytePairTables {
  public:
    static constexpr size_t kEntries = 65536;
    BytePairTables() : entries_(2 * kEntries) {}
    void Build(const uint8_t siteColour[4], const uint8_t* const tables[3]) {
        for (int parity = 0; parity < 2; ++parity) {
            const uint8_t* even = tables[siteColour[parity]];
            const uint8_t* odd = tables[siteColour[2 + parity]];
            uint16_t* t = Table(parity);
            for (uint32_t high = 0; high < 256; ++high) {
                const uint16_t top = static_cast<uint16_t>(odd[high] << 8);
                uint16_t* row = t + high * 256;
                for (uint32_t low = 0; low < 256; ++low)
                    row[low] = static_cast<uint16_t>(top | even[low]);
            }
        }
    }
    const uint16_t* Table(int parity) const { return entries_.data() + parity * kEntries; }
    uint16_t* Table(int parity) { return entries_.data() + parity * kEntries; }

  private:
    std::vector<uint16_t> entries_;
};

// Below this many samples the pair tables cost more to build than they save.
constexpr size_t kPairTablesFrom = size_t{1} << 18;

void ApplyWbLutBytePairs(const uint8_t siteColour[4], const uint8_t* const tables[3], int width,
                         int height, uint8_t* raw) {
    // One set per thread: strips of one frame may run on several.
    thread_local BytePairTables pairs;
    pairs.Build(siteColour, tables);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = raw + static_cast<size_t>(y) * width;
        const uint16_t* t = pairs.Table(y & 1);
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            uint64_t v;
            std::memcpy(&v, row + x, 8);
            const uint64_t out = uint64_t{t[v & 0xFFFF]} | uint64_t{t[(v >> 16) & 0xFFFF]} << 16 |
                                 uint64_t{t[(v >> 32) & 0xFFFF]} << 32 | uint64_t{t[v >> 48]} << 48;
            std::memcpy(row + x, &out, 8);
        }
        for (; x < width; ++x) row[x] = tables[siteColour[2 * (x & 1) + (y & 1)]][row[x]];
    }
}

}  // namespace

WbLutOutcome UpdateWbLutUshort(const WbLutParams& params, uint16_t* tableR, uint16_t* tableG,
                               uint16_t* tableB) {
    return UpdateWbLut(params, MaxOfDepth(params.bitDepth, 0xFFFF, 16), tableR, tableG, tableB);
}

WbLutOutcome UpdateWbLutByte(const WbLutParams& params, uint8_t* tableR, uint8_t* tableG,
                             uint8_t* tableB) {
    return UpdateWbLut(params, MaxOfDepth(params.bitDepth, 0xFF, 8), tableR, tableG, tableB);
}

void ApplyWbLutUshort(const uint8_t siteColour[4], const uint16_t* tableR, const uint16_t* tableG,
                      const uint16_t* tableB, int width, int height, uint16_t* raw) {
    ApplyWbLut(siteColour, tableR, tableG, tableB, width, height, raw);
}

void ApplyWbLutByte(const uint8_t siteColour[4], const uint8_t* tableR, const uint8_t* tableG,
                    const uint8_t* tableB, int width, int height, uint8_t* raw, bool simdEnabled) {
    if (simdEnabled && g_simdAvx2) {
        const uint8_t* const tables[3] = {tableR, tableG, tableB};
        for (int y = 0; y < height; ++y) {
            uint8_t* row = raw + static_cast<size_t>(y) * width;
            const uint8_t* even = tables[siteColour[y & 1]];
            const uint8_t* odd = tables[siteColour[2 + (y & 1)]];
            for (int x = wb_lut::ApplyRowAvx2(even, odd, row, width); x < width; ++x)
                row[x] = ((x & 1) ? odd : even)[row[x]];
        }
        return;
    }
    const bool large = width > 0 && height > 0 &&
                       static_cast<size_t>(width) * static_cast<size_t>(height) >= kPairTablesFrom;
    if (large && kLittleEndian) {
        const uint8_t* const tables[3] = {tableR, tableG, tableB};
        ApplyWbLutBytePairs(siteColour, tables, width, height, raw);
        return;
    }
    ApplyWbLut(siteColour, tableR, tableG, tableB, width, height, raw);
}

}  // namespace vandrel
