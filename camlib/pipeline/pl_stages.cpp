/*
 * Runs the image stages of a pipeline over a working frame, or a strip of its rows, mostly
 * changing the samples in place. Five stages sit in a table of check and run pairs that
 * RunStripStages walks in order; demosaic, mono tone, unsharp mask and dynamic defect are separate
 * calls. The sixteenBit flag selects the sample type that the untyped data pointer is cast to, so
 * the buffer must really hold samples of that width. Tone and level tables are only read here and
 * must already exist for that width. The run functions do not repeat their checks, so a caller has
 * to ask the matching check first.
 */
#include "pipeline/pl_stages.h"

#include "base/load_settings.h"
#include "isp/colour/color_transform.h"
#include "isp/demosaic/demosaic_dispatch.h"
#include "isp/filter/dynamic_defect.h"
#include "isp/filter/unsharp_mask.h"
#include "isp/frame_pitch.h"
#include "isp/tone/apply_curve.h"
#include "isp/tone/pseudo_color_apply.h"
#include "pipeline/pl_tables.h"

namespace vandrel {

// The result points at the pipeline's own mutex and published histogram, so it must not outlive
// the pipeline.
HistogramParams HistogramParamsOf(PlPipeline& p, uint8_t channels) {
    HistogramParams params;
    params.bitDepth = p.bitDepth;
    params.channels = channels;
    params.histoMutex = &p.histoMutex;
    params.published = &p.histogram;
    return params;
}

namespace {

// RunHistogram dereferences the counts without a test, so a frame that carries none has to be
// turned away here even when a histogram was requested.
bool HistogramApplies(const PlPipeline& p, const PlWorkFrame& f) {
    return p.histoRequest && f.counts;
}

void RunHistogram(PlPipeline& p, PlWorkFrame& f) {
    const HistogramParams params = HistogramParamsOf(p, f.channels);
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

// Frames with fewer than three channels skip this stage; RunToneMono is the tone path that accepts
// any channel count. A grey picture held in three channels still passes, with the mono flag
// telling the transform so.
bool ColourTransformApplies(const PlPipeline&, const PlWorkFrame& f) {
    return f.channels >= 3;
}

// T follows the tone table handed in, which ties the parameters to the same sample width as the
// frame data.
template <typename T>
ColorTransformParams<T> ColourParams(const PlPipeline& p, const PlWorkFrame& f, const T* tone) {
    ColorTransformParams<T> c;
    c.mono = f.mono;
    c.hardwareIsp = p.HasHardwareIsp();
    c.softwareTone = p.SoftwareTone != 0;
    c.hsbRow0 = p.matrix.hsb;
    c.toneLut = tone;
    c.matrixQ14 = p.matrix.q14;
    c.contrast = p.settings.contrast;
    c.gamma = p.settings.gamma;
    // The matrix (the colour matrix with hue and saturation) is skipped when the
    // stage is not allowed at load; the tone still applies.
    if (g_loadSettings.pipelineMatrixAllowed) {
        // When the matrix is not allowed, these three fields keep the defaults of
        // ColorTransformParams. Brightness is set outside the condition because it belongs to the
        // tone as well.
        c.matrixActive = p.MatrixActive != 0;
        c.hue = p.settings.hue;
        c.saturation = p.settings.saturation;
    }
    c.brightness = p.settings.brightness;
    c.bitDepth = p.bitDepth;
    c.samplesPerPixel = f.channels;
    c.simdEnabled = p.simdEnabled != 0;
    return c;
}

// The order is part of the result, since each stage sees what the ones before it left behind. The
// histogram stands after the colour transform and before the level range, so it counts samples
// that the level range and the curve have not yet changed.
constexpr PlStripStage kStripStages[] = {
    {"vignetting", VignettingApplies, RunVignetting},
    {"colour transform", ColourTransformApplies, RunColourTransform},
    {"histogram", HistogramApplies, RunHistogram},
    {"level range", LevelRangeApplies, RunLevelRange},
    {"curve", CurveApplies, RunCurve},
};

}  // namespace

size_t PlWorkFrame::PitchSamples(bool sixteenBit) const {
    return sixteenBit ? UshortPitch(width, channels) : BytePitch(width, channels);
}

// Hands out the static table itself, so the caller frees nothing and the pointer stays valid. The
// count pointer is written without a test and must not be null.
const PlStripStage* StripStages(size_t* count) {
    *count = sizeof(kStripStages) / sizeof(kStripStages[0]);
    return kStripStages;
}

// Each check is made just before its stage, after the earlier stages have run.
void RunStripStages(PlPipeline& p, PlWorkFrame& f) {
    for (const PlStripStage& stage : kStripStages)
        if (stage.applies(p, f)) stage.run(p, f);
}

// The pointer is tested before Ready() is called on it, and RunVignetting relies on both tests
// having passed.
bool VignettingApplies(const PlPipeline& p, const PlWorkFrame& f) {
    return p.settings.vignetEnable && f.vignet && f.vignet->Ready();
}

void RunVignetting(PlPipeline& p, PlWorkFrame& f) {
    // The correction depends on a row's place in the whole frame, so the strip passes the frame
    // height and its first row too. A strip with first row 200 and 100 rows covers frame rows 200
    // to 299; treating it as a frame of its own would put the centre in the wrong place.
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

// Unlike the in-place stages, this one reads from raw and writes to the frame's data. Both are
// cast by the same sixteenBit flag, so they must share a sample width.
void RunDemosaic(PlPipeline& p, PlWorkFrame& f, const void* raw, uint8_t code, uint8_t method) {
    DemosaicParams params;
    params.callback = p.demosaicCallback;
    params.callbackContext = p.demosaicContext;
    params.ippEnabled = p.ippEnabled != 0;
    params.colorBgr = p.ColorBGR != 0;
    params.upsideDown = p.upsideDown != 0;
    params.simdEnabled = p.simdEnabled != 0;
    params.bitDepth = p.bitDepth;
    params.channels = f.channels;
    // The scratch buffer belongs to the pipeline, so demosaic runs on the same pipeline would
    // share it.
    params.homogeneityScratch = p.homogeneity.get();
    if (p.sixteenBit)
        DemosaicUshort(params, code, p.BayerChannelMap, method, f.width, f.rows,
                       static_cast<const uint16_t*>(raw), static_cast<uint16_t*>(f.data));
    else
        DemosaicByte(params, code, p.BayerChannelMap, method, f.width, f.rows,
                     static_cast<const uint8_t*>(raw), static_cast<uint8_t*>(f.data));
}

void RunColourTransform(PlPipeline& p, PlWorkFrame& f) {
    const auto w = static_cast<uint32_t>(f.width), rows = static_cast<uint32_t>(f.rows);
    if (p.sixteenBit) {
        // Only the table set for the active sample width is dereferenced, here and in the other
        // branch.
        const auto params = ColourParams<uint16_t>(p, f, p.tables16->toneLut.data());
        auto* d = static_cast<uint16_t*>(f.data);
        if (p.ColorBGR)
            ColorTransformUshortBgr(params, w, rows, d);
        else
            ColorTransformUshort(params, w, rows, d);
    } else {
        const auto params = ColourParams<uint8_t>(p, f, p.tables8->toneLut.data());
        auto* d = static_cast<uint8_t*>(f.data);
        if (p.ColorBGR)
            ColorTransformByteBgr(params, w, rows, d);
        else
            ColorTransformByte(params, w, rows, d);
    }
}

// Contrast 0, gamma 100 and brightness 0 are the neutral values. Any one of them being off is
// enough: gamma 120 with the other two neutral makes the stage run.
bool ToneMonoApplies(const PlPipeline& p, const PlWorkFrame&) {
    const PlState& s = p.settings;
    return s.contrast != 0 || s.gamma != 100 || s.brightness != 0;
}

void RunToneMono(PlPipeline& p, PlWorkFrame& f) {
    const auto w = static_cast<uint32_t>(f.width), rows = static_cast<uint32_t>(f.rows);
    if (p.sixteenBit)
        ApplyToneLutMonoUshort(p.tables16->toneLut.data(), p.bitDepth, w, rows,
                               static_cast<uint16_t*>(f.data), f.channels);
    else
        ApplyToneLutMonoByte(p.tables8->toneLut.data(), w, rows, static_cast<uint8_t*>(f.data),
                             f.channels);
}

// The software stage stands aside when the camera applies the level range itself, as the range
// would otherwise be applied twice. An identity range is skipped because it would change nothing.
bool LevelRangeApplies(const PlPipeline& p, const PlWorkFrame& f) {
    return !p.HasHardwareLevelRange() && !LevelRangeIsIdentity(p.settings.LevelRange, f.mono);
}

template <typename T>
void LevelRangeOf(PlPipeline& p, PlWorkFrame& f, PlSampleTables<T>& t) {
    const auto w = static_cast<uint32_t>(f.width), rows = static_cast<uint32_t>(f.rows);
    T* d = static_cast<T*>(f.data);
    const LevelLuts<T> l = t.Levels();
    // The choice must be made at compile time: the two families of functions take different
    // pointer types, and with a plain if both branches would have to compile for each T.
    if constexpr (sizeof(T) == 2) {
        // A mono frame uses the single grey table, while a colour frame uses three tables, passed
        // in the same order for either byte order.
        if (f.mono)
            ApplyLevelRangeMonoUshort(l.grey, p.bitDepth, w, rows, d, f.channels);
        else if (p.ColorBGR)
            ApplyLevelRangeUshortBgr(l.position[0], l.position[1], l.position[2], p.bitDepth, w,
                                     rows, d, f.channels);
        else
            ApplyLevelRangeUshort(l.position[0], l.position[1], l.position[2], p.bitDepth, w, rows,
                                  d, f.channels);
    } else {
        if (f.mono)
            ApplyLevelRangeMonoByte(l.grey, w, rows, d, f.channels);
        else if (p.ColorBGR)
            ApplyLevelRangeByteBgr(l.position[0], l.position[1], l.position[2], w, rows, d,
                                   f.channels);
        else
            ApplyLevelRangeByte(l.position[0], l.position[1], l.position[2], w, rows, d,
                                f.channels);
    }
}

void RunLevelRange(PlPipeline& p, PlWorkFrame& f) {
    if (p.sixteenBit)
        LevelRangeOf(p, f, *p.tables16);
    else
        LevelRangeOf(p, f, *p.tables8);
}

// A null table means there is no curve to apply. RunCurve fetches the table again with the same
// arguments and uses it untested, so the settings must not change between the check and the run.
bool CurveApplies(const PlPipeline& p, const PlWorkFrame&) {
    if (!p.CurveInSoftware()) return false;
    const CurveSettings c = CurveParams(p);
    return p.sixteenBit ? GetCurveTableUshort(c, p.curveTable, p.bitDepth) != nullptr
                        : GetCurveTableByte(c, p.curveTable) != nullptr;
}

void RunCurve(PlPipeline& p, PlWorkFrame& f) {
    const CurveSettings c = CurveParams(p);
    const auto w = static_cast<uint32_t>(f.width), rows = static_cast<uint32_t>(f.rows);
    if (p.sixteenBit)
        ApplyCurveUshort(GetCurveTableUshort(c, p.curveTable, p.bitDepth), p.bitDepth, w, rows,
                         static_cast<uint16_t*>(f.data), f.channels);
    else
        ApplyCurveByte(GetCurveTableByte(c, p.curveTable), w, rows, static_cast<uint8_t*>(f.data),
                       f.channels, p.simdEnabled != 0);
}

namespace {

// Callback behind PseudoStep. The context is the pipeline that was stored there, and casting any
// other pointer here would be wrong.
void PseudoByte(const void* context, uint8_t* data, int width, int height, int samples, bool mono) {
    const PseudoPalettes& pal = static_cast<const PlPipeline*>(context)->pseudo;
    const bool bgr = static_cast<const PlPipeline*>(context)->ColorBGR != 0;
    const PaletteTables<uint8_t> t{pal.Red8(), pal.Green8(), pal.Blue8()};
    const auto w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    const auto c = static_cast<uint32_t>(samples);
    if (mono)
        bgr ? ApplyPseudoColorMonoBgr(w, h, data, c, t) : ApplyPseudoColorMono(w, h, data, c, t);
    else
        bgr ? ApplyPseudoColorBgr(w, h, data, c, t) : ApplyPseudoColor(w, h, data, c, t);
}

void PseudoUshort(const void* context, uint16_t* data, int width, int height, int samples,
                  bool mono) {
    const PseudoPalettes& pal = static_cast<const PlPipeline*>(context)->pseudo;
    // An empty 16-bit palette leaves the frame as it is. Without this return, the subtraction
    // below would wrap to 4294967295 as the top index; with 4096 entries it gives 4095.
    if (pal.entries16 == 0) return;
    const bool bgr = static_cast<const PlPipeline*>(context)->ColorBGR != 0;
    const PaletteTables<uint16_t> t{pal.Red16(), pal.Green16(), pal.Blue16()};
    const uint32_t top = pal.entries16 - 1;
    const auto w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    const auto c = static_cast<uint32_t>(samples);
    if (mono)
        bgr ? ApplyPseudoColorMonoUshortBgr(w, h, data, c, t, top)
            : ApplyPseudoColorMonoUshort(w, h, data, c, t, top);
    else
        bgr ? ApplyPseudoColorUshortBgr(w, h, data, c, t, top)
            : ApplyPseudoColorUshort(w, h, data, c, t, top);
}

}  // namespace

// The step keeps a pointer to the pipeline, which must outlive it. The palettes and the byte order
// are read when a callback runs, so later changes to them apply without building a new step.
PseudoColourStep PseudoStep(const PlPipeline& p) {
    PseudoColourStep step;
    step.context = &p;
    step.applyByte = PseudoByte;
    step.applyUshort = PseudoUshort;
    return step;
}

void RunUnsharpMask(PlPipeline& p, PlWorkFrame& f) {
    UsmParams params{};
    // The strength is packed into the pipeline flags, so it is masked out and shifted down;
    // PL_SetRotate and FromSettings write other bits of the same word.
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

// Lets a caller find out that the mask would do nothing without running it. A strength whose
// factor is 0, or a radius below 1, is enough for a no.
bool UnsharpMaskMayChange(const PlPipeline& p) {
    const uint32_t strength = (p.settings.pipeFlags & kPlUsmMask) >> kPlUsmShift;
    return UsmFactor(strength) != 0 && p.usmRadius >= 1;
}

bool DynamicDefectMayChange(const PlPipeline& p) {
    // The first threshold has to exceed 10: 10 gives false, while 11 with a second threshold of 1
    // gives true. A second threshold of 0 turns the filter off whatever the first one is.
    return p.settings.dynDefectT1 > 10 && p.settings.dynDefectT2 != 0;
}

void RunDynamicDefect(PlPipeline& p, PlWorkFrame& f) {
    const uint8_t t1 = p.settings.dynDefectT1, t2 = p.settings.dynDefectT2;
    const bool simd = p.simdEnabled != 0;
    // The variant follows the camera model and not the frame's mono flag, so a colour camera
    // delivering a grey picture still gets the colour filter.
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
