/*
 * Takes a raw mosaic frame through corrections, demosaic and output, with one template serving
 * 8-bit and 16-bit samples. The corrections and balance steps change the caller's raw buffer in
 * place; the strips then build the colour image in a working frame, and the remaining stages treat
 * that frame as a whole. For 16-bit input the reduction to bytes happens either inside the strips
 * or in the output step, and the job's `output8` pointer records which. The Bayer code, adjusted
 * for the region, must be known before any step looks up a site's colour.
 */
#include "control/process_colour.h"

#include "control/field_stages.h"
#include "control/frame_geometry.h"
#include "control/frame_steps.h"
#include "control/one_push.h"
#include "isp/balance/black_balance.h"
#include "isp/balance/wb_lut.h"
#include "isp/bayer_order.h"
#include "isp/output/output_format.h"
#include "pipeline/pixel_formats.h"
#include "pipeline/pl_stages.h"
#include "pipeline/pl_workers.h"

namespace vandrel {
namespace {

// The R, G, B row of the channel map for the frame's code (sites by colour).
const uint8_t* SiteColours(uint8_t code) {
    return BayerChannelMapFor(false) + 4 * (code & 3);
}

// State of one frame on its way through the steps. The entry points fill the first seven members,
// and RunColour sets the rest before a step reads them.
template <typename T>
struct ColourFrame {
    PlPipeline& p;
    T* raw;
    uint8_t* output;
    void* callerWork;
    const int32_t* roi;
    uint32_t binFactor;
    bool still;
    FrameGeometry g;
    uint8_t code = 0;
    bool mono = false;
    BalanceFrame balance;
};

template <typename T>
void BlackBalanceStep(ColourFrame<T>& f) {
    PlPipeline& p = f.p;
    if (p.bbRequest.load()) BlackBalanceOnceRaw<T>(p, f.balance);
    // Read after a possible measurement, so this frame is corrected with its own new offsets. With
    // ispVal1 set the software subtraction is left out.
    const uint16_t* o = p.settings.blackOffset;
    if (p.ispVal1 || !(o[0] || o[1] || o[2])) return;
    if constexpr (sizeof(T) == 2) {
        ApplyBlackBalanceUshort(SiteColours(f.code), o, f.g.width, f.g.height, f.raw);
    } else {
        const uint8_t low[3] = {static_cast<uint8_t>(o[0]), static_cast<uint8_t>(o[1]),
                                static_cast<uint8_t>(o[2])};
        ApplyBlackBalanceByte(SiteColours(f.code), low, f.g.width, f.g.height, f.raw);
    }
}

template <typename T>
void WhiteBalanceStep(ColourFrame<T>& f) {
    PlPipeline& p = f.p;
    // Unlike on the RGB path, the frame that measures goes on to the tables, so the result already
    // shows in it.
    if (p.wbRequest.load()) WhiteBalanceOnceRaw<T>(p, f.balance);
    if (!p.SoftwareWbApplies()) return;
    const uint8_t* sites = SiteColours(f.code);
    if constexpr (sizeof(T) == 2) {
        auto& t = *p.tables16;
        ApplyWbLutUshort(sites, t.wbLut[0].data(), t.wbLut[1].data(), t.wbLut[2].data(), f.g.width,
                         f.g.height, f.raw);
    } else {
        auto& t = *p.tables8;
        ApplyWbLutByte(sites, t.wbLut[0].data(), t.wbLut[1].data(), t.wbLut[2].data(), f.g.width,
                       f.g.height, f.raw, p.simdEnabled != 0);
    }
}

// The shift to bytes may run in the strips when nothing between the strips
// and the output changes the working frame, and the output is another buffer
// (the whole-frame shift may work in place; strips side by side may not).
bool ShiftJoinsStrips(const PlPipeline& p, const uint16_t* work, const uint8_t* output) {
    // Sixteen-bit output keeps the samples wide, so there is no shift to join.
    if (IsSixteenBitOutput(p.outputFormat)) return false;
    if (reinterpret_cast<const uint8_t*>(work) == output) return false;
    // Sharpening, defect handling and the marker work on the 16-bit frame after the strips; bytes
    // written earlier would lack their changes. The full histogram hook is not tested here because
    // it is covered by `workDiscarded`.
    return !UnsharpMaskMayChange(p) && !DynamicDefectMayChange(p) && !p.aeMarker;
}

// Whole-image stages after the strips: histogram, hooks, sharpening,
// defects, marker.
template <typename T>
void AfterStrips(ColourFrame<T>& f, T* work, bool histogramNow) {
    PlPipeline& p = f.p;
    // Uses the decision taken before the strips ran, so a request first raised during them is
    // neither published nor cleared here.
    if (histogramNow) {
        PublishStripHistogram(p, f.mono);
        p.histoRequest &= static_cast<uint8_t>(~1u);
        CallHistogramHook(p);
    }
    // The hook gets the frame before sharpening, defect handling and the marker can alter its
    // values.
    CallFullHistogramHook<T>(p, work, f.g, f.mono);
    PlWorkFrame whole = WholeFrame(p, work, f.g, f.mono, false);
    RunUnsharpMask(p, whole);
    RunDynamicDefect(p, whole);
    RunAeMarker<T>(p, work, f.g, f.roi, f.binFactor);
}

template <typename T>
void RunColour(ColourFrame<T>& f) {
    PlPipeline& p = f.p;
    f.g = FrameGeometryOf(p, f.roi, f.binFactor);
    if (f.g.width <= 0 || f.g.height <= 0) return;
    // A region with an odd left or top edge starts on another colour of the mosaic, so the code is
    // shifted by the region's origin.
    f.code = f.roi ? ShiftBayerOrder(p.OrderCode(), static_cast<uint32_t>(f.roi[0]),
                                     static_cast<uint32_t>(f.roi[1]))
                   : p.OrderCode();
    f.mono = p.settings.monochrome != 0;
    const bool histogramNow = p.histoRequest != 0;

    // The trailer follows the raw frame size, not the binned width and height used for the image.
    const size_t samples = static_cast<size_t>(f.g.rawWidth) * f.g.rawHeight;
    auto* bytes = reinterpret_cast<uint8_t*>(f.raw);
    f.balance.samples = f.raw;
    f.balance.width = f.g.width;
    f.balance.height = f.g.height;
    f.balance.orderCode = f.code;
    f.balance.roi = f.roi;
    f.balance.binFactor = f.binFactor;
    f.balance.trailerBb = bytes + samples * sizeof(T);
    // The white sums lie further on when the format has more bytes per pixel. With 640 by 480
    // samples of 16 bits, black starts at byte 614400, and white at the same place for a factor of
    // 1 or at 1228800 for 2.
    f.balance.trailerWb = bytes + samples * TrailerPixelBytes(p.pixelFormat) * sizeof(T);

    // These steps must finish on the whole mosaic before the strips start, because a strip also
    // reads rows beyond its own edge.
    RunFieldStagesRaw<T>(p, f.raw, f.g.width, f.g.height, f.code, false);
    BlackBalanceStep(f);
    WhiteBalanceStep(f);
    if (LinearTableOn<T>(p))
        ApplyLinearTableStrips<T>(p, f.raw, static_cast<uint32_t>(f.g.width),
                                  static_cast<uint32_t>(f.g.height));

    // The demosaic runs in the strips, each reading its border rows from the mosaic.
    T* const work = WorkFrameFor<T>(p, f.g, f.output, f.callerWork);
    PlStripJob job;
    job.data = work;
    job.height = static_cast<uint32_t>(f.g.height);
    job.roi = f.roi;
    job.binFactor = f.binFactor;
    job.mono = f.mono;
    job.raw = f.raw;
    job.orderCode = f.code;
    // Stills and video have separate demosaic settings.
    job.method = f.still ? p.settings.StillDemosaic : p.settings.VideoDemosaic;
    if constexpr (sizeof(T) == 2) {
        if (ShiftJoinsStrips(p, work, f.output)) {
            job.output8 = f.output;
            // The working frame may be dropped only if nobody reads it afterwards: the caller
            // supplied no buffer for it and no full histogram hook is set.
            job.workDiscarded = !f.callerWork && !p.fullHistoCallback;
        }
    }
    PlRunStrips(p, job);

    AfterStrips(f, work, histogramNow);
    // The last argument tells the output step that the strips have already written the bytes.
    if constexpr (sizeof(T) == 2)
        OutputUshort(p, f.g, work, f.output, f.callerWork, f.mono, job.output8 != nullptr);
    else
        OutputByte(p, f.g, work, f.mono);
}

}  // namespace

// Unlisted formats count as 1, which puts the white and black trailer blocks at the same start.
uint32_t TrailerPixelBytes(uint8_t pixelFormat) {
    switch (pixelFormat) {
        case kFormatRgb888:
            return 3;
        case kFormatYuv411:
        case kFormatVuyy:
        case kFormatYuv444:
        case kFormatUyvy:
            return 2;
        default:
            return 1;
    }
}

void ProcessColorUshort(PlPipeline* p, uint16_t* frame, uint8_t* output, void* work,
                        const int32_t* roi, uint32_t binFactor, bool still) {
    // The pipeline's depth must match the entry point; a mismatch leaves the frame and output
    // untouched.
    if (!p || !p->sixteenBit || !frame || !output) return;
    ColourFrame<uint16_t> f{*p, frame, output, work, roi, binFactor, still, {}, 0, false, {}};
    RunColour(f);
}

void ProcessColorByte(PlPipeline* p, uint8_t* frame, uint8_t* output, const int32_t* roi,
                      uint32_t binFactor, bool still) {
    if (!p || p->sixteenBit || !frame || !output) return;
    // The 8-bit path has no caller's work buffer, hence the null in that place.
    ColourFrame<uint8_t> f{*p, frame, output, nullptr, roi, binFactor, still, {}, 0, false, {}};
    RunColour(f);
}

}  // namespace vandrel
