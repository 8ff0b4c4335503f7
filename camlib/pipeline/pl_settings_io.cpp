/*
 * Carries a pipeline's settings to and from PipelineSettings, the form the settings tree's load
 * and save functions work on. Loading makes a full round trip: the current values are copied out,
 * the loader works on that copy, the result is written back and the tables are rebuilt. Saving
 * uses only the outward half. ToSettings and FromSettings therefore have to mirror each other
 * field by field, and a new setting needs a line in both.
 */
#include "pipeline/pl_settings_io.h"

#include <algorithm>

#include "pipeline/pl_tables.h"
#include "settings/implcfg.h"
#include "settings/pipeline_settings.h"

namespace vandrel {
namespace {

PipelineModel ModelOf(const PlPipeline& p) {
    PipelineModel m;
    // Without a model these fields keep the defaults of PipelineModel; the two set after this
    // block come from the pipeline itself.
    if (p.model) {
        m.flags = p.model->flags;
        m.gainMin = p.model->gainMin;
        m.gainMax = p.model->gainMax;
        m.gainDefault = p.model->gainDefault;
        m.defAntiShutterEffect = p.model->defAntiShutterEffect;
        m.defLowNoise = p.model->defLowNoise;
        m.defCg = p.model->defConversionGain;
    }
    m.antiShutterEffect = p.hasAntiShutter != 0;
    m.exposurePerResolution = p.perResExposure != 0;
    return m;
}

PipelineFrame FrameOf(const PlPipeline& p) {
    PipelineFrame f;
    f.resolutionIndex = p.resIndex;
    f.width = static_cast<uint32_t>(p.width);
    f.height = static_cast<uint32_t>(p.height);
    f.exposureMin = p.expoMin;
    f.exposureMax = p.expoMax;
    f.pixelFormat = p.pixelFormat;
    f.bitDepth = p.bitDepth;
    return f;
}

PixelRect ToPixelRect(const int32_t r[4]) {
    return {r[0], r[1], r[2], r[3]};
}

void FromPixelRect(const PixelRect& r, int32_t out[4]) {
    out[0] = r.left;
    out[1] = r.top;
    out[2] = r.right;
    out[3] = r.bottom;
}

uint32_t RotationOf(uint32_t flags) {
    if (flags & kPlRotate90) return 90;
    if (flags & kPlRotate180) return 180;
    if (flags & kPlRotate270) return 270;
    return 0;
}

// Inverse of RotationOf. An angle other than 90, 180 or 270 gives no bits, so an odd stored value
// loads as no rotation.
uint32_t RotationBits(uint32_t degrees) {
    if (degrees == 90) return kPlRotate90;
    if (degrees == 180) return kPlRotate180;
    if (degrees == 270) return kPlRotate270;
    return 0;
}

PipelineSettings ToSettings(const PlPipeline& p) {
    const PlState& b = p.settings;
    PipelineSettings s;
    s.videoDemosaic = b.VideoDemosaic;
    s.stillDemosaic = b.StillDemosaic;
    s.aeTarget = b.aeTarget;
    s.aeEnable = b.aeEnable != 0;
    s.aePercent = b.aePercent;
    s.antiShutterEffect = b.antiShutterEffect;
    s.exposureTime = b.expoTime;
    s.gain = b.expoGain;
    s.temperature = b.wbTemp;
    s.tint = b.wbTint;
    // Clamping comes before the narrowing cast: a gain of 300 is kept as 255, where the cast alone
    // would leave 44. A gain of 0 is raised to 1.
    for (int i = 0; i < 3; ++i) s.wbGain[i] = static_cast<uint8_t>(std::clamp(p.wbGain[i], 1, 255));
    s.hue = b.hue;
    s.saturation = b.saturation;
    s.brightness = b.brightness;
    s.contrast = b.contrast;
    s.gamma = b.gamma;
    s.monochrome = b.monochrome != 0;
    s.mirror = b.mirrorDirection;
    s.aePolicy = b.aePolicy;
    // The cap keeps a large threshold large; a bare cast would turn 256 into 0.
    s.aeThreshold = static_cast<uint8_t>(std::min<uint32_t>(b.aeThreshold, 255));
    s.expoTimeDamp = b.expoTimeDamp;
    s.expoGainDamp = b.expoGainDamp;
    // The rectangles leave in pixels, taken from the pipeline, while the settings block holds
    // relative ones. FromSettings converts them back using the pipeline's frame.
    s.aeRect = ToPixelRect(p.aeRect);
    s.awbRect = ToPixelRect(p.awbRect);
    s.abbRect = ToPixelRect(p.abbRect);
    s.hz50 = b.lightFrequency;
    s.negative = (b.pipeFlags & kPlNegative) != 0;
    s.lowNoise = (b.pipeFlags & kPlLowNoise) != 0;
    s.rotate = RotationOf(b.pipeFlags);
    s.toneMapping = (b.pipeFlags & kPlCurve1) ? 1 : (b.pipeFlags & kPlCurve2) ? 2 : 0;
    // The two flags form a number from 0 to 3: kPlCg1 counts 1 and kPlCg2 counts 2. FromSettings
    // splits it again, so 3 sets both.
    s.cg =
        static_cast<uint8_t>(((b.pipeFlags & kPlCg2) ? 2 : 0) + ((b.pipeFlags & kPlCg1) ? 1 : 0));
    s.usm = static_cast<int32_t>((b.pipeFlags & kPlUsmMask) >> kPlUsmShift);
    s.dynamicDefectT1 = b.dynDefectT1;
    s.dynamicDefectT2 = b.dynDefectT2;
    s.pseudoStart = static_cast<uint32_t>(b.pseudoStart);
    s.pseudoEnd = static_cast<uint32_t>(b.pseudoEnd);
    // A negative index survives the round trip: -1 goes out as 255 and the cast to int8_t in
    // FromSettings makes it -1 again.
    s.pseudoEnable = static_cast<uint8_t>(b.pseudoIndex);
    std::copy(b.blackOffset, b.blackOffset + 3, s.blackBalance.begin());
    return s;
}

void FromSettings(const PipelineSettings& s, PlPipeline& p) {
    PlState& b = p.settings;
    const bool mono = p.IsMonoModel();
    b.VideoDemosaic = s.videoDemosaic;
    b.StillDemosaic = s.stillDemosaic;
    b.aeTarget = s.aeTarget;
    b.aeEnable = s.aeEnable ? 1 : 0;
    b.aePercent = s.aePercent;
    b.antiShutterEffect = s.antiShutterEffect;
    b.expoTime = s.exposureTime;
    b.expoGain = s.gain;
    b.wbTemp = s.temperature;
    b.wbTint = s.tint;
    // The gains are taken over only when the tree does not work with temptint; otherwise the
    // pipeline keeps the gains it has.
    if (p.cfg && !p.cfg->temptint)
        for (int i = 0; i < 3; ++i) p.wbGain[i] = s.wbGain[i];
    b.hue = s.hue;
    b.saturation = s.saturation;
    b.brightness = s.brightness;
    b.contrast = s.contrast;
    b.gamma = s.gamma;
    b.monochrome = s.monochrome ? 1 : 0;
    b.mirrorDirection = static_cast<uint8_t>(s.mirror & 3);
    b.aePolicy = s.aePolicy;
    b.aeThreshold = s.aeThreshold;
    b.expoTimeDamp = s.expoTimeDamp;
    b.expoGainDamp = s.expoGainDamp;
    // The rectangles come in pixels; the rebuild maps them back, clamped.
    int32_t r[4];
    FromPixelRect(s.aeRect, r);
    RectToRelative(p, r, b.aeRectRel);
    FromPixelRect(s.awbRect, r);
    RectToRelative(p, r, b.awbRectRel);
    FromPixelRect(s.abbRect, r);
    RectToRelative(p, r, b.abbRectRel);
    b.lightFrequency = s.hz50;
    // Only the bits that are written again below are cleared, and the other flags pass through.
    // Low noise and conversion gain are missing from this mask because they are replaced only on
    // models that have the feature; elsewhere their bits stay as they were.
    uint32_t flags =
        b.pipeFlags & ~(kPlNegative | kPlRotateBits | kPlCurve1 | kPlCurve2 | kPlUsmMask);
    if (s.negative) flags |= kPlNegative;
    if (p.model && p.model->Has(plflag::kLowNoise)) {
        flags &= ~kPlLowNoise;
        if (s.lowNoise) flags |= kPlLowNoise;
    }
    if (p.model && p.model->Has(plflag::kConversionGain)) {
        flags &= ~(kPlCg1 | kPlCg2);
        if (s.cg & 1) flags |= kPlCg1;
        if (s.cg & 2) flags |= kPlCg2;
    }
    flags |= RotationBits(s.rotate);
    if (s.toneMapping == 1) flags |= kPlCurve1;
    if (s.toneMapping == 2) flags |= kPlCurve2;
    // The mask is applied after the shift, so a strength too wide for its field cannot spill into
    // neighbouring flags.
    flags |= (static_cast<uint32_t>(s.usm) << kPlUsmShift) & kPlUsmMask;
    b.pipeFlags = flags;
    b.dynDefectT1 = s.dynamicDefectT1;
    b.dynDefectT2 = s.dynamicDefectT2;
    b.pseudoStart = static_cast<int32_t>(s.pseudoStart);
    b.pseudoEnd = static_cast<int32_t>(s.pseudoEnd);
    b.pseudoIndex = static_cast<int8_t>(s.pseudoEnable);
    // A colour model keeps the black offsets it already has, whatever was loaded.
    if (mono) std::copy(s.blackBalance.begin(), s.blackBalance.end(), b.blackOffset);
    // The exposure values in use must follow the loaded settings, or they would still hold the
    // earlier time and gain.
    p.curExpoTime = b.expoTime;
    p.curGain = b.expoGain;
}

}  // namespace

void PlLoadSettings(PlPipeline& p) {
    if (p.cfg) {
        // The copy starts from the current values, so a field the loader leaves alone comes back
        // unchanged.
        PipelineSettings s = ToSettings(p);
        LoadPipelineSettings(*p.cfg, ModelOf(p), FrameOf(p), s);
        FromSettings(s, p);
    }
    // The rebuild runs even without a settings tree, since the tables have to match the settings
    // block either way.
    RebuildTables(p, false);
}

void PlSaveSettings(const PlPipeline& p) {
    if (!p.cfg) return;
    SavePipelineSettings(*p.cfg, ModelOf(p), FrameOf(p), ToSettings(p));
}

}  // namespace vandrel
