#pragma once
// How the own demosaic methods see a frame: raw samples by image position, and
// the output pixel of image position (x, y) wherever the row order puts it.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "isp/frame_pitch.h"

namespace vandrel {

// 2^depth - 1 for the sample type; a depth outside 1 .. the type's width means
// the type's full range.
template <typename T>
constexpr int SampleMax(int depth) {
    constexpr int bits = sizeof(T) * 8;
    constexpr int full = (1 << bits) - 1;
    return depth <= 0 || depth >= bits ? full : full >> (bits - depth);
}

template <typename T>
constexpr int SampleDepth(int depth) {
    constexpr int bits = sizeof(T) * 8;
    return depth <= 0 || depth >= bits ? bits : depth;
}

template <typename T>
struct BayerView {
    const T* raw;
    T* out;
    int width;
    int height;
    int channels;
    size_t pitch;        // output samples per row
    const uint8_t* map;  // the four channel-map entries of the frame's order code
    int depth;           // significant bits, 1 .. the type's width
    int max;             // 2^depth - 1
    bool upsideDown;

    BayerView(uint8_t code, const uint8_t* channelMap, const T* rawIn, T* output, int w, int h,
              int bits, int c, bool upsideDownRows)
        : raw(rawIn),
          out(output),
          width(w),
          height(h),
          channels(c),
          pitch(std::is_same<T, uint8_t>::value ? BytePitch(w, c) : UshortPitch(w, c)),
          map(channelMap + code * 4),
          depth(SampleDepth<T>(bits)),
          max(SampleMax<T>(bits)),
          upsideDown(upsideDownRows) {}

    int Raw(int x, int y) const { return raw[static_cast<size_t>(y) * width + x]; }
    const T* RawRow(int y) const { return raw + static_cast<size_t>(y) * width; }
    T* Row(int y) const {
        return out + pitch * static_cast<size_t>(upsideDown ? y : height - 1 - y);
    }
    T* Pixel(int x, int y) const { return Row(y) + static_cast<size_t>(x) * channels; }
    // Samples from the output row of image row y to that of row y + 1.
    ptrdiff_t RowStep() const {
        return upsideDown ? static_cast<ptrdiff_t>(pitch) : -static_cast<ptrdiff_t>(pitch);
    }
    // Output channel of the colour sampled at (x, y): 1 at a green site.
    int Site(int x, int y) const { return map[(x & 1) * 2 + (y & 1)]; }
    int Clamp(int v) const { return v < 0 ? 0 : v > max ? max : v; }
    // True when the frame has pixels with two neighbours on every side.
    bool HasInterior() const { return width >= 5 && height >= 5; }
};

}  // namespace vandrel
