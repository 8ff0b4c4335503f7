// The edge-directed demosaic of byte samples with 256-bit vectors of sixteen
// 16-bit lanes: sixteen pixels of each site kind of a row at a time, twice as
// many as the 32-bit lanes of the wide-sample form, over vertical strips of the
// frame. With samples of at most 8 bits every estimate, gradient and
// curvature stays within 16 bits; the interpolation and the pixel stores are
// those of edge_lanes16_avx2.h. The greens of three rows
// of a strip live in a small ring on the stack, split by column parity, so
// that the colour passes read them as whole vectors.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "isp/demosaic/avx2_lanes.h"
#include "isp/demosaic/edge/demosaic_edge.h"
#include "isp/demosaic/edge/edge_frame.h"
#include "isp/demosaic/edge/edge_lanes16_avx2.h"
#include "isp/demosaic/edge/edge_strips.h"
#include "isp/demosaic/edge/edge_terms.h"

namespace vandrel {
namespace {

using namespace edge_terms;

#define VANDREL_INLINE inline __attribute__((always_inline))

constexpr int kLanes = 16;                     // pixels of one site kind per vector
constexpr int kStep = 2 * kLanes;              // columns per vector step
constexpr int kStrip = 4096;                   // interior columns per strip
constexpr int kRingEntries = kStrip / 2 + 32;  // per row and parity, with room for overrun

// ---- vectors of sixteen 16-bit lanes

using Vec = avx2_lanes::Lanes16;

// ---- the frame

using Frame = edge_strips::Frame<uint8_t>;
using GreenRing = edge_strips::GreenRing<int16_t, kRingEntries>;
using OneRaw = edge_strips::OneRaw<uint8_t>;
using OneGreen = edge_strips::OneGreen<GreenRing>;
using edge_strips::GreenOf;

// Raw neighbourhood of one of the two sets of sixteen pixels at x0: x0, x0 + 2,
// .. (set 0) or x0 + 1, x0 + 3, .. (set 1). Samples are loaded where they are
// read; the compiler keeps each once.
struct VecRaw {
    const uint8_t* centre;  // (x0, y)
    ptrdiff_t width;
    int set;
    VANDREL_INLINE Vec operator()(int dx, int dy) const {
        // Column x0 + o with o = set + dx: the even or odd samples of the 32 from
        // x0 + (o rounded down to even), so that both sets share their loads.
        const int o = set + dx;
        return avx2_lanes::LoadByteSet(centre + dy * width + (o - (o & 1)), o & 1);
    }
};

// Greens around set `Set` of the sixteen pixels at x0, from the ring rows of
// y - 1, y and y + 1; x0 - base is even.
template <int Set>
struct VecGreen {
    const int16_t* const (&rows)[3][2];
    int half;  // (x0 - base) / 2
    VANDREL_INLINE Vec operator()(int dx, int dy) const {
        const int offset = Set + dx + 2;  // kept non-negative for the shift
        const int16_t* p = rows[dy + 1][offset & 1] + half + (offset >> 1) - 1;
        return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))};
    }
};

// Greens of the 32 columns from x (x - base even) of interior row y.
// Set GreenSet of the row holds its green sites.
template <int GreenSet>
VANDREL_INLINE void GreenStep(const Frame& f, GreenRing& ring, int y, int x, Vec max) {
    const uint8_t* centre = f.raw + static_cast<ptrdiff_t>(y) * f.width + x;
    const int entry = (x - ring.base) >> 1;
    const VecRaw own{centre, f.width, GreenSet}, other{centre, f.width, 1 - GreenSet};
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(ring.Entries(y, GreenSet) + entry), own(0, 0).v);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(ring.Entries(y, 1 - GreenSet) + entry),
                        GreenEstimate(other, max).v);
}

// The whole steps of greens from x (x - base even) to last + 31; returns the
// column after them. The last step may overlap the one before it: both give
// the same values.
template <int GreenSet>
int GreenSteps(const Frame& f, GreenRing& ring, int y, int x, int last) {
    const Vec max{_mm256_set1_epi16(static_cast<int16_t>(f.max))};
    for (; x <= last; x += kStep) GreenStep<GreenSet>(f, ring, y, x, max);
    if (x < last + kStep) {
        const int back = last - ((last - ring.base) & 1);
        GreenStep<GreenSet>(f, ring, y, back, max);
        x = back + kStep;
    }
    return x;
}

// Greens of columns base .. xEnd of image row y. The last whole step may
// overlap the one before it: both give the same values.
void GreenRow(const Frame& f, GreenRing& ring, int y, int xEnd) {
    int x = ring.base;
    const bool interiorRow = y >= 2 && y <= f.height - 3;
    const int last = (xEnd < f.width - 3 ? xEnd : f.width - 3) - (kStep - 1);  // last step start
    const int first = x > 2 ? x : 2;  // x - base is even here
    if (interiorRow && first <= last) {
        for (; x < first; ++x)
            if (x >= 1) ring.Set(x, y, GreenOf(f, x, y));
        // Steps start on even columns: set 0 is green when column 0 is.
        x = f.Site(0, y) == 1 ? GreenSteps<0>(f, ring, y, x, last)
                              : GreenSteps<1>(f, ring, y, x, last);
    }
    for (; x <= xEnd; ++x)
        if (x >= 1 && x <= f.width - 2) ring.Set(x, y, GreenOf(f, x, y));
}

// Passes 2 and 3, and the green, on one set of sixteen pixels: channel values
// in 16-bit lanes, at indices known when compiled.
template <int Set, bool Green, int RowColour, typename Raw, typename G>
VANDREL_INLINE void SiteColours(const Raw& r, const G& g, Vec max, Vec (&channel)[3][2]) {
    constexpr int kOther = 2 - RowColour;
    if (Green) {
        Vec h, v;
        GreenSiteColours(r, g, true, h, v);
        channel[RowColour][Set] = Min(h, max);
        channel[kOther][Set] = Min(v, max);
        channel[1][Set] = r(0, 0);
    } else {
        channel[RowColour][Set] = r(0, 0);
        channel[1][Set] = g(0, 0);
        channel[kOther][Set] = Min(ColourSiteOther(r, g, true), max);
    }
}

// The 32 pixels from x (even, as x - base is) of interior row y; set GreenSet
// holds the row's green sites. The pixel size `Channels` is known when
// compiled, so that the channel values go from registers to the stores.
template <int GreenSet, int RowColour, int Channels>
VANDREL_INLINE void ColourStep(const Frame& f, const int16_t* const (&rows)[3][2], int base, int y,
                               int x, Vec max) {
    const uint8_t* centre = f.raw + static_cast<ptrdiff_t>(y) * f.width + x;
    const int half = (x - base) >> 1;
    Vec channel[3][2];
    SiteColours<0, GreenSet == 0, RowColour>(VecRaw{centre, f.width, 0}, VecGreen<0>{rows, half},
                                             max, channel);
    SiteColours<1, GreenSet == 1, RowColour>(VecRaw{centre, f.width, 1}, VecGreen<1>{rows, half},
                                             max, channel);
    edge_lanes16_avx2::StorePixels(f.Pixel(x, y), Channels, channel);
}

// The whole steps of columns xBegin .. xEnd - 1 (xBegin even); returns the
// first column left for single pixels. The last whole step may overlap the one
// before it: both give the same values.
template <int GreenSet, int RowColour, int Channels>
__attribute__((flatten)) int ColourSteps(const Frame& f, const GreenRing& ring, int y, int xBegin,
                                         int xEnd) {
    const Vec max{_mm256_set1_epi16(static_cast<int16_t>(f.max))};
    const int16_t* const rows[3][2] = {{ring.Entries(y - 1, 0), ring.Entries(y - 1, 1)},
                                       {ring.Entries(y, 0), ring.Entries(y, 1)},
                                       {ring.Entries(y + 1, 0), ring.Entries(y + 1, 1)}};
    const int last = xEnd - kStep;
    int x = xBegin;
    if (x > last) return x;
    for (; x <= last; x += kStep)
        ColourStep<GreenSet, RowColour, Channels>(f, rows, ring.base, y, x, max);
    const int back = last - ((last - ring.base) & 1);
    if (x < xEnd && back >= xBegin) {
        ColourStep<GreenSet, RowColour, Channels>(f, rows, ring.base, y, back, max);
        x = back + kStep;
    }
    return x;
}

// Passes 2 and 3, and the green, on columns xBegin .. xEnd - 1 of interior row y.
void ColourRow(const Frame& f, const GreenRing& ring, int y, int xBegin, int xEnd) {
    const int firstGreen = f.Site(2, y) == 1 ? 2 : 3;
    const int rowColour = f.Site(firstGreen + 1, y);
    const int otherColour = 2 - rowColour;
    using Steps = int (*)(const Frame&, const GreenRing&, int, int, int);
    // By pixel size (3 or 4 channels), green set, row colour.
    static constexpr Steps kSteps[2][2][2] = {{{ColourSteps<0, 0, 3>, ColourSteps<0, 2, 3>},
                                               {ColourSteps<1, 0, 3>, ColourSteps<1, 2, 3>}},
                                              {{ColourSteps<0, 0, 4>, ColourSteps<0, 2, 4>},
                                               {ColourSteps<1, 0, 4>, ColourSteps<1, 2, 4>}}};
    // Steps start on even columns: set 0 is green when the row's greens are.
    int x = kSteps[f.channels == 4][firstGreen & 1][rowColour == 2](f, ring, y, xBegin, xEnd);
    for (; x < xEnd; ++x) {
        const OneRaw r{f, x, y};
        const OneGreen g{ring, x, y};
        uint8_t* px = f.Pixel(x, y);
        px[1] = static_cast<uint8_t>(g(0, 0));
        if (((x - firstGreen) & 1) == 0) {
            int a, b;
            GreenSiteColours(r, g, true, a, b);
            px[rowColour] = static_cast<uint8_t>(Limit(a, f.max));
            px[otherColour] = static_cast<uint8_t>(Limit(b, f.max));
        } else {
            px[rowColour] = static_cast<uint8_t>(r(0, 0));
            px[otherColour] = static_cast<uint8_t>(Limit(ColourSiteOther(r, g, true), f.max));
        }
    }
}

}  // namespace

__attribute__((flatten)) void DemosaicEdgeInteriorByteAvx2(const EdgeFrame& frame) {
    edge_strips::WalkStrips<uint8_t, GreenRing>(
        frame, kStrip, [](auto&&... a) { GreenRow(a...); }, [](auto&&... a) { ColourRow(a...); });
}

}  // namespace vandrel
