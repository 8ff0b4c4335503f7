#pragma once
// Per-sample table look-ups shared by the LUT stages: the first (up to) three
// samples of every pixel of a strip, each through its own table.
#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vandrel {

// Index guard for 16-bit samples: values above the table's top read the top
// entry. For bytes the tables always have 256 entries.
template <typename Sample>
struct SampleIndex {
    uint32_t top;
    uint32_t operator()(Sample v) const { return std::min<uint32_t>(v, top); }
};
template <>
struct SampleIndex<uint8_t> {
    uint32_t top;
    uint32_t operator()(uint8_t v) const { return v; }
};

// All three reads before the writes: the table reads need not wait on the
// stores into the same row.
template <typename Sample>
inline void MapPixel(const Sample* t0, const Sample* t1, const Sample* t2,
                     SampleIndex<Sample> index, Sample* p) {
    const Sample a = t0[index(p[0])];
    const Sample b = t1[index(p[1])];
    const Sample c = t2[index(p[2])];
    p[0] = a;
    p[1] = b;
    p[2] = c;
}

// Maps samples 0, 1, 2 of every pixel (fewer when a pixel has fewer) through
// t0, t1, t2; `pitch` is the row length in samples.
template <typename Sample>
void MapSamples(const Sample* t0, const Sample* t1, const Sample* t2, uint32_t top, uint32_t width,
                uint32_t rows, Sample* buffer, uint32_t samplesPerPixel, size_t pitch) {
    const SampleIndex<Sample> index{top};
    for (uint32_t y = 0; y < rows; ++y) {
        Sample* p = buffer + y * pitch;
        switch (samplesPerPixel) {
            case 1:
                for (uint32_t x = 0; x < width; ++x) p[x] = t0[index(p[x])];
                break;
            case 2:
                for (uint32_t x = 0; x < width; ++x, p += 2) {
                    const Sample a = t0[index(p[0])];
                    const Sample b = t1[index(p[1])];
                    p[0] = a;
                    p[1] = b;
                }
                break;
            case 3:
                for (uint32_t x = 0; x < width; ++x, p += 3) MapPixel(t0, t1, t2, index, p);
                break;
            default:
                for (uint32_t x = 0; x < width; ++x, p += samplesPerPixel)
                    MapPixel(t0, t1, t2, index, p);
                break;
        }
    }
}

}  // namespace vandrel
