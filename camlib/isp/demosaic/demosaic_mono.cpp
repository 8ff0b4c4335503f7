/*
 * Both entry points share one template, which either hands the whole frame to the hook or takes
 * the unpadded raw rows one by one and has SpreadRow fill the matching padded output row.
 */
#include "isp/demosaic/demosaic_mono.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "isp/bayer_order.h"
#include "isp/frame_pitch.h"

namespace vandrel {

namespace {

template <typename T>
void SpreadRow(const T* in, T* out, int width, int channels) {
    if (channels == 1) {
        // Copies the samples only; padding at the row's end keeps its old bytes.
        std::memcpy(out, in, sizeof(T) * width);
        return;
    }
    for (int x = 0; x < width; ++x, out += channels) {
        out[0] = out[1] = out[2] = in[x];
        if (channels == 4) out[3] = 0;
    }
}

template <typename T>
void DemosaicMono(const DemosaicMonoParams& p, int width, int height, const T* raw, T* out) {
    // Comes before the size check, so a hook also receives empty frames.
    if (p.callback) {
        p.callback(kFourCcMono, width, height, raw, out, p.bitDepth, p.callbackContext);
        return;
    }
    if (width <= 0 || height <= 0) return;
    // Counted in samples, not bytes, because it is added to a T pointer.
    const size_t pitch = std::is_same<T, uint8_t>::value ? BytePitch(width, p.channels)
                                                         : UshortPitch(width, p.channels);
    for (int y = 0; y < height; ++y) {
        // Without `upsideDown`, row 0 of a 4-row frame lands in output row 3.
        T* row = out + pitch * (p.upsideDown ? y : height - 1 - y);
        SpreadRow(raw + static_cast<size_t>(y) * width, row, width, p.channels);
    }
}

}  // namespace

void DemosaicMonoUshort(const DemosaicMonoParams& params, int width, int height,
                        const uint16_t* raw, uint16_t* out) {
    DemosaicMono(params, width, height, raw, out);
}

void DemosaicMonoByte(const DemosaicMonoParams& params, int width, int height, const uint8_t* raw,
                      uint8_t* out) {
    DemosaicMono(params, width, height, raw, out);
}

}  // namespace vandrel
