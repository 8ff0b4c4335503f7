/*
 * Runs the homogeneity-directed demosaic of one frame in two ways, each for 16-bit and 8-bit
 * samples. The whole-frame entry points wrap their arguments in a BayerView and run one shared
 * template, which passes the view and the scratch images through a fixed chain of passes. The band
 * entry points split the same work among threads: room is reserved once, bands then run on their
 * slots' working rows, and refinement follows as separate calls on the output. Frames without an
 * interior, or without scratch memory, take simpler paths in the whole-frame form.
 */
#include "isp/demosaic/homogeneity/demosaic_homogeneity.h"

#include "isp/demosaic/basic/demosaic_basic.h"
#include "isp/demosaic/bayer_border_fill.h"
#include "isp/demosaic/homogeneity/homogeneity_passes.h"

namespace vandrel {

namespace {

// The overloads of BorderFill and Basic let the template below pick the byte or 16-bit routine
// from the view's sample type at compile time.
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
    // Any tier other than Avx2 falls back to Plain, so the passes only ever see these two values.
    return PickSimdTier(simdEnabled, false) == SimdTier::Avx2 ? SimdTier::Avx2 : SimdTier::Plain;
}

// Types the scratch buffers for one frame. T must have the size given to Reserve, and the
// initialisers follow the field order of Images, so reordering either side would swap the row and
// column candidates.
template <typename T>
homogeneity::Images<T> ImagesOf(const HomogeneityScratch& scratch) {
    return {static_cast<T*>(scratch.candidateH()),
            static_cast<T*>(scratch.candidateV()),
            static_cast<T*>(scratch.yccH()),
            static_cast<T*>(scratch.yccV()),
            scratch.countsH(),
            scratch.countsV()};
}

template <typename T>
void DemosaicHomogeneity(HomogeneityScratch& scratch, bool colorBgr, uint8_t code,
                         const uint8_t* channelMap, const BayerView<T>& v, bool simdEnabled) {
    // With no interior the border fill alone produces the output and the scratch is left
    // untouched.
    if (!v.HasInterior()) {
        BorderFill(v, code, channelMap);
        return;
    }
    // Reserving comes before anything is written to the output, so a failure can still hand the
    // whole frame to the basic method.
    if (!scratch.Reserve(v.width, v.height, sizeof(T))) {
        Basic(v, code, channelMap, simdEnabled);
        return;
    }
    // The pointers are fetched only after Reserve has succeeded, as they refer to the buffers it
    // provides.
    const homogeneity::Images<T> im = ImagesOf<T>(scratch);
    const SimdTier tier = PassTier(simdEnabled);
    BorderFill(v, code, channelMap);
    // From here each pass builds on earlier ones: green first, then the colours, the luma and
    // chroma, the homogeneity counts and the choice between candidates.
    homogeneity::GreenPass(v, im, tier);
    homogeneity::FillRing(v, im);
    homogeneity::ColourPass(v, im, tier);
    homogeneity::YccPass(v, im, colorBgr, tier);
    homogeneity::HomogeneityPass(v, im, tier);
    homogeneity::ChoosePass(v, im, tier);
    // Refinement takes no scratch images: it works on the chosen pixels in the output, so it has
    // to come last.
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

bool PrepareHomogeneityBands(HomogeneityScratch& scratch, int width, int height, int sampleBytes,
                             int slots) {
    // The border ring takes two pixels on each side, so 5 is the smallest size with an interior: 5
    // - 2 * 2 = 1 pixel, while 4 leaves none.
    if (width < 5 || height < 5) return false;
    // sampleBytes has to match the band calls that follow: 2 for the Ushort form, 1 for the Byte
    // form.
    return scratch.ReserveWindows(slots, width, sampleBytes);
}

void DemosaicHomogeneityUshortBand(HomogeneityScratch& scratch, int slot, bool colorBgr,
                                   uint8_t code, const uint8_t* channelMap, int width, int height,
                                   const uint16_t* raw, uint16_t* out, int depth, int channels,
                                   bool upsideDown, bool simdEnabled, int yBegin, int yEnd) {
    // The pixels of a band are still unrefined when this returns.
    homogeneity::BandPasses(
        scratch, slot, colorBgr, code, channelMap,
        BayerView<uint16_t>(code, channelMap, raw, out, width, height, depth, channels, upsideDown),
        PassTier(simdEnabled), RowRange{yBegin, yEnd});
}

void DemosaicHomogeneityByteBand(HomogeneityScratch& scratch, int slot, bool colorBgr, uint8_t code,
                                 const uint8_t* channelMap, int width, int height,
                                 const uint8_t* raw, uint8_t* out, int depth, int channels,
                                 bool upsideDown, bool simdEnabled, int yBegin, int yEnd) {
    homogeneity::BandPasses(
        scratch, slot, colorBgr, code, channelMap,
        BayerView<uint8_t>(code, channelMap, raw, out, width, height, depth, channels, upsideDown),
        PassTier(simdEnabled), RowRange{yBegin, yEnd});
}

void HomogeneityRefineUshort(uint8_t code, const uint8_t* channelMap, int width, int height,
                             uint16_t* out, int depth, int channels, bool upsideDown,
                             bool simdEnabled, const RefineSpans& spans) {
    // The raw pointer is null because refinement reads and writes only the output, which must
    // already hold the finished bands.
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
