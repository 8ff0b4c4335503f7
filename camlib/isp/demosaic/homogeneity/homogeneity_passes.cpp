/*
 * Takes a Bayer image through the steps of the homogeneity-directed demosaic, on 8-bit or 16-bit
 * samples. GreenPass and FillRing give both candidates their greens, ColourPass adds red and blue
 * from those greens, YccPass converts the candidates, HomogeneityPass counts similar neighbours,
 * and ChoosePass copies the better candidate into the output, which the refinement then smooths in
 * place. Passes that look one pixel out need the previous pass finished on the rows next to their
 * band as well. The Avx2 tier lets a vector routine do the start of a row and return the first
 * column left for the plain loop.
 */
#include "isp/demosaic/homogeneity/homogeneity_passes.h"

#include <algorithm>
#include <climits>

#include "base/simd_switches.h"

#include "isp/demosaic/homogeneity/homogeneity_maps.h"
#include "isp/demosaic/homogeneity/homogeneity_rows.h"
#include "isp/demosaic/homogeneity/homogeneity_ycc.h"
#include "isp/demosaic/homogeneity/sort_int32.h"

namespace vandrel {
namespace homogeneity {

namespace {

// (2 (a + b + c) - d - e) >> 2 for the centre b, its neighbours a, c and the
// next ones out d, e: summed before the shift so that a flat region stays flat.
inline int GreenAlong(int d, int a, int b, int c, int e) {
    // The result can leave the range of its inputs: with a = b = c = 100 and d = e = 0 it is 600
    // >> 2 = 150, so callers clamp the top. With a = b = c = 50 and d = e = 255 the sum is -210
    // and gives 0.
    const int sum = 2 * (a + b + c) - d - e;
    return sum < 0 ? 0 : sum >> 2;
}

void Measure(SimdTier tier, const uint16_t* h, const uint16_t* v, int width, int height,
             uint8_t* countsH, uint8_t* countsV, int maxSample, RowRange rows, int firstRow) {
    MeasureHomogeneityUshortTierRows(tier, h, v, width, height, countsH, countsV, 3, maxSample,
                                     rows.begin, rows.end, firstRow);
}
// The unnamed int is the sample maximum, which bytes do not need; taking it keeps both overloads
// callable from the one template.
void Measure(SimdTier tier, const uint8_t* h, const uint8_t* v, int width, int height,
             uint8_t* countsH, uint8_t* countsV, int, RowRange rows, int firstRow) {
    MeasureHomogeneityByteTierRows(tier, h, v, width, height, countsH, countsV, 3, rows.begin,
                                   rows.end, firstRow);
}

// `rows` holds s.count + 2 pointers: the row above the first span, the span rows, then the row
// below the last.
void RefineRows(uint16_t* const* rows, const RefineSpans& s, int width, int channels, int max) {
    RefineRowsUshortAvx2(rows, s.count, s.begin, s.end, width, channels, max);
}
void RefineRows(uint8_t* const* rows, const RefineSpans& s, int width, int channels, int max) {
    RefineRowsByteAvx2(rows, s.count, s.begin, s.end, width, channels, max);
}

// The spans' rows that are interior rows.
RefineSpans InteriorSpans(const RefineSpans& spans, int height) {
    RefineSpans in;
    // The second bound keeps r inside the fixed begin and end arrays, whatever count says.
    for (int r = 0; r < spans.count && r < RefineSpans::kMaxRows; ++r) {
        const int y = spans.y + r;
        if (y < 2 || y > height - 3) continue;
        // Interior rows are contiguous, so the kept spans stay consecutive from this y. At height
        // 10 the interior is 2 to 7, and a block starting at row 6 keeps only rows 6 and 7.
        if (in.count == 0) in.y = y;
        in.begin[in.count] = spans.begin[r];
        in.end[in.count] = spans.end[r];
        ++in.count;
    }
    return in;
}

int ChooseRow(const uint8_t* countsH, const uint8_t* countsV, const uint16_t* candH,
              const uint16_t* candV, uint16_t* out, int width, int channels) {
    return ChooseRowUshortAvx2(countsH, countsV, candH, candV, out, width, channels);
}
int ChooseRow(const uint8_t* countsH, const uint8_t* countsV, const uint8_t* candH,
              const uint8_t* candV, uint8_t* out, int width, int channels) {
    return ChooseRowByteAvx2(countsH, countsV, candH, candV, out, width, channels);
}

// The widest form the processor has, then the 256-bit one for what is left.
int YccRow(const uint16_t* candidate, uint16_t* ycc, int xBegin, int xLast, int red, int max) {
    // x is where the 512-bit form stopped, or xBegin if it did not run, so the 256-bit form
    // continues without a gap.
    const int x =
        g_simdAvx512Vbmi ? YccRowUshortAvx512(candidate, ycc, xBegin, xLast, red, max) : xBegin;
    return YccRowUshortAvx2(candidate, ycc, x, xLast, red, max);
}
// No vector form for bytes.
int YccRow(const uint8_t*, uint8_t*, int xBegin, int, int, int) {
    // Handing back the start column leaves the whole row to the plain loop in YccPass.
    return xBegin;
}

int GreenRow(const uint16_t* raw, ptrdiff_t width, uint16_t* candidateH, uint16_t* candidateV,
             int greenLanes, int max) {
    return GreenRowUshortAvx2(raw, width, candidateH, candidateV, greenLanes, max);
}
// No vector form for bytes.
int GreenRow(const uint8_t*, ptrdiff_t, uint8_t*, uint8_t*, int, int) {
    // Column 2 is the first interior one, so the plain loop in GreenPass does the whole row.
    return 2;
}

int ColourRow(const uint16_t* raw, ptrdiff_t width, uint16_t* candidate, int greenLanes,
              int rowColour, int max) {
    const int x = g_simdAvx512Vbmi
                      ? ColourRowUshortAvx512(raw, width, candidate, greenLanes, rowColour, max)
                      : 2;
    return ColourRowUshortAvx2(raw, width, candidate, greenLanes, rowColour, max, x);
}
// No vector form for bytes: everything is left for the plain code.
int ColourRow(const uint8_t*, ptrdiff_t, uint8_t*, int, int, int) {
    return 2;
}

}  // namespace

template <typename T>
void GreenPass(const BayerView<T>& v, const Images<T>& im, SimdTier tier, RowRange rows) {
    const ptrdiff_t w = v.width;
    // The filter reaches two samples out in each direction, which is why the outer two rows and
    // columns are left out here.
    for (int y = rows.First(2); y <= rows.Last(v.height - 3); ++y) {
        const T* r = v.RawRow(y);
        int first = 2;
        // The last lane argument is the parity of the green columns: 0 if column 2 is green, so
        // the even columns are, and 1 if the odd ones are.
        if (tier == SimdTier::Avx2)
            first = GreenRow(r, w, im.At(im.candidateH, v.width, 0, y),
                             im.At(im.candidateV, v.width, 0, y), v.Site(2, y) == 1 ? 0 : 1, v.max);
        for (int x = first; x <= v.width - 3; ++x) {
            T* h = im.At(im.candidateH, v.width, x, y);
            T* u = im.At(im.candidateV, v.width, x, y);
            // Site 1 is green: the raw sample is the exact value, so both candidates take it
            // unfiltered.
            if (v.Site(x, y) == 1) {
                h[1] = u[1] = r[x];
                continue;
            }
            h[1] =
                static_cast<T>(v.Clamp(GreenAlong(r[x - 2], r[x - 1], r[x], r[x + 1], r[x + 2])));
            // The same filter down the column; raw rows lie w samples apart, without padding. Only
            // the filter direction distinguishes the two candidates' greens.
            u[1] = static_cast<T>(
                v.Clamp(GreenAlong(r[x - 2 * w], r[x - w], r[x], r[x + w], r[x + 2 * w])));
        }
    }
}

// Copies the ring one pixel in from the border out of the output image, which must already hold
// it, into both candidates. ColourPass reads the ring's greens from column 2 or row 2, and YccPass
// converts the ring itself.
template <typename T>
void FillRing(const BayerView<T>& v, const Images<T>& im, RowRange rows) {
    auto fill = [&](int x, int y) {
        const T* from = v.Pixel(x, y);
        T* h = im.At(im.candidateH, v.width, x, y);
        T* u = im.At(im.candidateV, v.width, x, y);
        for (int ch = 0; ch < 3; ++ch) h[ch] = u[ch] = from[ch];
    };
    // True only for the band that contains the ring row, so bands running side by side write only
    // their own rows.
    const bool top = rows.First(1) <= rows.Last(1);
    const bool bottom = rows.First(v.height - 2) <= rows.Last(v.height - 2);
    for (int x = 1; x <= v.width - 2; ++x) {
        if (top) fill(x, 1);
        if (bottom) fill(x, v.height - 2);
    }
    // The corners were done with the top and bottom rows, so the sides need only the interior
    // rows.
    for (int y = rows.First(2); y <= rows.Last(v.height - 3); ++y) {
        fill(1, y);
        fill(v.width - 2, y);
    }
}

// Interpolates colour minus green rather than the colour itself, then adds the pixel's own green.
// It writes only channels 0 and 2 and reads only raw samples and greens, so the order of pixels
// does not matter, but the greens of the rows above and below must be complete.
template <typename T>
void ColourPass(const BayerView<T>& v, const Images<T>& im, SimdTier tier, RowRange rows) {
    const ptrdiff_t w = v.width;
    const ptrdiff_t line = 3 * w;
    for (int y = rows.First(2); y <= rows.Last(v.height - 3); ++y) {
        const T* r = v.RawRow(y);
        int first = 2;
        if (tier == SimdTier::Avx2) {
            const int greenLanes = v.Site(2, y) == 1 ? 0 : 1;
            // The row's other colour, read at a column that is not green: column 3 when the even
            // columns are green, column 2 otherwise.
            const int rowColour = v.Site(3 - greenLanes, y);
            for (T* image : {im.candidateH, im.candidateV}) {
                first = ColourRow(r, w, im.At(image, v.width, 0, y), greenLanes, rowColour, v.max);
            }
        }
        for (int x = first; x <= v.width - 3; ++x) {
            const int site = v.Site(x, y);
            for (T* image : {im.candidateH, im.candidateV}) {
                T* p = im.At(image, v.width, x, y);
                // Offsets count samples of 3-sample pixels: 3 is the pixel to the right, `line`
                // the one below.
                auto green = [p](ptrdiff_t offset) -> int { return p[offset + 1]; };
                const int g = p[1];
                if (site == 1) {
                    // At a green site the left and right neighbours have one colour, n (0 or 2),
                    // and those above and below have the other, 2 - n.
                    const int n = v.Site(x + 1, y);
                    // Each half is truncated towards zero by itself: differences of 3 and 3 add 1
                    // + 1 = 2, not 3. Merging the divisions would change the output.
                    p[n] = static_cast<T>(
                        v.Clamp(g + (r[x - 1] - green(-3)) / 2 + (r[x + 1] - green(3)) / 2));
                    p[2 - n] = static_cast<T>(
                        v.Clamp(g + (r[x - w] - green(-line)) / 2 + (r[x + w] - green(line)) / 2));
                } else {
                    p[site] = r[x];
                    // The opposite colour sits on the four diagonals. Each quarter is truncated
                    // separately here too, so four differences of 3 add 0, not 3.
                    p[2 - site] = static_cast<T>(v.Clamp(g + (r[x - w - 1] - green(-line - 3)) / 4 +
                                                         (r[x - w + 1] - green(-line + 3)) / 4 +
                                                         (r[x + w - 1] - green(line - 3)) / 4 +
                                                         (r[x + w + 1] - green(line + 3)) / 4));
                }
            }
        }
    }
}

template <typename T>
void YccPass(const BayerView<T>& v, const Images<T>& im, bool colorBgr, SimdTier tier,
             RowRange rows) {
    const int red = colorBgr ? 2 : 0;
    const int blue = 2 - red;
    // Whole-number ratio of the sample range to the 8-bit one: 1 for 255, 16 for 4095, 257 for
    // 65535.
    const int k = v.max / 255;
    // Starts one pixel further out than the interior, since the measure compares interior pixels
    // with neighbours in the ring.
    for (int y = rows.First(1); y <= rows.Last(v.height - 2); ++y) {
        int first = 1;
        if (tier == SimdTier::Avx2) {
            first = YccRow(im.At(im.candidateH, v.width, 0, y), im.At(im.yccH, v.width, 0, y), 1,
                           v.width - 2, red, v.max);
            // The result is dropped because both calls cover the same columns; `first` serves both
            // images.
            YccRow(im.At(im.candidateV, v.width, 0, y), im.At(im.yccV, v.width, 0, y), 1,
                   v.width - 2, red, v.max);
        }
        for (int x = first; x <= v.width - 2; ++x) {
            const T* h = im.At(im.candidateH, v.width, x, y);
            const T* u = im.At(im.candidateV, v.width, x, y);
            homogeneity_ycc::Convert(h[red], h[1], h[blue], im.At(im.yccH, v.width, x, y), v.max,
                                     k);
            homogeneity_ycc::Convert(u[red], u[1], u[blue], im.At(im.yccV, v.width, x, y), v.max,
                                     k);
        }
    }
}

template <typename T>
void HomogeneityPass(const BayerView<T>& v, const Images<T>& im, SimdTier tier, RowRange rows) {
    Measure(tier, im.yccH, im.yccV, v.width, v.height, im.countsH, im.countsV, v.max, rows,
            im.firstRow);
}

template <typename T>
void ChoosePass(const BayerView<T>& v, const Images<T>& im, SimdTier tier, RowRange rows) {
    const int w = v.width;
    // Sums nine counts of 0 to 4, so at most 36. It reads rows y - 1 and y + 1, so the counts of
    // neighbouring bands must be finished. Ring entries are 0 in both maps and favour neither
    // candidate.
    auto sum3x3 = [w, &im](uint8_t* counts, int x, int y) {
        int s = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            const uint8_t* row = im.CountAt(counts, w, x, y + dy);
            s += row[-1] + row[0] + row[1];
        }
        return s;
    };
    for (int y = rows.First(2); y <= rows.Last(v.height - 3); ++y) {
        T* row = v.Row(y);
        const int first =
            tier == SimdTier::Avx2
                ? ChooseRow(im.CountAt(im.countsH, w, 0, y), im.CountAt(im.countsV, w, 0, y),
                            im.At(im.candidateH, w, 0, y), im.At(im.candidateV, w, 0, y), row, w,
                            v.channels)
                : 2;
        for (int x = first; x <= v.width - 3; ++x) {
            // A tie goes to the vertical candidate: 20 against 20 is not greater.
            const bool horizontal = sum3x3(im.countsH, x, y) > sum3x3(im.countsV, x, y);
            const T* from = im.At(horizontal ? im.candidateH : im.candidateV, w, x, y);
            // The output steps by v.channels but candidates by 3; a fourth output sample would
            // stay as it was.
            T* to = row + static_cast<size_t>(x) * v.channels;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
}

// Refines columns xBegin to xEnd - 1, cut to the interior, in place. Left to right and top to
// bottom is part of the result, because each pixel feeds on those already refined.
template <typename T>
void RefineSpan(const BayerView<T>& v, int y, int xBegin, int xEnd) {
    const ptrdiff_t c = v.channels;
    const T* above = v.Row(y - 1);
    T* mid = v.Row(y);
    const T* below = v.Row(y + 1);
    const int last = std::min(xEnd - 1, v.width - 3);
    for (int x = std::max(xBegin, 2); x <= last; ++x) {
        const ptrdiff_t i = x * c;
        // Above-left, above, above-right, left, right, below-left, below, below-right;
        // those above and to the left already hold their refined values.
        const T* q[8] = {above + i - c, above + i,     above + i + c, mid + i - c,
                         mid + i + c,   below + i - c, below + i,     below + i + c};
        int32_t redDiff[8], blueDiff[8];
        for (int k = 0; k < 8; ++k) {
            redDiff[k] = int{q[k][0]} - int{q[k][1]};
            blueDiff[k] = int{q[k][2]} - int{q[k][1]};
        }
        T* p = mid + i;
        // The old green is the base for both new colours, so it is read before p[1] is replaced.
        const int g = p[1];
        const int first = v.Clamp(g + MedianOf8(redDiff));
        const int third = v.Clamp(g + MedianOf8(blueDiff));
        // The four nearer neighbours: above, left, right, below.
        const int m0 = MedianOf4(-redDiff[1], -redDiff[3], -redDiff[4], -redDiff[6]);
        const int m2 = MedianOf4(-blueDiff[1], -blueDiff[3], -blueDiff[4], -blueDiff[6]);
        p[0] = static_cast<T>(first);
        p[2] = static_cast<T>(third);
        // The mean of two green estimates, first + m0 and third + m2. With first = 100, m0 = -20,
        // third = 60 and m2 = 24 they are 80 and 84, giving 82.
        p[1] = static_cast<T>(v.Clamp((first + third + m0 + m2) / 2));
    }
}

template <typename T>
void RefineBlock(const BayerView<T>& v, const RefineSpans& spans, SimdTier tier) {
    const RefineSpans in = InteriorSpans(spans, v.height);
    // With no interior row, in.y was never set from a span, so nothing below may use it.
    if (in.count == 0) return;
    if (tier == SimdTier::Avx2) {
        T* rows[RefineSpans::kMaxRows + 2];
        // Starts one row above the first span and ends one below the last; both exist because the
        // spans are interior.
        for (int r = 0; r < in.count + 2; ++r) rows[r] = v.Row(in.y - 1 + r);
        RefineRows(rows, in, v.width, v.channels, v.max);
        return;
    }
    for (int r = 0; r < in.count; ++r) RefineSpan(v, in.y + r, in.begin[r], in.end[r]);
}

template <typename T>
void RefinePass(const BayerView<T>& v, SimdTier tier) {
    // Blocks go downwards so that each finds the row above it refined. The last may reach past the
    // interior; InteriorSpans drops those rows.
    for (int y = 2; y <= v.height - 3; y += RefineSpans::kMaxRows) {
        RefineSpans spans;
        spans.y = y;
        spans.count = RefineSpans::kMaxRows;
        for (int r = 0; r < spans.count; ++r) {
            spans.begin[r] = 2;
            // The end is exclusive, so the last column refined is width - 3.
            spans.end[r] = v.width - 2;
        }
        RefineBlock(v, spans, tier);
    }
}

// The template bodies are visible only here, so other sources can link just the sample types
// instantiated below. A new pass called from outside needs a line in this list.
#define VANDREL_HOMOGENEITY_PASSES(T)                                                            \
    template void GreenPass<T>(const BayerView<T>&, const Images<T>&, SimdTier, RowRange);       \
    template void FillRing<T>(const BayerView<T>&, const Images<T>&, RowRange);                  \
    template void ColourPass<T>(const BayerView<T>&, const Images<T>&, SimdTier, RowRange);      \
    template void YccPass<T>(const BayerView<T>&, const Images<T>&, bool, SimdTier, RowRange);   \
    template void HomogeneityPass<T>(const BayerView<T>&, const Images<T>&, SimdTier, RowRange); \
    template void ChoosePass<T>(const BayerView<T>&, const Images<T>&, SimdTier, RowRange);      \
    template void RefinePass<T>(const BayerView<T>&, SimdTier);                                  \
    template void RefineBlock<T>(const BayerView<T>&, const RefineSpans&, SimdTier);
VANDREL_HOMOGENEITY_PASSES(uint8_t)
VANDREL_HOMOGENEITY_PASSES(uint16_t)
#undef VANDREL_HOMOGENEITY_PASSES

}  // namespace homogeneity
}  // namespace vandrel
