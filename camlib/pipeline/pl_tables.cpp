/*
 * Sizes the lookup tables of a pipeline once and afterwards recomputes their contents from its
 * settings. FillCreationTables has to run first, because the later updates write through raw
 * pointers into the sample tables and never resize them. Each update of a sample table picks the
 * 8-bit or 16-bit set by sixteenBit, the same flag that decided which set was filled.
 * RebuildTables runs all the updates after deriving the pixel rectangles and white-balance gains
 * they build on.
 */
#include "pipeline/pl_tables.h"

#include <algorithm>

#include "isp/balance/wb_lut.h"
#include "isp/balance/white_balance_arith.h"
#include "isp/tone/level_range.h"
#include "isp/tone/pseudo_color.h"
#include "isp/tone/tone_lut_update.h"
#include "settings/implcfg.h"

namespace vandrel {
namespace {

template <typename T>
void FillIdentityAndLuma(PlSampleTables<T>& t) {
    constexpr size_t n = PlSampleTables<T>::kEntries;
    // The usual luma weights, which add up to 1, so a grey pixel keeps its value: 200 in all three
    // channels gives 59.8 + 117.4 + 22.8 = 200.
    static constexpr double kWeights[3] = {0.299, 0.587, 0.114};
    t.toneLut.resize(n);
    t.levelGrey.resize(n);
    for (auto& position : t.levelPosition) position.resize(n);
    for (int c = 0; c < 3; ++c) {
        t.wbLut[c].resize(n);
        t.lumaWeight[c].resize(n);
        for (size_t v = 0; v < n; ++v) {
            t.wbLut[c][v] = static_cast<T>(v);
            t.lumaWeight[c][v] = static_cast<double>(v) * kWeights[c];
        }
    }
}

WbLutParams WbParams(const PlPipeline& p) {
    WbLutParams params{};
    std::copy(p.wbGain, p.wbGain + 3, params.wbGain);
    std::copy(p.initWbGain, p.initWbGain + 3, params.initWbGain);
    params.bitDepth = p.bitDepth;
    params.hardwareIsp = p.HasHardwareIsp();
    return params;
}

void DeriveWbGains(PlPipeline& p, bool fromState) {
    const PlState& s = p.settings;
    // Without a configuration the temperature/tint mode applies. It returns early, so the
    // unpacking and the clamp below concern RGB-gain mode only.
    if (!p.cfg || p.cfg->temptint) {
        TempTint2Gain(s.wbTemp, s.wbTint, p.wbGain);
        return;
    }
    if (fromState) {
        // Two gains share wbTemp: 0x00800064 gives 100 from the low half and 128 from the high
        // half. The unsigned cast keeps the right shift from dragging in the sign bit.
        const uint32_t packed = static_cast<uint32_t>(s.wbTemp);
        p.wbGain[0] = static_cast<int32_t>(packed & 0xFFFF);
        p.wbGain[1] = static_cast<int32_t>(packed >> 16);
        p.wbGain[2] = s.wbTint;
    }
    // Runs even when the gains did not come from the state: those already in wbGain are kept but
    // forced into range, so a 0 becomes 1.
    for (int32_t& g : p.wbGain) g = std::clamp(g, 1, 255);
}

}  // namespace

void FillCreationTables(PlPipeline& p) {
    if (p.sixteenBit)
        FillIdentityAndLuma(*p.tables16);
    else
        FillIdentityAndLuma(*p.tables8);
    // Expands video-range luma: 16 maps to 0 and 235 to 254, the cast cutting off the fraction.
    // Entries outside that range leave 0 to 255 (0 gives -18, 255 gives 278), so a sum built on
    // them needs clamping.
    for (int i = 0; i < 256; ++i) p.yScale[i] = static_cast<int32_t>(1.164 * (i - 16));
}

void UpdateWbLut(PlPipeline& p) {
    const WbLutParams params = WbParams(p);
    WbLutOutcome outcome;
    if (p.sixteenBit) {
        auto& t = *p.tables16;
        outcome =
            UpdateWbLutUshort(params, t.wbLut[0].data(), t.wbLut[1].data(), t.wbLut[2].data());
    } else {
        auto& t = *p.tables8;
        outcome = UpdateWbLutByte(params, t.wbLut[0].data(), t.wbLut[1].data(), t.wbLut[2].data());
    }
    p.wbLutOn = outcome.lutOn ? 1 : 0;
    // The callback is optional; without it the gains meant for the camera are dropped and only
    // wbLutOn records the outcome.
    if (outcome.sendHardware && p.callbacks.HwWbCallback)
        p.callbacks.HwWbCallback(outcome.hardwareGain, p.callbacks.cbContext);
}

void UpdateLevelLut(PlPipeline& p) {
    // The tables keep their earlier contents in this case.
    if (p.HasHardwareLevelRange()) return;
    const uint8_t* range = p.settings.LevelRange;
    if (p.sixteenBit) {
        const LevelLuts<uint16_t> luts = p.tables16->Levels();
        if (p.ColorBGR)
            CalcLevelRangeLutUshortBgr(range, p.bitDepth, luts);
        else
            CalcLevelRangeLutUshort(range, p.bitDepth, luts);
    } else {
        const LevelLuts<uint8_t> luts = p.tables8->Levels();
        if (p.ColorBGR)
            CalcLevelRangeLutByteBgr(range, luts);
        else
            CalcLevelRangeLutByte(range, luts);
    }
}

void UpdateHsbMatrix(PlPipeline& p) {
    HsbMatrixParams params;
    params.hue = p.settings.hue;
    params.saturation = p.settings.saturation;
    params.colorMatrix = p.ColorMatrix;
    params.hardwareIsp = p.HasHardwareIsp();
    params.hwMatrix = p.callbacks.HwMatrixCallback;
    params.hwMatrixContext = p.callbacks.cbContext;
    CalcHsbMatrix(params, p.matrix);
}

ToneLutParams ToneParams(const PlPipeline& p) {
    ToneLutParams t;
    t.bitDepth = p.bitDepth;
    t.contrast = p.settings.contrast;
    t.brightness = p.settings.brightness;
    t.gamma = p.settings.gamma;
    t.hardwareIsp = p.HasHardwareIsp();
    t.softwareTone = p.SoftwareTone != 0;
    t.curveSupported = p.CurveSupported();
    // Without a model the depth is passed as 0.
    t.hwLutDepth = p.model ? p.model->hardwareLutBits : 0;
    t.pipeFlags = p.settings.pipeFlags;
    t.userCurve8 = p.UserCurve8;
    t.userCurve16 = p.UserCurve16;
    t.hwTone = p.callbacks.HwToneCallback;
    t.hwToneContext = p.callbacks.cbContext;
    return t;
}

void UpdateToneLut(PlPipeline& p) {
    if (p.sixteenBit)
        UpdateToneLutUshort(ToneParams(p), p.tables16->toneLut.data());
    else
        UpdateToneLutByte(ToneParams(p), p.tables8->toneLut.data());
}

CurveSettings CurveParams(const PlPipeline& p) {
    CurveSettings c;
    c.bitDepth = p.bitDepth;
    c.pipeFlags = p.settings.pipeFlags;
    c.userCurve8 = p.UserCurve8;
    c.userCurve16 = p.UserCurve16;
    return c;
}

void UpdateCurveTable(PlPipeline& p) {
    // The inner call is the overload that takes the settings and the table, not a recursion. With
    // the curve not in software, the area stays as it was.
    if (p.CurveInSoftware()) UpdateCurveTable(CurveParams(p), p.curveTable);
}

void UpdatePseudoColor(PlPipeline& p) {
    PseudoColorSettings s;
    s.channels = p.channels;
    s.pseudoIndex = p.settings.pseudoIndex;
    s.pseudoStart = p.settings.pseudoStart;
    s.pseudoEnd = p.settings.pseudoEnd;
    s.bitDepth = p.bitDepth;
    // The 8-bit pipeline's palette of depth 8 serves a still of 16-bit samples.
    UpdatePseudoColorUshort(s, p.pseudo);
    p.PseudoActive = p.pseudo.active ? 1 : 0;
}

void UpdateVignetTables(PlPipeline& p) {
    // While vignetting is off, changes of amount, mid point or frame size do not reach the tables,
    // so switching it on has to be followed by another call.
    if (!p.settings.vignetEnable) return;
    p.vignet.Build({p.settings.vignetAmount, p.settings.vignetMidPoint}, p.width, p.height);
}

void RebuildTables(PlPipeline& p, bool fromState) {
    MapRectToImage(p, p.aeRect, p.settings.aeRectRel);
    MapRectToImage(p, p.awbRect, p.settings.awbRectRel);
    MapRectToImage(p, p.abbRect, p.settings.abbRectRel);
    // Must precede UpdateWbLut, which reads wbGain; the other way round the tables would hold the
    // previous gains.
    DeriveWbGains(p, fromState);
    UpdateLevelLut(p);
    UpdateWbLut(p);
    UpdateHsbMatrix(p);
    UpdateToneLut(p);
    // The curve setting may have come with the settings: the curve area was
    // filled for the setting the pipeline was created with.
    UpdateCurveTable(p);
    UpdateVignetTables(p);
    UpdatePseudoColor(p);
}

}  // namespace vandrel
