/*
 * Turns a Bayer mosaic into colour pixels in two passes over one output frame. The border-fill
 * routine runs first, then the interior pass overwrites the pixels from row and column 2 on, whose
 * raw neighbours all exist. The public entry points pick an instruction tier and hand it to a tier
 * function, which runs both passes in that order.
 */
#include "isp/demosaic_basic.h"

#include "isp/bayer_border_fill.h"
#include "isp/demosaic_basic_rows.h"
#include "isp/demosaic_basic_vector.h"
#include "isp/frame_pitch.h"

namespace vandrel {

namespace {

template <typename T>
void InteriorPlain(const uint8_t* map, int width, int height, const T* raw, T* out, int channels,
                   size_t pitch, bool upsideDown) {
    // Any count but 4 is laid out as 3. With 4, this pass leaves the fourth sample of each pixel
    // as it was.
    if (channels == 4) {
        demosaic_basic::Interior<T, 4>(map, width, height, raw, out, pitch, upsideDown);
    } else {
        demosaic_basic::Interior<T, 3>(map, width, height, raw, out, pitch, upsideDown);
    }
}

SimdTier DemosaicTier(bool simdEnabled) {
    const SimdTier tier = PickSimdTier(simdEnabled, true);
    return tier;
}

}  // namespace

// Takes the tier as given and does not check the processor, so the caller must pass one whose
// instructions exist there.
void DemosaicBasicUshortTier(SimdTier tier, uint8_t code, const uint8_t* channelMap, int width,
                             int height, const uint16_t* raw, uint16_t* out, int depth,
                             int channels, bool upsideDown) {
    // Only this pass gets depth: the interior takes means of raw samples, which cannot exceed the
    // largest of them.
    InterpolateBayerUshort(code, channelMap, raw, out, width, height, depth, channels, upsideDown);
    // A side of 4 has no pair of interior rows or columns; a side of 5 has one, 2 and 3.
    if (width <= 4 || height <= 4) return;
    const uint8_t* map = channelMap + code * 4;
    const size_t pitch = UshortPitch(width, channels);
    switch (tier) {
        case SimdTier::Avx2:
            DemosaicInteriorUshortAvx2(map, width, height, raw, out, channels, pitch, upsideDown);
            break;
        case SimdTier::Sse:
            DemosaicInteriorUshortSsse3(map, width, height, raw, out, channels, pitch, upsideDown);
            break;
        case SimdTier::Plain:
            InteriorPlain(map, width, height, raw, out, channels, pitch, upsideDown);
            break;
    }
}

void DemosaicBasicByteTier(SimdTier tier, uint8_t code, const uint8_t* channelMap, int width,
                           int height, const uint8_t* raw, uint8_t* out, int depth, int channels,
                           bool upsideDown) {
    InterpolateBayerByte(code, channelMap, raw, out, width, height, depth, channels, upsideDown);
    if (width <= 4 || height <= 4) return;
    // Four entries per pattern code, picked by (x & 1) * 2 + (y & 1), so code 2 starts at entry 8.
    const uint8_t* map = channelMap + code * 4;
    const size_t pitch = BytePitch(width, channels);
    switch (tier) {
        case SimdTier::Avx2:
            DemosaicInteriorByteAvx2(map, width, height, raw, out, channels, pitch, upsideDown);
            break;
        case SimdTier::Sse:
            DemosaicInteriorByteSsse3(map, width, height, raw, out, channels, pitch, upsideDown);
            break;
        case SimdTier::Plain:
            InteriorPlain(map, width, height, raw, out, channels, pitch, upsideDown);
            break;
    }
}

void DemosaicBasicUshort(uint8_t code, const uint8_t* channelMap, int width, int height,
                         const uint16_t* raw, uint16_t* out, int depth, int channels,
                         bool upsideDown, bool simdEnabled) {
    DemosaicBasicUshortTier(DemosaicTier(simdEnabled), code, channelMap, width, height, raw, out,
                            depth, channels, upsideDown);
}

void DemosaicBasicByte(uint8_t code, const uint8_t* channelMap, int width, int height,
                       const uint8_t* raw, uint8_t* out, int depth, int channels, bool upsideDown,
                       bool simdEnabled) {
    DemosaicBasicByteTier(DemosaicTier(simdEnabled), code, channelMap, width, height, raw, out,
                          depth, channels, upsideDown);
}

}  // namespace vandrel
