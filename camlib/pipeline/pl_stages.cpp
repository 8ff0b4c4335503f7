#include "pipeline/pl_stages.h"

#include "isp/dynamic_defect.h"
#include "isp/frame_pitch.h"
#include "isp/unsharp_mask.h"

namespace vandrel {
namespace {

bool HistogramApplies(const PlPipeline& p, const PlWorkFrame& f) {
    return p.histoRequest && f.counts;
}

void RunHistogram(PlPipeline& p, PlWorkFrame& f) {
    HistogramParams params;
    params.bitDepth = p.bitDepth;
    params.channels = f.channels;
    params.histoMutex = &p.histoMutex;
    params.published = &p.histogram;
    const uint32_t w = static_cast<uint32_t>(f.width), r = static_cast<uint32_t>(f.rows);
    if (p.sixteenBit) {
        const auto* d = static_cast<const uint16_t*>(f.data);
        if (p.ColorBGR)
            CalcHistogramUshortBgr(params, f.mono, d, w, r, false, *f.counts);
        else
            CalcHistogramUshort(params, f.mono, d, w, r, false, *f.counts);
    } else {
        const auto* d = static_cast<const uint8_t*>(f.data);
        if (p.ColorBGR)
            CalcHistogramByteBgr(params, f.mono, d, w, r, false, *f.counts);
        else
            CalcHistogramByte(params, f.mono, d, w, r, false, *f.counts);
    }
}

constexpr PlStripStage kStripStages[] = {
    {"vignetting", VignettingApplies, RunVignetting},
    {"histogram", HistogramApplies, RunHistogram},
};

}  // namespace

size_t PlWorkFrame::PitchSamples(bool sixteenBit) const {
    return sixteenBit ? UshortPitch(width, channels) : BytePitch(width, channels);
}

const PlStripStage* StripStages(size_t* count) {
    *count = sizeof(kStripStages) / sizeof(kStripStages[0]);
    return kStripStages;
}

void RunStripStages(PlPipeline& p, PlWorkFrame& f) {
    for (const PlStripStage& stage : kStripStages)
        if (stage.applies(p, f)) stage.run(p, f);
}

bool VignettingApplies(const PlPipeline& p, const PlWorkFrame& f) {
    return p.settings.vignetEnable && f.vignet && f.vignet->Ready();
}

void RunVignetting(PlPipeline& p, PlWorkFrame& f) {
    const VignetStripTables t = VignetStrip(*f.vignet, f.width, f.frameHeight, f.firstRow, f.rows);
    const bool simd = p.simdEnabled != 0;
    if (p.sixteenBit) {
        auto* d = static_cast<uint16_t*>(f.data);
        if (p.ColorBGR)
            ApplyVignetUshortBgr(f.channels, d, f.width, f.rows, t, p.bitDepth, simd);
        else
            ApplyVignetUshortRgb(f.channels, d, f.width, f.rows, t, p.bitDepth, simd);
    } else {
        auto* d = static_cast<uint8_t*>(f.data);
        if (p.ColorBGR)
            ApplyVignetByteBgr(f.channels, d, f.width, f.rows, t, p.bitDepth, simd);
        else
            ApplyVignetByteRgb(f.channels, d, f.width, f.rows, t, p.bitDepth, simd);
    }
}

void RunUnsharpMask(PlPipeline& p, PlWorkFrame& f) {
    UsmParams params{};
    params.strength = (p.settings.pipeFlags & kPlUsmMask) >> kPlUsmShift;
    params.radius = p.usmRadius;
    params.threshold = static_cast<uint32_t>(p.usmThreshold);
    params.channels = f.channels;
    params.bitDepth = p.bitDepth;
    params.outputFormat = f.outputFormat;
    params.simdEnabled = p.simdEnabled != 0;
    if (p.sixteenBit)
        ApplyUsmUshort(params, p.usmScratch, static_cast<uint16_t*>(f.data), f.width, f.rows);
    else
        ApplyUsmByte(params, p.usmScratch, static_cast<uint8_t*>(f.data), f.width, f.rows);
}

void RunDynamicDefect(PlPipeline& p, PlWorkFrame& f) {
    const uint8_t t1 = p.settings.dynDefectT1, t2 = p.settings.dynDefectT2;
    const bool simd = p.simdEnabled != 0;
    const bool monoModel = p.IsMonoModel();
    if (p.sixteenBit) {
        auto* d = static_cast<uint16_t*>(f.data);
        if (monoModel)
            DynamicDefectMonoUshort(d, f.width, f.rows, f.channels, t1, t2, simd);
        else
            DynamicDefectUshort(d, f.width, f.rows, f.channels, t1, t2, simd);
    } else {
        auto* d = static_cast<uint8_t*>(f.data);
        if (monoModel)
            DynamicDefectMonoByte(d, f.width, f.rows, f.channels, t1, t2, simd);
        else
            DynamicDefectByte(d, f.width, f.rows, f.channels, t1, t2, simd);
    }
}

}  // namespace vandrel
