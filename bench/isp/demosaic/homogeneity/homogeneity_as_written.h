/*
 * Builds two full-colour candidates for each pixel, one interpolated along the row and one along
 * the column, and picks one by comparing how alike neighbouring pixels are in each. Demosaic runs
 * the passes, and their order is fixed because each reads what the previous ones left in the
 * shared scratch images: green, then red and blue, then luma and chroma, then limits and counts.
 * Only the border fill, the choice and the final refinement concern the output image. The passes
 * are templates over the sample type, and small overloads bridge to library routines with separate
 * byte and 16-bit names.
 */
#pragma once
// The homogeneity-directed demosaic in the form first written down, kept here
// only to measure what the corrections of the library's form buy: green samples
// shifted before they are summed, luma/chroma offsets subtracted (chroma always
// 0), the horizontal count added into the vertical one, and the less homogeneous
// candidate taken. The passes the two forms share come from the library.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "isp/demosaic/bayer_border_fill.h"
#include "isp/demosaic/bayer_view.h"
#include "isp/demosaic/homogeneity/homogeneity_maps.h"
#include "isp/demosaic/homogeneity/homogeneity_passes.h"
#include "isp/demosaic/homogeneity/homogeneity_scratch.h"

namespace vandrel::bench::as_written {

// Fills the green sample of both candidates from the raw mosaic. The formulas reach two samples
// each way, so the outer two rows and columns are left for FillRing.
template <typename T>
void Green(const BayerView<T>& v, const homogeneity::Images<T>& im) {
    const ptrdiff_t w = v.width;
    for (int y = 2; y <= v.height - 3; ++y) {
        const T* r = v.RawRow(y);
        for (int x = 2; x <= v.width - 3; ++x) {
            T* h = homogeneity::PixelOf(im.candidateH, v.width, x, y);
            T* u = homogeneity::PixelOf(im.candidateV, v.width, x, y);
            // At a green site the sample is known, so both candidates take it unchanged.
            if (v.Site(x, y) == 1) {
                h[1] = u[1] = r[x];
                continue;
            }
            // Averages the two green neighbours and adds a correction from the samples of the
            // site's own colour. Each term is shifted separately and loses its low bits: a flat
            // area of 100 gives 50 + 50 + 50 - 25 - 25 = 100, but one of 101 also gives 100. Clamp
            // is needed because strong edges can push the sum out of range.
            h[1] = static_cast<T>(v.Clamp((r[x - 1] >> 1) + (r[x] >> 1) + (r[x + 1] >> 1) -
                                          (r[x - 2] >> 2) - (r[x + 2] >> 2)));
            // The same formula down the column. It steps by the width because raw rows follow each
            // other without padding, and `w` is signed so that the negative offsets work.
            u[1] = static_cast<T>(v.Clamp((r[x - w] >> 1) + (r[x] >> 1) + (r[x + w] >> 1) -
                                          (r[x - 2 * w] >> 2) - (r[x + 2 * w] >> 2)));
        }
    }
}

// Cuts to 0..max and drops the fraction instead of rounding, so 155.76 becomes 155.
inline int Limit(double v, int max) {
    return v > max ? max : v < 0 ? 0 : static_cast<int>(v);
}

// Converts both candidates to luma and chroma for the homogeneity test. It covers all but the
// outermost pixels, one ring more than the counting loop, which looks at direct neighbours.
template <typename T>
void Ycc(const BayerView<T>& v, const homogeneity::Images<T>& im, bool colorBgr) {
    const double s = 0.00392156862745098;
    // Scales the 8-bit offsets to the sample range by whole-number division: a maximum of 255
    // gives 1 and one of 4095 gives 16.
    const int k = v.max / 255;
    const int red = colorBgr ? 2 : 0;
    for (int y = 1; y <= v.height - 2; ++y) {
        for (int x = 1; x <= v.width - 2; ++x) {
            for (int i = 0; i < 2; ++i) {
                const T* p = homogeneity::PixelOf(i ? im.candidateV : im.candidateH, v.width, x, y);
                T* o = homogeneity::PixelOf(i ? im.yccV : im.yccH, v.width, x, y);
                const double r = p[red], g = p[1], b = p[2 - red];
                // With 8-bit samples r = g = b = 200 the weighted sum is 219 * 200 / 255 = 171.76;
                // less 16 it is 155.76, stored as 155.
                o[0] = static_cast<T>(
                    Limit((128.553 * s * g + 65.481 * s * r) + 24.966 * s * b - 16 * k, v.max));
                // The weights sum to zero, so grey gives 0 before the offset. Even full blue in 8
                // bits reaches only 112, and 112 - 128 is negative, so Limit stores 0.
                o[1] = static_cast<T>(
                    Limit((-74.203 * s * g + -37.797 * s * r) + 112 * s * b - 128 * k, v.max));
                o[2] = static_cast<T>(
                    Limit(-18.214 * s * b + (-93.786 * s * g + 112 * s * r) - 128 * k, v.max));
            }
        }
    }
}

template <typename T>
void CountAndChoose(const BayerView<T>& v, const homogeneity::Images<T>& im, const T* lumaLimits,
                    const uint32_t* chromaLimits) {
    const int w = v.width;
    const size_t pixels = static_cast<size_t>(w) * v.height;
    // The counting loop skips the outer two rows and columns, but the 3x3 sums below read one of
    // them. Clearing first makes those positions count as 0 instead of holding values from an
    // earlier frame.
    for (size_t i = 0; i < pixels; ++i) im.countsH[i] = im.countsV[i] = 0;
    // Tells whether the neighbour `step` pixels away is within this pixel's limits, with equality
    // accepted. Chroma distance is compared squared to avoid a root, in 64 bits because two
    // squared 16-bit differences can overflow 32.
    auto within = [&](const T* ycc, size_t i, ptrdiff_t step) {
        const T* p = ycc + 3 * i;
        const T* q = p + 3 * step;
        const int64_t cb = int{q[1]} - int{p[1]}, cr = int{q[2]} - int{p[2]};
        const int64_t limit = chromaLimits[i];
        return std::abs(int{q[0]} - int{p[0]}) <= int{lumaLimits[i]} &&
               cb * cb + cr * cr <= limit * limit;
    };
    for (int y = 2; y <= v.height - 3; ++y) {
        for (int x = 2; x <= v.width - 3; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            int h = within(im.yccH, i, w) + within(im.yccH, i, 1);
            int u = within(im.yccV, i, w) + within(im.yccV, i, 1);
            h += 1;
            // Here `h` already holds its first two tests and the 1, and all of that enters `u`.
            // With every test passing, `h` ends at 5 and `u` at 2 + 3 + 2 = 7, so both fit in a
            // byte.
            u += h;
            h += within(im.yccH, i, -1) + within(im.yccH, i, -w);
            u += within(im.yccV, i, -1) + within(im.yccV, i, -w);
            im.countsH[i] = static_cast<uint8_t>(h);
            im.countsV[i] = static_cast<uint8_t>(u);
        }
    }
    // A separate sweep, because the sums for row y need the finished counts of row y + 1.
    for (int y = 2; y <= v.height - 3; ++y) {
        T* row = v.Row(y);
        for (int x = 2; x <= v.width - 3; ++x) {
            int sh = 0, sv = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const size_t i = static_cast<size_t>(y + dy) * w + x + dx;
                    sh += im.countsH[i];
                    sv += im.countsV[i];
                }
            // The horizontal candidate is taken only when its sum is strictly smaller; a tie goes
            // to the vertical one.
            const T* from = homogeneity::PixelOf(sh < sv ? im.candidateH : im.candidateV, w, x, y);
            // The output may have more than three samples per pixel, so it is stepped by
            // `channels`; only the first three are written.
            T* to = row + static_cast<size_t>(x) * v.channels;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
}

// Overloads on the sample type let the Demosaic template call one name while the library has a
// function for each type.
inline void Limits(const uint16_t* h, const uint16_t* u, int w, int hh, uint16_t* l, uint32_t* c) {
    HomogeneityLimitsUshort(h, u, w, hh, l, c, 3);
}
inline void Limits(const uint8_t* h, const uint8_t* u, int w, int hh, uint8_t* l, uint32_t* c) {
    HomogeneityLimitsByte(h, u, w, hh, l, c, 3);
}
// Passes the view's own buffers and settings on to the library's interpolation for this sample
// type; the byte overload below does the same.
inline void Border(const BayerView<uint16_t>& v, uint8_t code, const uint8_t* map) {
    InterpolateBayerUshort(code, map, v.raw, v.out, v.width, v.height, v.depth, v.channels,
                           v.upsideDown);
}
inline void Border(const BayerView<uint8_t>& v, uint8_t code, const uint8_t* map) {
    InterpolateBayerByte(code, map, v.raw, v.out, v.width, v.height, v.depth, v.channels,
                         v.upsideDown);
}

// Same arguments as DemosaicHomogeneity*; frames of at least 5 x 5.
template <typename T>
bool Demosaic(HomogeneityScratch& scratch, bool colorBgr, uint8_t code, const uint8_t* map,
              int width, int height, const T* raw, T* out, int depth, int channels,
              bool upsideDown) {
    const BayerView<T> v(code, map, raw, out, width, height, depth, channels, upsideDown);
    // Both refusals come before anything is written, so `out` is untouched when the result is
    // false.
    if (!v.HasInterior() || !scratch.Reserve(width, height, sizeof(T))) return false;
    // These pointers are borrowed from `scratch`, which keeps ownership, and they are valid only
    // after Reserve has succeeded.
    const homogeneity::Images<T> im{static_cast<T*>(scratch.candidateH()),
                                    static_cast<T*>(scratch.candidateV()),
                                    static_cast<T*>(scratch.yccH()),
                                    static_cast<T*>(scratch.yccV()),
                                    scratch.countsH(),
                                    scratch.countsV()};
    // CountAndChoose never writes the outer two rows and columns, so this step has to supply their
    // output.
    Border(v, code, map);
    Green(v, im);
    // Must follow Green, which skips the ring, and come before ColourPass and Ycc, since Ycc
    // already reads candidates one pixel from the edge. ColourPass has to precede Ycc because
    // Green sets only the green sample.
    homogeneity::FillRing(v, im);
    homogeneity::ColourPass(v, im);
    Ycc(v, im, colorBgr);
    // One luma and one chroma limit per pixel, indexed like the counts; Limits derives them from
    // both converted candidates, so it must run after Ycc.
    std::vector<T> lumaLimits(static_cast<size_t>(width) * height);
    std::vector<uint32_t> chromaLimits(lumaLimits.size());
    Limits(im.yccH, im.yccV, width, height, lumaLimits.data(), chromaLimits.data());
    CountAndChoose(v, im, lumaLimits.data(), chromaLimits.data());
    // Takes only the view and not the candidates, so it has to wait until the chosen pixels are in
    // the output.
    homogeneity::RefinePass(v);
    return true;
}

}  // namespace vandrel::bench::as_written
