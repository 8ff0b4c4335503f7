/*
 * Demosaics a Bayer frame in two passes over the same output rows: the border fill first, then an
 * interior pass chosen by vector tier. The public calls form layers: the plain names pick a tier,
 * the Tier names derive row pitch and direction, and the Rows names enter below that with the
 * caller's own row base and step. Overloads on the sample type let one set of templates serve both
 * byte and 16-bit samples. The code here keeps no state between calls.
 */
#include "isp/demosaic/basic/demosaic_basic.h"

#include "isp/demosaic/basic/demosaic_basic_rows.h"
#include "isp/demosaic/basic/demosaic_basic_vector.h"
#include "isp/demosaic/bayer_border_fill.h"
#include "isp/frame_pitch.h"

namespace vandrel {

namespace {

// Turns the run-time channel count into a template argument, so the pixel stride is a constant in
// the inner loop. A count other than 4 takes the three-channel path.
template <typename T>
void InteriorPlain(const uint8_t* map, int width, int height, const T* raw, T* rowBase,
                   ptrdiff_t rowStep, int channels, int yBegin, int yEnd) {
    if (channels == 4) {
        demosaic_basic::InteriorPlain<T, 4>(map, width, height, raw, rowBase, rowStep, yBegin,
                                            yEnd);
    } else {
        demosaic_basic::InteriorPlain<T, 3>(map, width, height, raw, rowBase, rowStep, yBegin,
                                            yEnd);
    }
}

// Overloaded on the sample type so that DemosaicRows can call it for either T. `map` is already
// the four entries of one pattern. The switch has no default: a tier outside its cases would leave
// the interior unwritten.
void Interior(SimdTier tier, const uint8_t* map, int width, int height, const uint16_t* raw,
              uint16_t* rowBase, ptrdiff_t rowStep, int channels, int yBegin, int yEnd) {
    switch (tier) {
        case SimdTier::Avx2:
            DemosaicInteriorUshortAvx2(map, width, height, raw, rowBase, rowStep, channels, yBegin,
                                       yEnd);
            return;
        case SimdTier::Sse:
            DemosaicInteriorUshortSsse3(map, width, height, raw, rowBase, rowStep, channels, yBegin,
                                        yEnd);
            return;
        case SimdTier::Plain:
            InteriorPlain(map, width, height, raw, rowBase, rowStep, channels, yBegin, yEnd);
            return;
    }
}

// Like the 16-bit overload it takes no depth: interior values are copies or averages of samples,
// so they cannot exceed the largest sample read.
void Interior(SimdTier tier, const uint8_t* map, int width, int height, const uint8_t* raw,
              uint8_t* rowBase, ptrdiff_t rowStep, int channels, int yBegin, int yEnd) {
    switch (tier) {
        case SimdTier::Avx2:
            DemosaicInteriorByteAvx2(map, width, height, raw, rowBase, rowStep, channels, yBegin,
                                     yEnd);
            return;
        case SimdTier::Sse:
            DemosaicInteriorByteSsse3(map, width, height, raw, rowBase, rowStep, channels, yBegin,
                                      yEnd);
            return;
        case SimdTier::Plain:
            InteriorPlain(map, width, height, raw, rowBase, rowStep, channels, yBegin, yEnd);
            return;
    }
}

// Gives the two border routines one name for the template below. Unlike Interior it takes the
// whole channel map together with the code.
void BorderRows(uint8_t code, const uint8_t* channelMap, int width, int height, const uint16_t* raw,
                uint16_t* rowBase, ptrdiff_t rowStep, int depth, int channels, int yBegin,
                int yEnd) {
    InterpolateBayerRowsUshort(code, channelMap, raw, rowBase, rowStep, width, height, depth,
                               channels, yBegin, yEnd);
}

void BorderRows(uint8_t code, const uint8_t* channelMap, int width, int height, const uint8_t* raw,
                uint8_t* rowBase, ptrdiff_t rowStep, int depth, int channels, int yBegin,
                int yEnd) {
    InterpolateBayerRowsByte(code, channelMap, raw, rowBase, rowStep, width, height, depth,
                             channels, yBegin, yEnd);
}

// `raw` is the start of the whole frame even when only a band is asked for, so an interior row at
// the edge of a band still finds its neighbours above and below. Only the output is relative to
// yBegin.
template <typename T>
void DemosaicRows(SimdTier tier, uint8_t code, const uint8_t* channelMap, int width, int height,
                  const T* raw, T* rowBase, ptrdiff_t rowStep, int depth, int channels, int yBegin,
                  int yEnd) {
    BorderRows(code, channelMap, width, height, raw, rowBase, rowStep, depth, channels, yBegin,
               yEnd);
    // At size 5 the interior is columns or rows 2 and 3; at size 4 it is empty.
    if (width <= 4 || height <= 4) return;
    // Each code owns four of the 16 map entries, so it must be 0 to 3; code 2 starts at entry 8.
    // Running after the border fill, the interior's value stands wherever both write a pixel; at
    // width 7 it covers columns 2 to 5.
    Interior(tier, channelMap + code * 4, width, height, raw, rowBase, rowStep, channels, yBegin,
             yEnd);
}

// Row y at base + y * step: top-down from the first row, or bottom-up from the last.
template <typename T>
void DemosaicFrame(SimdTier tier, uint8_t code, const uint8_t* channelMap, int width, int height,
                   const T* raw, T* out, size_t pitch, int depth, int channels, bool upsideDown) {
    if (width <= 3 || height <= 3) return;
    // Signed, because the bottom-up case negates it. It counts samples, not bytes, as it is added
    // to a T pointer.
    const auto step = static_cast<ptrdiff_t>(pitch);
    // With height 6 and step 16, the bottom-up case puts input row 0 at out + 80 and row 5 at out.
    T* base = upsideDown ? out : out + step * (height - 1);
    DemosaicRows(tier, code, channelMap, width, height, raw, base, upsideDown ? step : -step, depth,
                 channels, 0, height);
}

}  // namespace

// Repeats the size check of DemosaicFrame because it goes to DemosaicRows directly.
void DemosaicBasicUshortRows(SimdTier tier, uint8_t code, const uint8_t* channelMap, int width,
                             int height, const uint16_t* raw, uint16_t* rowBase, ptrdiff_t rowStep,
                             int depth, int channels, int yBegin, int yEnd) {
    if (width <= 3 || height <= 3) return;
    DemosaicRows(tier, code, channelMap, width, height, raw, rowBase, rowStep, depth, channels,
                 yBegin, yEnd);
}

void DemosaicBasicByteRows(SimdTier tier, uint8_t code, const uint8_t* channelMap, int width,
                           int height, const uint8_t* raw, uint8_t* rowBase, ptrdiff_t rowStep,
                           int depth, int channels, int yBegin, int yEnd) {
    if (width <= 3 || height <= 3) return;
    DemosaicRows(tier, code, channelMap, width, height, raw, rowBase, rowStep, depth, channels,
                 yBegin, yEnd);
}

void DemosaicBasicUshortTier(SimdTier tier, uint8_t code, const uint8_t* channelMap, int width,
                             int height, const uint16_t* raw, uint16_t* out, int depth,
                             int channels, bool upsideDown) {
    DemosaicFrame(tier, code, channelMap, width, height, raw, out, UshortPitch(width, channels),
                  depth, channels, upsideDown);
}

void DemosaicBasicByteTier(SimdTier tier, uint8_t code, const uint8_t* channelMap, int width,
                           int height, const uint8_t* raw, uint8_t* out, int depth, int channels,
                           bool upsideDown) {
    DemosaicFrame(tier, code, channelMap, width, height, raw, out, BytePitch(width, channels),
                  depth, channels, upsideDown);
}

void DemosaicBasicUshort(uint8_t code, const uint8_t* channelMap, int width, int height,
                         const uint16_t* raw, uint16_t* out, int depth, int channels,
                         bool upsideDown, bool simdEnabled) {
    DemosaicBasicUshortTier(PickSimdTier(simdEnabled, true), code, channelMap, width, height, raw,
                            out, depth, channels, upsideDown);
}

void DemosaicBasicByte(uint8_t code, const uint8_t* channelMap, int width, int height,
                       const uint8_t* raw, uint8_t* out, int depth, int channels, bool upsideDown,
                       bool simdEnabled) {
    DemosaicBasicByteTier(PickSimdTier(simdEnabled, true), code, channelMap, width, height, raw,
                          out, depth, channels, upsideDown);
}

}  // namespace vandrel
