#pragma once
// The passes of the homogeneity-directed demosaic one by one, for the method
// itself and for comparisons that replace single passes. Defined for uint8_t
// and uint16_t samples.
#include <cstddef>
#include <cstdint>

#include "isp/demosaic/bayer_view.h"
#include "isp/demosaic/homogeneity/homogeneity_rows.h"
#include "isp/demosaic/homogeneity/homogeneity_scratch.h"
#include "isp/demosaic/row_range.h"
#include "isp/simd_tier.h"

namespace vandrel {
namespace homogeneity {

template <typename T>
inline T* PixelOf(T* image, int width, int x, int y) {
    return image + (static_cast<size_t>(y) * width + x) * 3;
}

// The working images of one frame: candidates and their luma/chroma with 3
// samples per pixel in rows of 3 x width samples, count maps of width entries
// a row. Image row y is held in row y - firstRow: a window of a few rows
// serves a band that goes down the frame, the whole frame has firstRow 0.
template <typename T>
struct Images {
    T* candidateH;
    T* candidateV;
    T* yccH;
    T* yccV;
    uint8_t* countsH;
    uint8_t* countsV;
    int firstRow = 0;

    // Pixel (x, y) of one of the images above, or its count entry.
    T* At(T* image, int width, int x, int y) const {
        return PixelOf(image, width, x, y - firstRow);
    }
    uint8_t* CountAt(uint8_t* counts, int width, int x, int y) const {
        return counts + static_cast<size_t>(y - firstRow) * width + x;
    }
};

// Pass 1: green of both candidates at the interior pixels, along the row and
// along the column: (2 (a + b + c) - d - e) >> 2, limited.
// Avx2 (which the processor must have) runs the vector form for 16-bit
// samples, with the same greens (it leaves the pixels' other samples for
// pass 2).
template <typename T>
void GreenPass(const BayerView<T>& v, const Images<T>& im, SimdTier tier = SimdTier::Plain,
               RowRange rows = {});

// The cells one pixel outside the interior, which later passes read: every
// channel of both candidates from the border fill's output.
template <typename T>
void FillRing(const BayerView<T>& v, const Images<T>& im, RowRange rows = {});

// Pass 2: red and blue of both candidates from their own greens.
// Avx2 (which the processor must have) runs the vector form for 16-bit
// samples, with the same result.
template <typename T>
void ColourPass(const BayerView<T>& v, const Images<T>& im, SimdTier tier = SimdTier::Plain,
                RowRange rows = {});

// Pass 3: luma and chroma of both candidates, interior and ring cells; red is
// channel 2 of the candidates when `colorBgr`, else channel 0.
// Avx2 (which the processor must have) runs the vector form for 16-bit
// samples, with the same result.
template <typename T>
void YccPass(const BayerView<T>& v, const Images<T>& im, bool colorBgr,
             SimdTier tier = SimdTier::Plain, RowRange rows = {});

// Passes 4 and 5: limits and counts (homogeneity_maps.h); Avx2 (which the
// processor must have) runs the 256-bit form where it applies, with the same
// counts.
template <typename T>
void HomogeneityPass(const BayerView<T>& v, const Images<T>& im, SimdTier tier = SimdTier::Plain,
                     RowRange rows = {});

// Pass 6: each interior output pixel takes the candidate with the larger 3x3
// sum of counts; equal sums take the vertical one.
// Avx2 (which the processor must have) runs the vector form, with the same result.
template <typename T>
void ChoosePass(const BayerView<T>& v, const Images<T>& im, SimdTier tier = SimdTier::Plain,
                RowRange rows = {});

// Pass 7: in place on the output, raster order: red and blue from green plus
// the median of the eight neighbours' differences, then green from the new red
// and blue and the medians of the four nearer neighbours' differences.
// Avx2 (which the processor must have) runs the vector form, with the same result.
template <typename T>
void RefinePass(const BayerView<T>& v, SimdTier tier = SimdTier::Plain);

// Pass 7 on the spans of rows spans.y .. spans.y + spans.count - 1 (rows
// outside the interior are left): the result of refining the spans one after
// the other. Each span's row above must be refined as far as the span reads it
// (one column past its end) and each span's first column less one refined; the
// row below the last span must not be refined yet from one column before the
// span on. Spans in raster order give RefinePass's result.
template <typename T>
void RefineBlock(const BayerView<T>& v, const RefineSpans& spans, SimdTier tier = SimdTier::Plain);

// The border fill and passes 1 to 6 over the image rows of `band` in one go,
// row by row in the scratch's window `slot` (ReserveWindows for the frame's
// width first): the band's output rows as the border fill and the passes over
// whole images give them. The band reads only the mosaic and writes only its
// own output rows, so bands of a frame may run side by side.
template <typename T>
void BandPasses(HomogeneityScratch& scratch, int slot, bool colorBgr, uint8_t code,
                const uint8_t* channelMap, const BayerView<T>& v, SimdTier tier, RowRange band);

}  // namespace homogeneity
}  // namespace vandrel
