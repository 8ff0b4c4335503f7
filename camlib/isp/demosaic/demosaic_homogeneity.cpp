/*
 * Runs the homogeneity-directed method on a whole frame, or phase by phase on bands of rows that
 * several threads may share. Both routes wrap the caller's buffers in a BayerView and hand typed
 * pointers into one scratch from pass to pass. The whole-frame call reserves the scratch itself
 * and ends with the refinement. The banded route needs PrepareHomogeneityBands to succeed first,
 * then phases 0 to 4 in order, each done on every band before the next starts, and the refinement
 * afterwards through the separate refine calls.
 */
#include "isp/demosaic/demosaic_homogeneity.h"

#include "isp/demosaic/bayer_border_fill.h"
#include "isp/demosaic/border_rows.h"
#include "isp/demosaic/demosaic_basic.h"
#include "isp/demosaic/homogeneity_passes.h"

namespace vandrel {

namespace {

// Overloads on the view's sample type, so that the templates below call one name for both sample
// sizes.
void BorderFill(const BayerView<uint16_t>& v, uint8_t code, const uint8_t* channelMap) {
    InterpolateBayerUshort(code, channelMap, v.raw, v.out, v.width, v.height, v.depth, v.channels,
                           v.upsideDown);
}
void BorderFill(const BayerView<uint8_t>& v, uint8_t code, const uint8_t* channelMap) {
    InterpolateBayerByte(code, channelMap, v.raw, v.out, v.width, v.height, v.depth, v.channels,
                         v.upsideDown);
}
void Basic(const BayerView<uint16_t>& v, uint8_t code, const uint8_t* channelMap, bool simd) {
    DemosaicBasicUshort(code, channelMap, v.width, v.height, v.raw, v.out, v.depth, v.channels,
                        v.upsideDown, simd);
}
void Basic(const BayerView<uint8_t>& v, uint8_t code, const uint8_t* channelMap, bool simd) {
    DemosaicBasicByte(code, channelMap, v.width, v.height, v.raw, v.out, v.depth, v.channels,
                      v.upsideDown, simd);
}

// The vector passes or the plain ones; there is no 128-bit tier.
SimdTier PassTier(bool simdEnabled) {
    // Any tier other than Avx2 becomes Plain, so the passes only ever see these two values.
    return PickSimdTier(simdEnabled, false) == SimdTier::Avx2 ? SimdTier::Avx2 : SimdTier::Plain;
}

// The scratch hands out untyped images; the casts hold only if it was reserved with sizeof(T) as
// the sample size. The pointers are fetched anew in each call and none is kept across a Reserve.
template <typename T>
homogeneity::Images<T> ImagesOf(const HomogeneityScratch& scratch) {
    return {static_cast<T*>(scratch.candidateH()),
            static_cast<T*>(scratch.candidateV()),
            static_cast<T*>(scratch.yccH()),
            static_cast<T*>(scratch.yccV()),
            scratch.countsH(),
            scratch.countsV()};
}

// The colour pass on the band's rows of one parity: a row reads the greens of
// the rows around it, whose other samples the other parity writes.
template <typename T>
void ColourRowsOfParity(const BayerView<T>& v, const homogeneity::Images<T>& im, SimdTier tier,
                        RowRange rows, int parity) {
    // The parity is that of the image row, not of the row within the band, so all bands agree on
    // which rows belong to a phase. In a frame of height 10 the interior is rows 2 to 7; a band of
    // rows 3 to 6 does 4 and 6 for parity 0, and 3 and 5 for parity 1.
    for (int y = rows.First(2); y <= rows.Last(v.height - 3); ++y)
        if ((y & 1) == parity) homogeneity::ColourPass(v, im, tier, RowRange{y, y + 1});
}

// The colour pass on the band's odd rows and the luma and chroma of every
// row of the band, row by row, so that a row's candidates are read back
// while they are still in cache. A row's luma and chroma read its own
// candidates only, complete once its colour pass is done (even rows: the
// phase before).
template <typename T>
void ColourOddRowsAndYcc(const BayerView<T>& v, const homogeneity::Images<T>& im, bool colorBgr,
                         SimdTier tier, RowRange rows) {
    // One row wider at each end than the colour pass. For rows 1 and height - 2 the inner colour
    // call finds no interior row and does nothing, so their luma and chroma rest on candidates
    // stored by phase 0.
    for (int y = rows.First(1); y <= rows.Last(v.height - 2); ++y) {
        const RowRange row{y, y + 1};
        ColourRowsOfParity(v, im, tier, row, 1);
        homogeneity::YccPass(v, im, colorBgr, tier, row);
    }
}

// One phase on one band. Bands share the scratch and the output without locks; what keeps them
// apart is that a phase reads from neighbouring rows only what an earlier phase finished.
template <typename T>
void HomogeneityPhase(HomogeneityScratch& scratch, bool colorBgr, uint8_t code,
                      const uint8_t* channelMap, const BayerView<T>& v, bool simdEnabled, int phase,
                      RowRange band) {
    const RowRange rows = band.Within(v.height);
    // A frame without an interior gets nothing here, not even its border, whereas the whole-frame
    // call still fills it.
    if (rows.Empty() || !v.HasInterior()) return;
    const homogeneity::Images<T> im = ImagesOf<T>(scratch);
    const SimdTier tier = PassTier(simdEnabled);
    switch (phase) {
        // The greens made here are read across band edges by the colour phases, so neighbouring
        // bands must have finished this phase first.
        case 0:
            FillBorderRows(v, code, channelMap, rows);
            homogeneity::GreenPass(v, im, tier, rows);
            homogeneity::FillRing(v, im, rows);
            return;
        // Even rows alone. If one band ended at row 5 and the next began at row 6, doing both
        // parities at once would let one thread write row 5 while the other reads its greens.
        case 1:
            ColourRowsOfParity(v, im, tier, rows, 0);
            return;
        case 2:
            ColourOddRowsAndYcc(v, im, colorBgr, tier, rows);
            return;
        // Compares luma and chroma around each pixel, also across the band's edges, hence a phase
        // of its own after phase 2.
        case 3:
            homogeneity::HomogeneityPass(v, im, tier, rows);
            return;
        // The last phase stores the chosen candidates; the refinement is not among the phases.
        case 4:
            homogeneity::ChoosePass(v, im, tier, rows);
            return;
        default:
            return;
    }
}

template <typename T>
void DemosaicHomogeneity(HomogeneityScratch& scratch, bool colorBgr, uint8_t code,
                         const uint8_t* channelMap, const BayerView<T>& v, bool simdEnabled) {
    // Too small for the directional passes: the border fill alone makes the whole picture.
    if (!v.HasInterior()) {
        BorderFill(v, code, channelMap);
        return;
    }
    // Tested before anything is written, so the basic method starts on an untouched output.
    if (!scratch.Reserve(v.width, v.height, sizeof(T))) {
        Basic(v, code, channelMap, simdEnabled);
        return;
    }
    const homogeneity::Images<T> im = ImagesOf<T>(scratch);
    const SimdTier tier = PassTier(simdEnabled);
    BorderFill(v, code, channelMap);
    // Each pass consumes what the one before it stored, so the order is fixed: greens, ring,
    // colours, luma and chroma, uniformity counts, choice.
    homogeneity::GreenPass(v, im, tier);
    homogeneity::FillRing(v, im);
    homogeneity::ColourPass(v, im, tier);
    homogeneity::YccPass(v, im, colorBgr, tier);
    homogeneity::HomogeneityPass(v, im, tier);
    homogeneity::ChoosePass(v, im, tier);
    // Takes no scratch images: it works on the output itself, so it has to wait until the choice
    // is written for the whole frame.
    homogeneity::RefinePass(v, tier);
}

}  // namespace

void DemosaicHomogeneityUshort(HomogeneityScratch& scratch, bool colorBgr, uint8_t code,
                               const uint8_t* channelMap, int width, int height,
                               const uint16_t* raw, uint16_t* out, int depth, int channels,
                               bool upsideDown, bool simdEnabled) {
    DemosaicHomogeneity(
        scratch, colorBgr, code, channelMap,
        BayerView<uint16_t>(code, channelMap, raw, out, width, height, depth, channels, upsideDown),
        simdEnabled);
}

void DemosaicHomogeneityByte(HomogeneityScratch& scratch, bool colorBgr, uint8_t code,
                             const uint8_t* channelMap, int width, int height, const uint8_t* raw,
                             uint8_t* out, int depth, int channels, bool upsideDown,
                             bool simdEnabled) {
    DemosaicHomogeneity(
        scratch, colorBgr, code, channelMap,
        BayerView<uint8_t>(code, channelMap, raw, out, width, height, depth, channels, upsideDown),
        simdEnabled);
}

// Call once per frame before the first phase, which uses the scratch without checking it. False
// means that the frame must not be run in bands.
bool PrepareHomogeneityBands(HomogeneityScratch& scratch, int width, int height, int sampleBytes) {
    // The border takes two pixels on each side, so a width of 4 leaves no interior and a width of
    // 5 leaves one column.
    if (width < 5 || height < 5) return false;
    return scratch.Reserve(width, height, sampleBytes);
}

// Nothing but the scratch and the output carries over between calls, so all calls for a frame must
// pass the same arguments apart from the phase and the rows.
void DemosaicHomogeneityUshortPhase(HomogeneityScratch& scratch, bool colorBgr, uint8_t code,
                                    const uint8_t* channelMap, int width, int height,
                                    const uint16_t* raw, uint16_t* out, int depth, int channels,
                                    bool upsideDown, bool simdEnabled, int phase, int yBegin,
                                    int yEnd) {
    HomogeneityPhase(
        scratch, colorBgr, code, channelMap,
        BayerView<uint16_t>(code, channelMap, raw, out, width, height, depth, channels, upsideDown),
        simdEnabled, phase, RowRange{yBegin, yEnd});
}

void DemosaicHomogeneityBytePhase(HomogeneityScratch& scratch, bool colorBgr, uint8_t code,
                                  const uint8_t* channelMap, int width, int height,
                                  const uint8_t* raw, uint8_t* out, int depth, int channels,
                                  bool upsideDown, bool simdEnabled, int phase, int yBegin,
                                  int yEnd) {
    HomogeneityPhase(
        scratch, colorBgr, code, channelMap,
        BayerView<uint8_t>(code, channelMap, raw, out, width, height, depth, channels, upsideDown),
        simdEnabled, phase, RowRange{yBegin, yEnd});
}

void HomogeneityRefineUshort(uint8_t code, const uint8_t* channelMap, int width, int height,
                             uint16_t* out, int depth, int channels, bool upsideDown,
                             bool simdEnabled, const RefineSpans& spans) {
    // The refinement reads no raw samples, hence the null; this view must not be given to a pass
    // that does.
    const BayerView<uint16_t> v(code, channelMap, nullptr, out, width, height, depth, channels,
                                upsideDown);
    homogeneity::RefineBlock(v, spans, PassTier(simdEnabled));
}

void HomogeneityRefineByte(uint8_t code, const uint8_t* channelMap, int width, int height,
                           uint8_t* out, int depth, int channels, bool upsideDown, bool simdEnabled,
                           const RefineSpans& spans) {
    const BayerView<uint8_t> v(code, channelMap, nullptr, out, width, height, depth, channels,
                               upsideDown);
    homogeneity::RefineBlock(v, spans, PassTier(simdEnabled));
}

}  // namespace vandrel
