/*
 * Takes one monochrome frame from raw samples to the output. The field stages, the black level and
 * the linear table work in place on the raw frame; the demosaic then fills the working frame, on
 * which the whole-image stages run in a fixed order. One MonoFrame carries the buffers, geometry
 * and trailer address between the steps, and templates give both sample sizes the same body. The
 * entry points reject a pipeline whose depth does not match the sample type.
 */
#include "control/process_mono.h"

#include "control/field_stages.h"
#include "control/frame_geometry.h"
#include "control/frame_steps.h"
#include "control/one_push.h"
#include "control/stats_trailer.h"
#include "isp/balance/subtract_offset.h"
#include "isp/demosaic/demosaic_mono.h"
#include "isp/measure/histogram.h"
#include "isp/tone/level_range_auto.h"
#include "pipeline/pl_stages.h"

namespace vandrel {
namespace {

// Borrows the caller's buffers and owns none of them. RunMono must fill the geometry and the
// trailer address before any step reads them.
template <typename T>
struct MonoFrame {
    PlPipeline& p;
    T* raw;
    uint8_t* output;
    void* callerWork;
    const int32_t* roi;
    uint32_t binFactor;
    FrameGeometry g;
    // Only an address just past the raw samples: it does not tell whether the camera sent a
    // trailer.
    const uint8_t* trailer = nullptr;
};

template <typename T>
void BlackLevelStep(MonoFrame<T>& f) {
    PlPipeline& p = f.p;
    // A pending request is measured before the subtraction below, so it sees samples from which
    // this step has taken nothing.
    if (p.bbRequest.load()) {
        BalanceFrame b;
        b.samples = f.raw;
        b.width = f.g.width;
        b.height = f.g.height;
        b.roi = f.roi;
        b.binFactor = f.binFactor;
        b.trailerBb = f.trailer;
        BlackBalanceOnceMono<T>(p, b);
    }
    // Read after the measurement, so an offset that it has just changed already applies to this
    // frame.
    const uint16_t offset = p.settings.blackOffset[0];
    if (p.ispVal1 || offset == 0) return;
    const auto w = static_cast<uint32_t>(f.g.width), h = static_cast<uint32_t>(f.g.height);
    if constexpr (sizeof(T) == 2)
        SubtractOffsetUshort(w, h, f.raw, offset, p.simdEnabled != 0);
    else
        SubtractOffsetByte(w, h, f.raw, static_cast<uint8_t>(offset), p.simdEnabled != 0);
}

template <typename T>
void Demosaic(MonoFrame<T>& f, T* work) {
    const PlPipeline& p = f.p;
    DemosaicMonoParams params;
    params.callback = p.demosaicCallback;
    params.callbackContext = p.demosaicContext;
    params.channels = p.channels;
    params.bitDepth = p.bitDepth;
    params.upsideDown = p.upsideDown != 0;
    if constexpr (sizeof(T) == 2)
        DemosaicMonoUshort(params, f.g.width, f.g.height, f.raw, work);
    else
        DemosaicMonoByte(params, f.g.width, f.g.height, f.raw, work);
}

// The camera's histogram when the frame is unbinned and the camera sends one
// (its valid bit clear: the last one stays published), else counted here.
template <typename T>
void HistogramStep(MonoFrame<T>& f, const T* work) {
    PlPipeline& p = f.p;
    if (!p.histoRequest) return;
    // Only bit 0 is used up by a frame: a request of 1 becomes 0 and ends here, while 3 becomes 2
    // and keeps the step running on later frames.
    p.histoRequest &= static_cast<uint8_t>(~1u);
    if (f.binFactor == 1 && p.HasHardwareLevelRange()) {
        if (f.trailer && (f.trailer[trailer::kMonoHistogramValid] & 1)) {
            uint64_t counts[kHistogramBins];
            // Bin i lies at 64 + 8 * i, so bin 255 starts at 2104 and ends right before the low
            // level at 2112. The block is unaligned, hence the copying reader.
            for (int i = 0; i < kHistogramBins; ++i)
                counts[i] = TrailerU64(f.trailer, trailer::kMonoHistogram + 8 * i);
            // Taken only once the counts are complete, so readers of the histogram wait no longer
            // than the publishing itself.
            std::lock_guard<std::mutex> lock(p.histoMutex);
            PlHistogram& h = p.histogram;
            FillFloatLut(counts, h.luma, h.red, h.green, h.blue);
        }
    } else {
        const HistogramParams params = HistogramParamsOf(p, p.channels);
        const auto w = static_cast<uint32_t>(f.g.width), h = static_cast<uint32_t>(f.g.height);
        if constexpr (sizeof(T) == 2)
            CalcHistogramUshort(params, true, work, w, h, true, p.stripCounts[0]);
        else
            CalcHistogramByte(params, true, work, w, h, true, p.stripCounts[0]);
    }
    // Called even when the valid bit was clear. The lock above has been released by now, so a hook
    // may take the histogram mutex itself.
    CallHistogramHook(p);
}

template <typename T>
void RunMono(MonoFrame<T>& f) {
    PlPipeline& p = f.p;
    f.g = FrameGeometryOf(p, f.roi, f.binFactor);
    if (f.g.width <= 0 || f.g.height <= 0) return;
    // The trailer follows the raw size of the frame, which the geometry keeps apart from the width
    // and height the stages use.
    const size_t samples = static_cast<size_t>(f.g.rawWidth) * f.g.rawHeight;
    f.trailer = reinterpret_cast<const uint8_t*>(f.raw) + samples * sizeof(T);

    RunFieldStagesRaw<T>(p, f.raw, f.g.width, f.g.height, 0, true);
    BlackLevelStep(f);
    // The table comes after the black level, so it is indexed by samples that already have the
    // offset removed.
    if (LinearTableOn<T>(p))
        ApplyLinearTable<T>(p, f.raw, static_cast<size_t>(f.g.width) * f.g.height);
    T* const work = WorkFrameFor<T>(p, f.g, f.output, f.callerWork);
    Demosaic(f, work);

    PlWorkFrame whole = WholeFrame(p, work, f.g, true, f.roi == nullptr);
    if (VignettingApplies(p, whole)) RunVignetting(p, whole);
    // With a hardware ISP the tone step is left out unless SoftwareTone asks for it.
    if ((!p.HasHardwareIsp() || p.SoftwareTone) && ToneMonoApplies(p, whole)) RunToneMono(p, whole);
    // Counted after the tone step but before the level range, so changing the range does not shift
    // the histogram.
    HistogramStep(f, work);
    CallFullHistogramHook<T>(p, work, f.g, true);
    if (LevelRangeApplies(p, whole)) RunLevelRange(p, whole);
    RunUnsharpMask(p, whole);
    RunDynamicDefect(p, whole);
    // Runs after the histograms and filters, so nothing it writes into the working frame can reach
    // them.
    RunAeMarker<T>(p, work, f.g, f.roi, f.binFactor);
    if constexpr (sizeof(T) == 2)
        OutputUshort(p, f.g, work, f.output, f.callerWork, true);
    else
        OutputByte(p, f.g, work, true);
}

}  // namespace

void ProcessMonoUshort(PlPipeline* p, uint16_t* frame, uint8_t* output, void* work,
                       const int32_t* roi, uint32_t binFactor) {
    // The depth test keeps a buffer of one sample size from being handled with settings made for
    // the other.
    if (!p || !p->sixteenBit || !frame || !output) return;
    MonoFrame<uint16_t> f{*p, frame, output, work, roi, binFactor, {}};
    RunMono(f);
}

void ProcessMonoByte(PlPipeline* p, uint8_t* frame, uint8_t* output, const int32_t* roi,
                     uint32_t binFactor) {
    if (!p || p->sixteenBit || !frame || !output) return;
    MonoFrame<uint8_t> f{*p, frame, output, nullptr, roi, binFactor, {}};
    RunMono(f);
}

}  // namespace vandrel
