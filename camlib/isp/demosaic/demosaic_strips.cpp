/*
 * Plans how a frame's demosaic is shared among threads, then does one band of one phase per call.
 * PlanDemosaicStrips settles the method, the number of phases and what must follow; Strip obeys
 * that plan, trims the band to the frame and goes to the method's row routine through overloads on
 * the sample type. The caller plans once, runs each phase over all bands, and then carries out the
 * refinement and the limiting the plan asks for, as the strip calls do neither. Plan and strips
 * must get the same parameters, since the strips rely on what planning checked.
 */
#include "isp/demosaic/demosaic_strips.h"

#include <cstddef>

#include "isp/demosaic/basic/demosaic_basic.h"
#include "isp/demosaic/demosaic_dispatch.h"
#include "isp/demosaic/edge/demosaic_edge.h"
#include "isp/demosaic/gradients/demosaic_gradients.h"
#include "isp/demosaic/homogeneity/demosaic_homogeneity.h"
#include "isp/frame_pitch.h"

namespace vandrel {

namespace {

// Output row of image row y, and the step to the next, as the methods place them.
template <typename T>
T* RowOf(const DemosaicParams& p, T* out, int width, int height, int y, ptrdiff_t* step) {
    // The pitch is in samples, to suit pointer arithmetic on T.
    const size_t pitch =
        sizeof(T) == 2 ? UshortPitch(width, p.channels) : BytePitch(width, p.channels);
    // Made signed before it is negated: a negated size_t would wrap round to a huge positive step.
    const auto signedPitch = static_cast<ptrdiff_t>(pitch);
    *step = p.upsideDown ? signedPitch : -signedPitch;
    // With height 4 and no `upsideDown`, image row 1 sits in output row 2 and the step is minus
    // one pitch, so image row 2 follows in output row 1.
    return out + signedPitch * (p.upsideDown ? y : height - 1 - y);
}

void BasicRows(const DemosaicParams& p, uint8_t code, const uint8_t* map, int w, int h,
               const uint16_t* raw, uint16_t* out, int yBegin, int yEnd) {
    ptrdiff_t step = 0;
    // The basic routine takes the address of the band's first row and a step, so the vertical flip
    // is settled here. The other methods get the whole output and `upsideDown` and place their
    // rows themselves.
    uint16_t* base = RowOf(p, out, w, h, yBegin, &step);
    DemosaicBasicUshortRows(PickSimdTier(p.simdEnabled, true), code, map, w, h, raw, base, step,
                            p.bitDepth, p.channels, yBegin, yEnd);
}
void BasicRows(const DemosaicParams& p, uint8_t code, const uint8_t* map, int w, int h,
               const uint8_t* raw, uint8_t* out, int yBegin, int yEnd) {
    ptrdiff_t step = 0;
    uint8_t* base = RowOf(p, out, w, h, yBegin, &step);
    DemosaicBasicByteRows(PickSimdTier(p.simdEnabled, true), code, map, w, h, raw, base, step,
                          p.bitDepth, p.channels, yBegin, yEnd);
}

// Takes no phase, because the plan gives this method a single one.
void GradientsRows(const DemosaicParams& p, uint8_t code, const uint8_t* map, int w, int h,
                   const uint16_t* raw, uint16_t* out, int yBegin, int yEnd) {
    DemosaicGradientsUshortRows(code, map, w, h, raw, out, p.bitDepth, p.channels, p.upsideDown,
                                p.simdEnabled, yBegin, yEnd);
}
void GradientsRows(const DemosaicParams& p, uint8_t code, const uint8_t* map, int w, int h,
                   const uint8_t* raw, uint8_t* out, int yBegin, int yEnd) {
    DemosaicGradientsByteRows(code, map, w, h, raw, out, p.bitDepth, p.channels, p.upsideDown,
                              p.simdEnabled, yBegin, yEnd);
}

// Passes the phase on: the plain form makes greens in phase 0 and the remaining colours in phase
// 1, while the vector form does all its work in phase 0.
void EdgeRows(const DemosaicParams& p, uint8_t code, const uint8_t* map, int w, int h,
              const uint16_t* raw, uint16_t* out, int phase, int yBegin, int yEnd) {
    DemosaicEdgeUshortPhase(code, map, w, h, raw, out, p.bitDepth, p.channels, p.upsideDown,
                            p.simdEnabled, phase, yBegin, yEnd);
}
void EdgeRows(const DemosaicParams& p, uint8_t code, const uint8_t* map, int w, int h,
              const uint8_t* raw, uint8_t* out, int phase, int yBegin, int yEnd) {
    DemosaicEdgeBytePhase(code, map, w, h, raw, out, p.bitDepth, p.channels, p.upsideDown,
                          p.simdEnabled, phase, yBegin, yEnd);
}

void HomogeneityRows(const DemosaicParams& p, uint8_t code, const uint8_t* map, int w, int h,
                     const uint16_t* raw, uint16_t* out, int thread, int yBegin, int yEnd) {
    // The scratch pointer is used without a check. The plan names this method only if the pointer
    // was set and the working images were reserved. `thread` selects the working rows, so two
    // bands running at the same time must not share a number.
    DemosaicHomogeneityUshortBand(*p.homogeneityScratch, thread, p.colorBgr, code, map, w, h, raw,
                                  out, p.bitDepth, p.channels, p.upsideDown, p.simdEnabled, yBegin,
                                  yEnd);
}
void HomogeneityRows(const DemosaicParams& p, uint8_t code, const uint8_t* map, int w, int h,
                     const uint8_t* raw, uint8_t* out, int thread, int yBegin, int yEnd) {
    DemosaicHomogeneityByteBand(*p.homogeneityScratch, thread, p.colorBgr, code, map, w, h, raw,
                                out, p.bitDepth, p.channels, p.upsideDown, p.simdEnabled, yBegin,
                                yEnd);
}

template <typename T>
void Strip(const DemosaicParams& p, const DemosaicStripPlan& plan, uint8_t code, const uint8_t* map,
           int w, int h, const T* raw, T* out, int phase, int yBegin, int yEnd, int thread) {
    // A plan with 0 phases does nothing here; such a frame belongs to the whole-frame call.
    if (plan.phases == 0 || phase < 0 || phase >= plan.phases) return;
    // Bands may overhang the frame: with h = 10, a request for rows 8 to 12 does rows 8 and 9.
    if (yBegin < 0) yBegin = 0;
    if (yEnd > h) yEnd = h;
    if (yBegin >= yEnd) return;
    switch (plan.method) {
        case kDemosaicGradients:
            GradientsRows(p, code, map, w, h, raw, out, yBegin, yEnd);
            return;
        case kDemosaicEdge:
            EdgeRows(p, code, map, w, h, raw, out, phase, yBegin, yEnd);
            return;
        case kDemosaicHomogeneity:
            // Checked for this method alone, the only one that uses the number; the other plans
            // leave `threads` at 1 and ignore it.
            if (thread < 0 || thread >= plan.threads) return;
            HomogeneityRows(p, code, map, w, h, raw, out, thread, yBegin, yEnd);
            return;
        default:
            BasicRows(p, code, map, w, h, raw, out, yBegin, yEnd);
            return;
    }
}

}  // namespace

DemosaicStripPlan PlanDemosaicStrips(const DemosaicParams& params, uint8_t code,
                                     const uint8_t* channelMap, uint8_t method, int width,
                                     int height, const void* raw, const void* out, int sampleBytes,
                                     int threads) {
    // Starts as "not split" with 0 phases, so each early return below sends the frame to the
    // whole-frame call.
    DemosaicStripPlan plan;
    // A hook expects the whole frame in one call, so it is never given bands.
    if (params.callback || !raw || !out || !channelMap) return plan;
    if ((params.channels != 3 && params.channels != 4) || code > 3) return plan;
    const bool sixteenBit = sampleBytes == 2;
    switch (method) {
        case kDemosaicGradients:
            plan.method = kDemosaicGradients;
            plan.phases = 1;
            plan.lastPhaseLocal = true;
            // Bytes never need the extra limiting, whatever the vendor-library flag says.
            plan.limit = params.ippEnabled && sixteenBit;
            return plan;
        case kDemosaicEdge:
            plan.method = kDemosaicEdge;
            plan.phases = DemosaicEdgePhases(params.simdEnabled);
            // Only the one-phase form works from raw samples alone. With two phases the last one
            // reads greens of the rows next to the band, so later stages must wait for the
            // neighbouring bands.
            plan.lastPhaseLocal = plan.phases == 1;
            return plan;
        case kDemosaicHomogeneity:
            // Leaves the switch for the basic plan below, unlike a failed reservation, which
            // returns the unsplit plan.
            if (!params.homogeneityScratch) break;
            // Without its working images the whole-frame call falls back by itself.
            if (!PrepareHomogeneityBands(*params.homogeneityScratch, width, height, sampleBytes,
                                         threads))
                return plan;
            plan.method = kDemosaicHomogeneity;
            plan.phases = 1;
            // Strip tests thread numbers against this count, so it must be the one the working
            // rows were reserved for.
            plan.threads = threads;
            // The refinement changes the output again after the phases, so a finished band is not
            // final and `lastPhaseLocal` stays false.
            plan.refine = true;
            plan.limit = params.ippEnabled && sixteenBit;
            return plan;
        default:
            break;
    }
    // Reached by methods 0 and 4, by unknown values and by the homogeneity method without a
    // scratch. `limit` stays false even with the vendor-library flag set.
    plan.method = kDemosaicBasic;
    plan.phases = 1;
    plan.lastPhaseLocal = true;
    return plan;
}

void DemosaicStripUshort(const DemosaicParams& params, const DemosaicStripPlan& plan, uint8_t code,
                         const uint8_t* channelMap, int width, int height, const uint16_t* raw,
                         uint16_t* out, int phase, int yBegin, int yEnd, int thread) {
    Strip(params, plan, code, channelMap, width, height, raw, out, phase, yBegin, yEnd, thread);
}

void DemosaicStripByte(const DemosaicParams& params, const DemosaicStripPlan& plan, uint8_t code,
                       const uint8_t* channelMap, int width, int height, const uint8_t* raw,
                       uint8_t* out, int phase, int yBegin, int yEnd, int thread) {
    Strip(params, plan, code, channelMap, width, height, raw, out, phase, yBegin, yEnd, thread);
}

// For plans with `refine` set, once the phases are done on the rows concerned. It needs neither
// the raw frame nor the scratch, because it reworks `out` in place.
void DemosaicRefineUshort(const DemosaicParams& params, uint8_t code, const uint8_t* channelMap,
                          int width, int height, uint16_t* out, const RefineSpans& spans) {
    HomogeneityRefineUshort(code, channelMap, width, height, out, params.bitDepth, params.channels,
                            params.upsideDown, params.simdEnabled, spans);
}

void DemosaicRefineByte(const DemosaicParams& params, uint8_t code, const uint8_t* channelMap,
                        int width, int height, uint8_t* out, const RefineSpans& spans) {
    HomogeneityRefineByte(code, channelMap, width, height, out, params.bitDepth, params.channels,
                          params.upsideDown, params.simdEnabled, spans);
}

}  // namespace vandrel
