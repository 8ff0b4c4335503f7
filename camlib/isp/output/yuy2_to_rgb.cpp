/*
 * Converts U, Y0, V, Y1 groups to B, G, R bytes with table sums, and sends each frame to the plain
 * or a vector routine by tier. The plain routine also serves the vector ones, which hand it their
 * leftover groups.
 */
#include "isp/output/yuy2_to_rgb.h"

#include <algorithm>

#include "isp/output/yuv_tables.h"

namespace vandrel {

namespace {

inline uint8_t ToByte(int32_t v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

void Yuy2GroupsPlain(const uint8_t* source, uint8_t* dest, size_t groups) {
    const YuvTables& t = GetYuvTables();
    for (size_t g = 0; g < groups; ++g, source += 4, dest += 6) {
        const uint8_t u = source[0], v = source[2];
        const int32_t blue = t.blueFromU[u];
        const int32_t green = t.greenFromV[v] + t.greenFromU[u];
        const int32_t red = t.redFromV[v];
        for (int k = 0; k < 2; ++k) {
            // Y = 235 with U = V = 128 gives luma 254 and zero chroma terms, so all three bytes
            // are 254.
            const int32_t y = t.luma[source[1 + 2 * k]];
            dest[3 * k] = ToByte(y + blue);
            dest[3 * k + 1] = ToByte(y - green);
            dest[3 * k + 2] = ToByte(y + red);
        }
    }
}

void Yuy2ToRgbTier(SimdTier tier, const uint8_t* source, uint8_t* dest, int width, int height) {
    if (width <= 0 || height <= 0) return;
    // Rows are contiguous, so the frame is one run; an odd pixel total rounds down, 3 x 3 giving 4
    // groups.
    const size_t groups = static_cast<size_t>(width) * height / 2;
    switch (tier) {
        case SimdTier::Avx2:
            Yuy2GroupsAvx2(source, dest, groups);
            return;
        case SimdTier::Sse:
            Yuy2GroupsSsse3(source, dest, groups);
            return;
        case SimdTier::Plain:
            Yuy2GroupsPlain(source, dest, groups);
            return;
    }
}

void Yuy2ToRgb(const uint8_t* source, uint8_t* dest, int width, int height, bool simdEnabled) {
    Yuy2ToRgbTier(PickSimdTier(simdEnabled, true), source, dest, width, height);
}

}  // namespace vandrel
