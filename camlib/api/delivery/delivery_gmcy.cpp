/*
 * Rebuilds a complementary-colour mosaic as RGGB of the same size. ConvertGmcyToBayer picks the
 * sample width, has Convert write to the scratch buffer and copies the result back. The detour is
 * needed because each output sample reads its left neighbour, which in-place work would already
 * have overwritten.
 */
#include "api/delivery/delivery_gmcy.h"

#include <cstring>
#include <utility>

#include "isp/output/gmcy_to_rgb.h"

namespace vandrel {
namespace {

template <class T>
void Convert(const T* src, T* out, uint32_t w, uint32_t h, int depth) {
    auto at = [&](uint32_t r, uint32_t c) {
        return static_cast<int32_t>(src[uint64_t{r} * w + c]);
    };
    for (uint32_t r = 0; r + 2 < h; ++r) {
        T* row = out + uint64_t{r} * w;
        for (uint32_t c = 1; c + 1 < w; ++c) {
            const int32_t a = (at(r, c) + at(r, c + 1) + at(r + 2, c) + at(r + 2, c + 1)) >> 2;
            int32_t d1 = ((at(r + 2, c + 1) + at(r + 2, c - 1)) >> 1) - at(r + 2, c);
            int32_t d2 = ((at(r, c + 1) + at(r, c - 1)) >> 1) - at(r, c);
            // The two differences trade places on rows 1 and 2 of every four, where the lowest two
            // bits of r differ.
            if ((r & 1) != ((r >> 1) & 1)) std::swap(d1, d2);
            if (c & 1) {
                d1 = -d1;
                d2 = -d2;
            }
            int32_t red = 0, green = 0, blue = 0;
            GmcyToRgb(a, d1, d2, &red, &green, &blue, depth);
            const bool evenRow = (r & 1) == 0, evenCol = (c & 1) == 0;
            row[c] = static_cast<T>(evenRow ? (evenCol ? red : green) : (evenCol ? green : blue));
        }
        // The edge columns lack a neighbour, so each repeats the value two columns inward, which
        // has the same mosaic colour.
        row[0] = row[2];
        row[w - 1] = row[w - 3];
    }
    const size_t rowBytes = sizeof(T) * w;
    auto copyRow = [&](uint32_t to, uint32_t from) {
        std::memcpy(out + uint64_t{to} * w, out + uint64_t{from} * w, rowBytes);
    };
    // Border rows are likewise copied from two rows away to keep the pattern.
    copyRow(0, 2);
    copyRow(1, 3);
    copyRow(h - 2, h - 4);
    copyRow(h - 1, h - 3);
}

}  // namespace

void ConvertGmcyToBayer(uint8_t* frame, uint8_t* scratch, uint32_t width, uint32_t height,
                        bool wide) {
    if (width < 4 || height < 4 || !frame || !scratch) return;
    const size_t bytes = uint64_t{width} * height * (wide ? 2 : 1);
    if (wide)
        Convert(reinterpret_cast<const uint16_t*>(frame), reinterpret_cast<uint16_t*>(scratch),
                width, height, 12);
    else
        Convert(frame, scratch, width, height, 8);
    std::memcpy(frame, scratch, bytes);
}

}  // namespace vandrel
